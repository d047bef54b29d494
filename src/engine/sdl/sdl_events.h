// SDL's events as the engine's platform events: the input mapping of the window backend, kept
// apart from the window so that tests can feed it SDL_Event values.
//
// Supports:
// - The left mouse button as finger kMouseFinger; it moves only while held.
// - Touches as fingers 2, 3, ...: 2 + the lowest slot free when the finger went down, so a
//   finger keeps its id until it lifts and ids stay small. Positions in window pixels (SDL gives
//   touches as shares of the window).
// - One press is one finger: mouse events SDL makes up from touches (SDL_TOUCH_MOUSEID) and
//   touches it makes up from the mouse (SDL_MOUSE_TOUCHID, the default on phones) are dropped.
// - Escape and the phone's Back key as Key::Escape; Space, F3, F5, the arrows, Tab, W and Enter
//   (on the keypad too); key repeats dropped.
// - A game controller's A, B, Start and D-pad as the Pad keys, its left stick as the D-pad
//   (pushed past half way); each controller's buttons and stick apart, and all it held let go,
//   then ControllerRemoved, when it is unplugged. Opening controllers is the window's business.
// - Quit, focus lost and gained, hidden/minimized and shown/restored (and the app going to and
//   from the background on a phone), size changed.
// - Focus lost forgets every press, as the engine does: a button let go outside the window
//   would otherwise swallow the next press.
// - F11 and Alt+Enter switch full screen: the window's business, never the game's
//   (togglesFullscreen; translate drops them).
// Not supported: other mouse buttons, the mouse wheel, text input, Shift+Tab (Tab only goes on),
// a controller's other buttons and sticks, rumble.
#pragma once

#include <SDL.h>

#include <array>
#include <vector>

#include "engine/platform.h"

namespace engine {

class SdlEventMapper {
public:
    // Appends what `e` means to `out`; `width` and `height` are the window's size in pixels.
    void translate(const SDL_Event& e, int width, int height, std::vector<PlatformEvent>& out);
    // Whether `e` asks to switch between a window and full screen: F11, or Enter with Alt held,
    // going down (not a repeat).
    static bool togglesFullscreen(const SDL_Event& e);

private:
    // What one controller holds: its buttons by SDL's number, then its stick's four ways.
    static constexpr int kStickLeft = SDL_CONTROLLER_BUTTON_MAX, kStickRight = kStickLeft + 1,
                         kStickUp = kStickLeft + 2, kStickDown = kStickLeft + 3,
                         kPadSources = kStickLeft + 4;
    struct PadState {
        SDL_JoystickID id;
        std::array<bool, kPadSources> held;
    };
    PadState& pad(SDL_JoystickID id);
    // A controller's source going down or up, as a Pad key when it changes.
    void padKey(SDL_JoystickID id, int source, Key key, bool down, std::vector<PlatformEvent>& out);
    void stick(SDL_JoystickID id, Uint8 axis, Sint16 value, std::vector<PlatformEvent>& out);

    struct FingerSlot {
        SDL_TouchID device = 0;
        SDL_FingerID finger = 0;
        bool used = false;
    };
    // The engine's id for an SDL finger; -1 when it is not down and `claim` is false.
    int fingerIdOf(SDL_TouchID device, SDL_FingerID finger, bool claim);

    bool mouseHeld_ = false;
    std::vector<FingerSlot> fingers_;
    std::vector<PadState> pads_;
};

}  // namespace engine
