// Tweens: fade an image's alpha, slide a UI element's anchored position. Out-quad easing.
// A duration of 0 applies the end value at once, inside the call; a new tween of the same
// property of the same target replaces the one under way.
#pragma once

#include <vector>

#include "engine/types.h"

namespace engine {

class Image;
class RectTransform;
class Component;

class Tweens {
public:
    void alpha(Image& image, float to, float duration);
    void anchoredPosition(RectTransform& rect, Vec2 to, float duration);
    // Advances every tween by dt seconds of game time.
    void advance(float dt);
    // Drops the tweens of a component that goes away.
    void forget(const Component* target);
    void clear() { tweens_.clear(); }
    size_t running() const { return tweens_.size(); }

private:
    enum class Property { Alpha, AnchoredPosition };
    struct Tween {
        Component* target;
        Property property;
        Vec2 from, to;
        float duration, elapsed;
    };
    void add(Tween t);
    static void apply(const Tween& t, float k);
    std::vector<Tween> tweens_;
};

}  // namespace engine
