// What a backend gives the engine: the clock, the window's events, painting a draw list,
// screenshots and the sound output. Two backends: sdl/ (a real window) and headless/; both paint
// with paint/.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/render.h"

namespace engine {

struct PlatformEvent {
    enum class Type {
        Quit,
        PointerDown,  // a finger or the left mouse button
        PointerMove,
        PointerUp,
        KeyDown,
        KeyUp,
        FocusLost,
        FocusGained,
        Hidden,
        Shown,
        Resized,
    };
    Type type = Type::Quit;
    int fingerId = 0;  // kMouseFinger for the mouse
    Vec2 position;     // window pixels
    Key key = Key::Escape;
};

class Platform {
public:
    virtual ~Platform() = default;
    virtual bool headless() const = 0;
    // Waits for the next frame (the SDL backend paces to the target rate unless the display
    // does, with vsync) and returns the real seconds it took, capped at 0.1. The headless
    // backend returns exactly 1/targetFrameRate at once.
    virtual double nextFrame(int targetFrameRate) = 0;
    virtual void pollEvents(std::vector<PlatformEvent>& out) = 0;
    virtual int width() const = 0;  // window pixels
    virtual int height() const = 0;
    // Paints the frame and shows it. The headless backend paints nothing.
    virtual void present(const DrawList& list, const TextureStore& textures) = 0;
    // Paints the frame through the real drawing code and saves it as PNG. Returns false with
    // `error` set when it cannot.
    virtual bool screenshot(const DrawList& list, const TextureStore& textures,
                            const std::string& path, std::string& error) = 0;
    virtual AudioOutput& audio() = 0;

    // Wall-clock moments of the last frame, in seconds since the backend started: when its wait
    // ended (the work began) and when it was shown. Both 0 where nothing is shown (headless).
    struct FrameTimes {
        double begun = 0;
        double shown = 0;
    };
    virtual FrameTimes lastFrameTimes() const { return {}; }
};

// Backends. Each throws std::runtime_error with a clear message when it cannot start.
std::unique_ptr<Platform> makeHeadlessPlatform(int width, int height);
std::unique_ptr<Platform> makeSdlPlatform(int width, int height, const std::string& title);
// True when a window can be opened here (a display is reachable). The connection it made is then
// left open for the next makeSdlPlatform, whose window's life it shares.
bool displayAvailable(std::string& why);
// The per-user data folder (SDL's, made when missing unless make is false), ending in '/', for
// either backend. Empty, with why set, when there is none or its base folder (XDG_DATA_HOME, or
// HOME without it) is empty or not absolute: a relative base would follow the current folder.
std::string userDataFolder(std::string& why, bool make = true);
// The folder SDL makes from those two variables (null when unset), with the same checks.
std::string dataFolderFrom(const char* xdgDataHome, const char* home, std::string& why);

}  // namespace engine
