/*
 * Works out where the centre of the view lies and how many metres it shows. Each update first
 * moves the active camera objects after what they follow, then picks the one with the newest
 * activation stamp, eases from the view last shown when the choice has changed, and adds shake
 * last. The result lands in position_ and size_, which toScreen and pixelsPerMetre read, so they
 * describe the view of the latest update.
 */
#include "engine/cameras.h"

#include <cmath>

namespace engine {
namespace {

// Smooth 1D value noise in [-1, 1].
float hash(int i) {
    uint32_t x = static_cast<uint32_t>(i) * 374761393u + 668265263u;
    x = (x ^ (x >> 13)) * 1274126177u;
    return ((x ^ (x >> 16)) & 0xffff) / 32767.5f - 1.0f;
}

float noise(double t) {
    double f = std::floor(t);
    float k = static_cast<float>(t - f);
    float s = k * k * (3 - 2 * k);
    int i = static_cast<int>(f);
    return hash(i) + (hash(i + 1) - hash(i)) * s;
}

// Half the height `camera` shows in a window of this size: its own, or more in a window
// narrower than its narrowest shape, so that the width stays that shape's.
float halfHeightIn(const VirtualCamera& camera, int width, int height) {
    const VirtualCamera::Shape n = camera.narrowest;
    if (n.width <= 0 || n.height <= 0 || width <= 0 ||
        int64_t(width) * n.height >= int64_t(height) * n.width)
        return camera.orthographicSize;
    // Size 5, shape 3 by 4, window 500 by 1000: 5 * 3 * 1000 / (4 * 500) = 7.5, and the width
    // shown stays 7.5 m.
    return float(double(camera.orthographicSize) * n.width * height / (double(n.height) * width));
}

}  // namespace

Vec2 VirtualCamera::target() const {
    if (!follow)
        return gameObject().drawnPosition().xy();
    Vec3 p = gameObject().position();
    Vec3 lag = follow->drawnPosition() - follow->position();
    return {p.x + lag.x, followY ? p.y + lag.y : p.y};
}

void VirtualCamera::track() {
    if (!follow)
        return;
    Vec3 f = follow->position();
    Vec3 own = gameObject().position();
    gameObject().setPosition({f.x + followOffset.x, followY ? f.y + followOffset.y : own.y, own.z});
}

void VirtualCamera::OnEnable() {
    // A fresh stamp on each enable is what makes pick choose this camera.
    stamp_ = scene().nextActivationStamp();
    if (follow && offsetFromPlacement)
        followOffset = gameObject().position() - follow->position();
}

VirtualCamera* CameraBrain::pick() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* c : scene_.virtualCameras) {
        if (!c->gameObject().activeInHierarchy())
            continue;
        if (!best || c->activationStamp() > best->activationStamp())
            best = c;
    }
    return best;
}

void CameraBrain::update(double time, float dt, int windowWidth, int windowHeight) {
    // Every active camera keeps up with its target, live or not, as a camera rig would.
    for (VirtualCamera* c : scene_.virtualCameras)
        if (c->gameObject().activeInHierarchy())
            c->track();
    VirtualCamera* next = pick();
    if (next != live_) {
        if (live_ && blendTime > 0) {
            // The start is the view as last shown, shake and any half-done blend included, so a
            // switch in mid-blend does not jump.
            blendFrom_ = position_;
            blendFromSize_ = size_;
            blendLeft_ = blendTime;
        } else {
            blendLeft_ = 0;
        }
        live_ = next;
    }
    // With no active camera the view stays put, and the next camera to come is cut to.
    if (!live_)
        return;
    Vec2 want = live_->target();
    float wantSize = halfHeightIn(*live_, windowWidth, windowHeight);
    if (blendLeft_ > 0) {
        blendLeft_ = std::max(0.0f, blendLeft_ - dt);
        // With blendTime 2 and 1.5 left, k is 0.25, eased to 0.156.
        float k = 1 - blendLeft_ / blendTime;
        k = k * k * (3 - 2 * k);
        want = blendFrom_ + (want - blendFrom_) * k;
        wantSize = blendFromSize_ + (wantSize - blendFromSize_) * k;
    }
    if (auto* n = live_->gameObject().GetComponent<CameraNoise>(); n && n->amplitudeGain != 0) {
        double t = time * 3.0 * n->frequencyGain;
        want.x += n->amplitudeGain * 0.3f * noise(t);
        want.y += n->amplitudeGain * 0.3f * noise(t + 57.3);
    }
    position_ = want;
    size_ = wantSize;
}

void CameraBrain::shiftOrigin(Vec2 by) {
    position_ = position_ + by;
    blendFrom_ = blendFrom_ + by;
}

Vec2 CameraBrain::toScreen(Vec2 world, int width, int height) const {
    float ppm = pixelsPerMetre(height);
    // Screen y grows downwards: at size 5 and height 1000, a point 2 m above the centre lands at y
    // 300.
    return {width * 0.5f + (world.x - position_.x) * ppm,
            height * 0.5f - (world.y - position_.y) * ppm};
}

}  // namespace engine
