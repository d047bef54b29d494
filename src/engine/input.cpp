/*
 * Keeps the fingers and keys of the current frame and gives each touch a phase. Once a frame
 * beginFrame ages the phases, then the events change them; fingers_ is the working state and
 * touches_ the copy that callers read, rebuilt after the fingers change. Jump keys that act as a
 * finger share a single one, kSpaceFinger.
 */
#include "engine/input.h"

#include <algorithm>

namespace engine {

bool isJumpKey(Key key) {
    return key == Key::Space || key == Key::Up || key == Key::W || key == Key::Return ||
           key == Key::PadA;
}

bool Input::anyKeyDown() const {
    return std::find(keysDown_.begin(), keysDown_.end(), true) != keysDown_.end();
}

// The pointer leads into touches_, so it holds only until the next rebuild.
const Touch* Input::findTouch(int fingerId) const {
    for (const Touch& t : touches_)
        if (t.fingerId == fingerId)
            return &t;
    return nullptr;
}

bool Input::mouseButtonHeld(int button) const {
    if (button != 0)
        return false;
    for (const Finger& f : fingers_)
        if (f.touch.phase != TouchPhase::Ended && f.touch.phase != TouchPhase::Canceled)
            return true;
    return false;
}

void Input::beginFrame() {
    keysDown_.fill(false);
    // An ended finger stays for the frame in which it ended and goes here. A tap within frame 1
    // shows Began then, Ended in frame 2, and is gone in frame 3.
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                  [](const Finger& f) {
                                      return f.touch.phase == TouchPhase::Ended ||
                                             f.touch.phase == TouchPhase::Canceled;
                                  }),
                   fingers_.end());
    for (Finger& f : fingers_) {
        if (f.upPending) {
            f.touch.phase = TouchPhase::Ended;
            f.upPending = false;
        } else {
            f.touch.phase = TouchPhase::Stationary;
        }
    }
    rebuild();
}

void Input::fingerDown(int fingerId, Vec2 position) {
    for (Finger& f : fingers_) {
        if (f.touch.fingerId == fingerId) {
            // A new press of a finger that ended this frame starts afresh.
            f = Finger{{fingerId, TouchPhase::Began, position}, false};
            rebuild();
            return;
        }
    }
    fingers_.push_back({{fingerId, TouchPhase::Began, position}, false});
    rebuild();
}

void Input::fingerMove(int fingerId, Vec2 position) {
    for (Finger& f : fingers_) {
        if (f.touch.fingerId == fingerId && f.touch.phase != TouchPhase::Ended) {
            f.touch.position = position;
            // A Began finger keeps its phase while it moves, or the press would be missed.
            if (f.touch.phase == TouchPhase::Stationary)
                f.touch.phase = TouchPhase::Moved;
        }
    }
    rebuild();
}

void Input::fingerUp(int fingerId, Vec2 position) {
    for (Finger& f : fingers_) {
        if (f.touch.fingerId != fingerId)
            continue;
        f.touch.position = position;
        // A finger that went down and up within one frame is seen down in that frame and
        // ended in the next, so the tap is never lost.
        if (f.touch.phase == TouchPhase::Began) {
            f.upPending = true;
        } else {
            f.touch.phase = TouchPhase::Ended;
        }
    }
    rebuild();
}

void Input::keyPress(Key key) {
    int k = static_cast<int>(key);
    // Repeated presses of a key already held do not count as new ones.
    if (!keysHeld_[k])
        keysDown_[k] = true;
    keysHeld_[k] = true;
}

void Input::keyRelease(Key key) {
    keysHeld_[static_cast<int>(key)] = false;
    bool& holding = holdingFinger_[static_cast<int>(key)];
    if (!holding)
        return;
    // The finger lifts with the last key holding it: Space down, W down, Space up leaves it
    // pressed until W goes up.
    holding = false;
    if (std::find(holdingFinger_.begin(), holdingFinger_.end(), true) == holdingFinger_.end())
        fingerUp(kSpaceFinger, kSpaceFingerPosition);
}

void Input::keyFingerDown(Key key) {
    if (std::find(holdingFinger_.begin(), holdingFinger_.end(), true) == holdingFinger_.end())
        fingerDown(kSpaceFinger, kSpaceFingerPosition);
    holdingFinger_[static_cast<int>(key)] = true;
}

void Input::clear() {
    // The touches vanish with no Ended phase, so a reader must not wait for one.
    fingers_.clear();
    keysHeld_.fill(false);
    keysDown_.fill(false);
    holdingFinger_.fill(false);
    rebuild();
}

void Input::rebuild() {
    touches_.clear();
    for (const Finger& f : fingers_)
        touches_.push_back(f.touch);
}

}  // namespace engine
