/*
 * Builds UI objects from small layers: most builders create an object, place its rectangle, add
 * components and return a reference for the caller to go on adjusting. The composite ones reuse
 * the simple ones, so a label or button starts as an anchored rectangle and a veil as a stretched
 * one. Upright placements sit in a component of their own, beside the ordinary rectangle.
 */
#include "scenes/UiBuild.h"

#include "content/Art.h"
#include "engine/engine.h"

namespace scenes::ui {

using engine::GameObject;
using engine::Vec2;

GameObject& canvas(engine::Scene& s, const std::string& name, int sortingOrder) {
    GameObject& o = s.create(name);
    o.AddComponent<engine::Canvas>().sortingOrder = sortingOrder;
    return o;
}

GameObject& rect(engine::Scene& s, GameObject& parent, const std::string& name, Vec2 anchor,
                 Vec2 position, Vec2 size) {
    // With the pivot on the anchor, position is the gap between matching corners: anchor {1, 0}
    // and position {-20, 20} put the top right corner 20 left of and 20 below the parent's.
    return rect(s, parent, name, anchor, position, size, anchor);
}

GameObject& rect(engine::Scene& s, GameObject& parent, const std::string& name, Vec2 anchor,
                 Vec2 position, Vec2 size, Vec2 pivot) {
    GameObject& o = s.create(name, &parent);
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.setAnchors(anchor, anchor);
    rt.pivot = pivot;
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return o;
}

GameObject& fill(engine::Scene& s, GameObject& parent, const std::string& name, float inset) {
    GameObject& o = s.create(name, &parent);
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.setAnchors({0, 0}, {1, 1});
    // On stretched anchors sizeDelta adds to the parent's size: an inset of 10 gives -20 per axis,
    // 10 for each of two opposite sides.
    rt.sizeDelta = {-2 * inset, -2 * inset};
    return o;
}

engine::Image& image(GameObject& o, engine::Color color, const std::string& picture) {
    auto& img = o.AddComponent<engine::Image>();
    img.setColor(color);
    if (!picture.empty())
        img.sprite = content::art::sprite(o.scene().engine().textures(), picture);
    return img;
}

engine::Text& label(engine::Scene& s, GameObject& parent, const std::string& name,
                    const std::string& text, Vec2 anchor, Vec2 position, Vec2 size, float fontSize,
                    engine::Color color, int alignX, bool bold) {
    GameObject& o = rect(s, parent, name, anchor, position, size);
    auto& t = o.AddComponent<engine::Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.setColor(color);
    t.alignX = alignX;
    t.bold = bold;
    return t;
}

engine::Toggle& iconToggle(engine::Scene& s, GameObject& parent, const std::string& name,
                           Vec2 anchor, Vec2 position, const std::string& offIcon,
                           const std::string& onIcon, std::function<void()> onFlip) {
    constexpr float kSide = 132, kIcon = 82;
    constexpr engine::Color kWhite{255, 255, 255, 255};
    GameObject& o = rect(s, parent, name, anchor, position, {kSide, kSide});
    image(o, kWhite, "ui_button");
    // Icons ignore touches, so that a press on one reaches the face behind it.
    image(rect(s, o, "icono", kCentre, {0, 0}, {kIcon, kIcon}), kWhite, offIcon).raycastTarget =
        false;
    GameObject& on = fill(s, o, "encendido");
    image(on, kWhite, "ui_button");
    image(rect(s, on, "icono", kCentre, {0, 0}, {kIcon, kIcon}), kWhite, onIcon).raycastTarget =
        false;
    auto& t = o.AddComponent<engine::Toggle>();
    t.graphic = &on;
    // The new state is dropped, so onFlip must look it up itself; it must not be empty, since
    // calling an empty std::function throws.
    t.onValueChanged = [onFlip = std::move(onFlip)](bool) { onFlip(); };
    return t;
}

engine::Button& button(engine::Scene& s, GameObject& parent, const std::string& name, Vec2 anchor,
                       Vec2 position, Vec2 size, const std::string& icon,
                       const std::string& caption, std::function<void()> onClick) {
    GameObject& o = rect(s, parent, name, anchor, position, size);
    image(o, {255, 255, 255, 255}, "ui_button");
    auto& b = o.AddComponent<engine::Button>();
    b.onClick = std::move(onClick);
    // Inner sizes follow the height alone: at 300x100 with a caption, the icon is 62 wide, starts
    // at 20 and ends at 82, the `left` computed below.
    float iconSide = size.y * 0.62f;
    if (!icon.empty()) {
        Vec2 at = caption.empty() ? Vec2{0, 0} : Vec2{size.y * 0.2f, 0};
        GameObject& i =
            rect(s, o, "icon", caption.empty() ? kCentre : kLeft, at, {iconSide, iconSide});
        image(i, {255, 255, 255, 255}, icon).raycastTarget = false;
    }
    if (!caption.empty()) {
        float left = icon.empty() ? 0 : iconSide + size.y * 0.2f;
        GameObject& t = fill(s, o, "caption");
        auto& rt = *t.GetComponent<engine::RectTransform>();
        // Half of `left` moves the centre while all of it comes off the width: with 300 and 82,
        // the caption is 218 wide, centred at 191, from 82 to 300.
        rt.anchoredPosition = {left / 2, 0};
        rt.sizeDelta = {-left, 0};
        auto& text = t.AddComponent<engine::Text>();
        text.text = caption;
        text.fontSize = size.y * 0.36f;
        text.bold = true;
        text.setColor({40, 30, 20, 255});
    }
    return b;
}

engine::Upright& upright(GameObject& o, Vec2 anchor, Vec2 position, Vec2 size) {
    return upright(o, anchor, position, size, anchor);
}

engine::Upright& upright(GameObject& o, Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot) {
    // Reusing the component lets a later call replace the placement.
    auto* u = o.GetComponent<engine::Upright>();
    if (!u)
        u = &o.AddComponent<engine::Upright>();
    // The pivot comes third here but last among the arguments; all five are Vec2, so a swap would
    // still compile.
    u->tall = {anchor, anchor, pivot, position, size};
    return *u;
}

engine::Upright& uprightFill(GameObject& o, float margin) {
    auto* u = o.GetComponent<engine::Upright>();
    if (!u)
        u = &o.AddComponent<engine::Upright>();
    // The sign is opposite to fill's inset: a margin of 30 makes the object 60 larger per axis,
    // shared evenly by the centred pivot.
    u->tall = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {2 * margin, 2 * margin}};
    return *u;
}

GameObject& veil(engine::Scene& s, GameObject& parent, const std::string& name) {
    GameObject& o = fill(s, parent, name);
    image(o, kShade);
    return o;
}

}  // namespace scenes::ui
