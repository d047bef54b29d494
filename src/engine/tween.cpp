/*
 * Holds the running tweens in one list and writes their values straight into the target
 * components. add() replaces a tween or finishes it at once; advance() steps them all, then drops
 * the finished ones. Both write through apply(). Targets are raw pointers, so forget() must run
 * before a component is destroyed.
 */
#include "engine/tween.h"

#include <algorithm>

#include "engine/ui.h"

namespace engine {

void Tweens::alpha(Image& image, float to, float duration) {
    // The starting value is read now; alpha uses only the x of each pair.
    add({&image, Property::Alpha, {image.alpha, 0}, {to, 0}, duration, 0});
}

void Tweens::anchoredPosition(RectTransform& rect, Vec2 to, float duration) {
    add({&rect, Property::AnchoredPosition, rect.anchoredPosition, to, duration, 0});
}

void Tweens::add(Tween t) {
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                 [&](const Tween& o) {
                                     return o.target == t.target && o.property == t.property;
                                 }),
                  tweens_.end());
    // This also keeps a zero duration out of the division in advance().
    if (t.duration <= 0) {
        apply(t, 1);
        return;
    }
    tweens_.push_back(t);
}

void Tweens::apply(const Tween& t, float k) {
    // Fast first, then slowing: k = 0.5 gives 1 - 0.25 = 0.75 of the way.
    float e = 1 - (1 - k) * (1 - k);  // out-quad
    Vec2 v = t.from + (t.to - t.from) * e;
    // Lands on the exact end value, free of rounding.
    if (k >= 1)
        v = t.to;
    if (t.property == Property::Alpha) {
        static_cast<Image*>(t.target)->alpha = v.x;
    } else {
        static_cast<RectTransform*>(t.target)->anchoredPosition = v;
    }
}

void Tweens::advance(float dt) {
    for (auto& t : tweens_) {
        t.elapsed += dt;
        apply(t, std::min(1.0f, t.elapsed / t.duration));
    }
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                 [](const Tween& t) { return t.elapsed >= t.duration; }),
                  tweens_.end());
}

void Tweens::forget(const Component* target) {
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                 [&](const Tween& t) { return t.target == target; }),
                  tweens_.end());
}

}  // namespace engine
