// Input: touches with phase and finger id, "mouse button 0 held", keys that went down this
// frame. On the desktop the left mouse button acts as a finger, and so do the jump keys (Space,
// Up, W, Enter, a game controller's A) while no control is on show to take them (the engine
// decides, see Engine).
// Positions are in canvas units (the 1920x1080 reference, origin top-left, y down).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/types.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
};

// The keyboard's keys the game reads, then a game controller's buttons (the left stick counts
// as the D-pad). Escape is also the phone's Back key.
enum class Key {
    Escape,
    Space,
    F3,
    F5,
    Up,
    Down,
    Left,
    Right,
    Tab,
    W,
    Return,
    PadA,
    PadB,
    PadStart,
    PadUp,
    PadDown,
    PadLeft,
    PadRight,
    Count
};

// The keys that are the finger in play: one finger, down while any of them is held.
bool isJumpKey(Key key);

// Finger ids: the mouse is finger 0, the jump keys finger 1, real touches from 2 on.
inline constexpr int kMouseFinger = 0;
inline constexpr int kSpaceFinger = 1;
// Where the jump keys' finger "touches": off every control, so it never hits the UI.
inline constexpr Vec2 kSpaceFingerPosition{-10000, -10000};

class Input {
public:
    // Touches on the screen this frame; one that ended stays for the frame it ended in.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const { return touches_.at(index); }
    const Touch* findTouch(int fingerId) const;
    // Button 0 is the left button; a finger on the screen counts as held.
    bool mouseButtonHeld(int button) const;
    bool keyDown(Key key) const { return keysDown_[static_cast<int>(key)]; }
    bool keyHeld(Key key) const { return keysHeld_[static_cast<int>(key)]; }
    // The back key went down this frame: Escape (the phone's Back) or a controller's B.
    bool backDown() const { return keyDown(Key::Escape) || keyDown(Key::PadB); }
    // Whether any key went down this frame.
    bool anyKeyDown() const;

    // --- Fed by the engine from the backend's events or a script ---
    void beginFrame();  // ages the touches of the last frame, clears keys down
    void fingerDown(int fingerId, Vec2 position);
    void fingerMove(int fingerId, Vec2 position);
    void fingerUp(int fingerId, Vec2 position);
    void keyPress(Key key);
    void keyRelease(Key key);
    // A jump key going down as the finger: puts finger kSpaceFinger down unless another jump key
    // holds it already. Its release (keyRelease) lifts the finger once no such key holds it.
    void keyFingerDown(Key key);
    void clear();  // lifts everything (focus lost, scene load)

private:
    struct Finger {
        Touch touch;
        bool upPending = false;  // lifted in the frame it went down: ends next frame
    };
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;
    std::array<bool, static_cast<int>(Key::Count)> keysDown_{};
    std::array<bool, static_cast<int>(Key::Count)> keysHeld_{};
    std::array<bool, static_cast<int>(Key::Count)> holdingFinger_{};
    void rebuild();
};

}  // namespace engine
