/*
 * Turns SDL events into PlatformEvents, appended to the caller's vector in the order they arise.
 * One call to translate may add none, one or several, because state kept between calls decides
 * what counts: whether the mouse is held, which finger slots are taken, and what each controller
 * holds. Controller buttons and the stick meet in padKey, which reports changes only. Events must
 * therefore reach the same mapper in the order SDL gave them.
 */
#include "engine/sdl/sdl_events.h"

#include <algorithm>

namespace engine {
namespace {

// Scancodes name places on the keyboard, so Key::W is the key at W's place on a US layout,
// whatever it types. On false, key is left unset and must not be read.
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
        case SDL_SCANCODE_UP:
            key = Key::Up;
            return true;
        case SDL_SCANCODE_DOWN:
            key = Key::Down;
            return true;
        case SDL_SCANCODE_LEFT:
            key = Key::Left;
            return true;
        case SDL_SCANCODE_RIGHT:
            key = Key::Right;
            return true;
        case SDL_SCANCODE_TAB:
            key = Key::Tab;
            return true;
        case SDL_SCANCODE_W:
            key = Key::W;
            return true;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            key = Key::Return;
            return true;
        default:
            return false;
    }
}

// Keeps keyOf's contract: key is written only on true. Unplugging a controller also runs this over
// the button numbers to find which Pad key each held button stands for.
bool padKeyOf(Uint8 button, Key& key) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            key = Key::PadA;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            key = Key::PadB;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            key = Key::PadStart;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            key = Key::PadUp;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            key = Key::PadDown;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            key = Key::PadLeft;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            key = Key::PadRight;
            return true;
        default:
            return false;
    }
}

// The left stick counts as the D-pad once pushed past half way, and lets go below a third, so
// a stick resting near the line does not chatter.
constexpr int kStickPressed = 16384;
constexpr int kStickReleased = 10923;

}  // namespace

// Adds a controller with nothing held the first time its id is seen. The reference lasts only
// until pads_ next grows or is erased from.
SdlEventMapper::PadState& SdlEventMapper::pad(SDL_JoystickID id) {
    for (PadState& p : pads_)
        if (p.id == id)
            return p;
    pads_.push_back({id, {}});
    return pads_.back();
}

void SdlEventMapper::padKey(SDL_JoystickID id, int source, Key key, bool down,
                            std::vector<PlatformEvent>& out) {
    PadState& p = pad(id);
    bool& held = p.held[size_t(source)];
    // Sources repeat themselves, the stick on each small movement, so only a change from the
    // stored state becomes an event.
    if (held == down)
        return;
    held = down;
    PlatformEvent k;
    k.type = down ? PlatformEvent::Type::KeyDown : PlatformEvent::Type::KeyUp;
    k.key = key;
    out.push_back(k);
}

void SdlEventMapper::stick(SDL_JoystickID id, Uint8 axis, Sint16 value,
                           std::vector<PlatformEvent>& out) {
    if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY)
        return;
    const bool across = axis == SDL_CONTROLLER_AXIS_LEFTX;
    // The opposite direction is found by adding one, so kStickLeft and kStickRight, and kStickUp
    // and kStickDown, must stay neighbours.
    const int low = across ? kStickLeft : kStickUp, high = low + 1;
    const Key lowKey = across ? Key::PadLeft : Key::PadUp;
    const Key highKey = across ? Key::PadRight : Key::PadDown;
    PadState& p = pad(id);
    const int v = value;
    // The threshold depends on whether the direction is already held. At -12000 a held left stays
    // held, being below -10923, but a new press does not start, as that needs -16384 or less.
    const bool lowOn = p.held[size_t(low)] ? v < -kStickReleased : v <= -kStickPressed;
    const bool highOn = p.held[size_t(high)] ? v > kStickReleased : v >= kStickPressed;
    // Both directions are updated on every event, since the stick can jump across the middle: from
    // -20000 to 20000 gives PadLeft up, then PadRight down.
    padKey(id, low, lowKey, lowOn, out);
    padKey(id, high, highKey, highOn, out);
}

bool SdlEventMapper::togglesFullscreen(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN || e.key.repeat)
        return false;
    const SDL_Scancode code = e.key.keysym.scancode;
    const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
    return code == SDL_SCANCODE_F11 || (enter && (e.key.keysym.mod & KMOD_ALT));
}

// The id is the slot's index plus 2. Device and finger are compared together, so equal finger
// numbers on two touch devices stay apart.
int SdlEventMapper::fingerIdOf(SDL_TouchID device, SDL_FingerID finger, bool claim) {
    for (size_t i = 0; i < fingers_.size(); ++i) {
        const FingerSlot& s = fingers_[i];
        if (s.used && s.device == device && s.finger == finger)
            return 2 + int(i);
    }
    if (!claim)
        return -1;
    // Lifted fingers leave their slot in place for reuse, as erasing it would shift the ids of
    // those still down. With 2 and 3 down, lifting 2 leaves 3 as it is, and the next touch becomes
    // 2.
    auto free =
        std::find_if(fingers_.begin(), fingers_.end(), [](const FingerSlot& s) { return !s.used; });
    // Growing the vector invalidates old iterators, so the one insert returns is used from here
    // on.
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
            // Also drops a second down while held, and the release that follows a focus loss,
            // which has already cleared mouseHeld_.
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
            // Only a finger going down may claim a slot; a motion or lift must find its own.
            int id = fingerIdOf(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0)
                break;  // moved or lifted without having gone down here
            Type type = e.type == SDL_FINGERDOWN ? Type::PointerDown
                        : e.type == SDL_FINGERUP ? Type::PointerUp
                                                 : Type::PointerMove;
            // The slot is freed now, but the PointerUp below still carries the id it had.
            if (type == Type::PointerUp)
                fingers_[size_t(id - 2)].used = false;
            // A touch at 0.5 across an 800-pixel window lands at x = 400; mouse positions need no
            // such scaling.
            pointer(type, id, e.tfinger.x * float(width), e.tfinger.y * float(height));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Key key;
            // The full-screen test comes before keyOf, which would otherwise pass Alt+Enter on as
            // Key::Return.
            if (e.key.repeat || togglesFullscreen(e) || !keyOf(e.key.keysym.scancode, key))
                break;
            PlatformEvent k;
            k.type = e.type == SDL_KEYDOWN ? Type::KeyDown : Type::KeyUp;
            k.key = key;
            out.push_back(k);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Key key;
            // The button number doubles as the index into held, so padKeyOf must accept it first;
            // unmapped buttons never get that far.
            if (padKeyOf(e.cbutton.button, key))
                padKey(e.cbutton.which, e.cbutton.button, key, e.type == SDL_CONTROLLERBUTTONDOWN,
                       out);
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            stick(e.caxis.which, e.caxis.axis, e.caxis.value, out);
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            // What it held comes up first, so no button stays down for good.
            const SDL_JoystickID id = e.cdevice.which;
            for (PadState& p : pads_) {
                if (p.id != id)
                    continue;
                // Must follow the order of kStickLeft, kStickRight, kStickUp and kStickDown, as it
                // is indexed by the distance from kStickLeft.
                static constexpr Key kStickKeys[] = {Key::PadLeft, Key::PadRight, Key::PadUp,
                                                     Key::PadDown};
                for (int source = 0; source < kPadSources; ++source) {
                    Key key;
                    if (source >= kStickLeft)
                        key = kStickKeys[source - kStickLeft];
                    else if (!padKeyOf(Uint8(source), key))
                        continue;
                    // Every mapped source can be offered, since padKey skips those not held. It
                    // finds the existing entry, so pads_ does not grow under this loop.
                    padKey(id, source, key, false, out);
                }
            }
            // Forgotten only after the releases, which need the entry; the same id seen again
            // starts with nothing held.
            pads_.erase(std::remove_if(pads_.begin(), pads_.end(),
                                       [id](const PadState& p) { return p.id == id; }),
                        pads_.end());
            plain(Type::ControllerRemoved);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // No PointerUp is sent for what is dropped here, so the receiver must end its
                    // own presses. Controller state is kept, and a button let go later still gives
                    // its KeyUp.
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
                // SDL sends this for size changes made by the program as well as by the user. The
                // event carries no size, so the receiver has to ask for it.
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
