// Virtual cameras: the most recently activated active camera is live; it follows a target with
// an offset, and a noise component on its object shakes it.
#pragma once

#include <cstdint>

#include "engine/scene.h"
#include "engine/types.h"

namespace engine {

class VirtualCamera : public ComponentOf<VirtualCamera> {
public:
    GameObject* follow = nullptr;
    Vec3 followOffset;
    bool followY = true;  // false: the camera keeps its own height and follows along x only
    // True: the offset is taken afresh each time the camera is switched on, from where it then
    // stands against its target, so a camera put in place just before it takes over keeps that
    // framing while the target moves.
    bool offsetFromPlacement = false;
    float orthographicSize = 5;  // half the view's height, in metres
    // A window narrower than this shape (width and height in any unit; none when 0) still shows
    // the width of world this shape would, and more height above and below instead of less
    // world to either side.
    struct Shape {
        int width = 0, height = 0;
    } narrowest;

    // Where the camera is drawn from: its object's position, which follows the target (plus
    // offset) when it has one, carried along by the target's drawn pose (an interpolated runner
    // is drawn a little behind its stepped pose, and the view must move with it). The object
    // itself stays on the stepped pose, for whatever follows the camera in play.
    Vec2 target() const;
    void track();
    uint64_t activationStamp() const { return stamp_; }

    void OnEnable() override;
    void remap(const CloneMap& m) override { m.fix(follow); }

private:
    uint64_t stamp_ = 0;
};

// Perlin-like shake of the live camera: `amplitudeGain` metres at most, `frequencyGain` times
// the base frequency.
class CameraNoise : public ComponentOf<CameraNoise> {
public:
    float amplitudeGain = 0;
    float frequencyGain = 1;
};

// Picks the live camera and works out what the screen shows.
class CameraBrain {
public:
    explicit CameraBrain(Scene& scene) : scene_(scene) {}
    float blendTime = 0;  // seconds to ease from one live camera to the next

    // Step 7: picks the live camera, blends, applies noise, for a window of this size.
    void update(double time, float dt, int windowWidth, int windowHeight);
    VirtualCamera* live() const { return live_; }
    Vec2 position() const { return position_; }
    float orthographicSize() const { return size_; }
    // World point to window pixels for a window of this size.
    Vec2 toScreen(Vec2 world, int width, int height) const;
    float pixelsPerMetre(int height) const { return height / (2 * size_); }
    // The world moved by `by` (Scene::shiftOrigin): so does the view, and a blend under way.
    void shiftOrigin(Vec2 by);

private:
    VirtualCamera* pick() const;
    Scene& scene_;
    VirtualCamera* live_ = nullptr;
    Vec2 position_;
    float size_ = 5;
    Vec2 blendFrom_;
    float blendFromSize_ = 5;
    float blendLeft_ = 0;
};

}  // namespace engine
