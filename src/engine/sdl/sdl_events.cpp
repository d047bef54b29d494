/*
 * Turns SDL events, one at a time, into at most one PlatformEvent each, appended to the caller's
 * list. translate carries state from call to call: whether the left button is held, and a table of
 * finger slots whose index gives the finger's id. A press sets that state, its release clears it
 * and losing focus wipes it, so events must be fed in the order SDL delivered them.
 * togglesFullscreen keeps no state.
 */
#include "engine/sdl/sdl_events.h"

#include <algorithm>

namespace engine {
namespace {

// Leaves key unset when it returns false, so the result must be tested before key is read.
// Scancodes name physical keys, so the keyboard layout does not matter.
bool keyOf(SDL_Scancode code, Key& key) {
    switch (code) {
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            key = Key::Escape;
            return true;
        case SDL_SCANCODE_SPACE:
            key = Key::Space;
            return true;
        case SDL_SCANCODE_F3:
            key = Key::F3;
            return true;
        case SDL_SCANCODE_F5:
            key = Key::F5;
            return true;
        default:
            return false;
    }
}

}  // namespace

bool SdlEventMapper::togglesFullscreen(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN || e.key.repeat)
        return false;
    const SDL_Scancode code = e.key.keysym.scancode;
    const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
    // KMOD_ALT has the bits of both Alt keys, so either one will do.
    return code == SDL_SCANCODE_F11 || (enter && (e.key.keysym.mod & KMOD_ALT));
}

// Finds the slot by device and finger together, since two touch devices may use the same finger
// number. Only a call with claim set can change the table.
int SdlEventMapper::fingerIdOf(SDL_TouchID device, SDL_FingerID finger, bool claim) {
    for (size_t i = 0; i < fingers_.size(); ++i) {
        const FingerSlot& s = fingers_[i];
        if (s.used && s.device == device && s.finger == finger)
            return 2 + int(i);
    }
    if (!claim)
        return -1;
    // With fingers in slots 0 and 1 (ids 2 and 3), lifting the first frees slot 0; the next touch
    // takes it and gets id 2, while the other keeps id 3.
    auto free =
        std::find_if(fingers_.begin(), fingers_.end(), [](const FingerSlot& s) { return !s.used; });
    // Growing the vector invalidates iterators, so free must be taken from what insert returns.
    if (free == fingers_.end())
        free = fingers_.insert(fingers_.end(), FingerSlot{});
    *free = {device, finger, true};
    return 2 + int(free - fingers_.begin());
}

void SdlEventMapper::translate(const SDL_Event& e, int width, int height,
                               std::vector<PlatformEvent>& out) {
    using Type = PlatformEvent::Type;
    auto pointer = [&](Type type, int fingerId, float x, float y) {
        PlatformEvent p;
        p.type = type;
        p.fingerId = fingerId;
        p.position = {x, y};
        out.push_back(p);
    };
    auto plain = [&](Type type) {
        PlatformEvent p;
        p.type = type;
        out.push_back(p);
    };
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            plain(Type::Quit);
            break;
        case SDL_APP_DIDENTERBACKGROUND:
            plain(Type::Hidden);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            plain(Type::Shown);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // Equal means nothing changed: a second down while held is dropped too.
            if (down == mouseHeld_)
                break;  // an up whose down went to another window
            mouseHeld_ = down;
            pointer(down ? Type::PointerDown : Type::PointerUp, kMouseFinger, float(e.button.x),
                    float(e.button.y));
            break;
        }
        case SDL_MOUSEMOTION:
            if (mouseHeld_ && e.motion.which != SDL_TOUCH_MOUSEID)
                pointer(Type::PointerMove, kMouseFinger, float(e.motion.x), float(e.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID)
                break;  // the mouse already counts as finger kMouseFinger
            // Only a finger going down may claim a slot; motion and lifting must find one already
            // claimed.
            int id = fingerIdOf(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0)
                break;  // moved or lifted without having gone down here
            Type type = e.type == SDL_FINGERDOWN ? Type::PointerDown
                        : e.type == SDL_FINGERUP ? Type::PointerUp
                                                 : Type::PointerMove;
            // The slot is marked free, not erased: erasing would shift the later slots and change
            // the ids of fingers still down.
            if (type == Type::PointerUp)
                fingers_[size_t(id - 2)].used = false;
            // A touch at x 0.5 in a window 800 wide lands at 400.
            pointer(type, id, e.tfinger.x * float(width), e.tfinger.y * float(height));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Key key;
            if (e.key.repeat || !keyOf(e.key.keysym.scancode, key))
                break;
            PlatformEvent k;
            k.type = e.type == SDL_KEYDOWN ? Type::KeyDown : Type::KeyUp;
            k.key = key;
            out.push_back(k);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // No PointerUp is sent for presses dropped here; FocusLost stands for them
                    // all. A finger still down finds no slot afterwards, so its motion and lift
                    // are ignored until it goes down again.
                    mouseHeld_ = false;
                    fingers_.clear();
                    plain(Type::FocusLost);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    plain(Type::FocusGained);
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    plain(Type::Hidden);
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                    plain(Type::Shown);
                    break;
                // SDL sends this for every change of size, by the user or by the program, while
                // SDL_WINDOWEVENT_RESIZED only accompanies some of them; handling both would
                // report one change twice.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    plain(Type::Resized);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

}  // namespace engine
