// Small helpers that lay out UI objects the way a scene editor would: anchored rectangles,
// images, labels and buttons on a 1920x1080 canvas (origin top-left, y down).
#pragma once

#include <functional>
#include <string>

#include "engine/scene.h"
#include "engine/text.h"
#include "engine/ui.h"

namespace scenes::ui {

// Common anchors.
inline constexpr engine::Vec2 kTopLeft{0, 0}, kTop{0.5f, 0}, kTopRight{1, 0}, kLeft{0, 0.5f},
    kCentre{0.5f, 0.5f}, kRight{1, 0.5f}, kBottomLeft{0, 1}, kBottom{0.5f, 1}, kBottomRight{1, 1};

// Palette shared by the scenes' UI.
inline constexpr engine::Color kInk{255, 255, 255, 255};
inline constexpr engine::Color kShade{12, 14, 24, 200};
inline constexpr engine::Color kPanel{38, 44, 70, 240};
inline constexpr engine::Color kAccent{255, 196, 60, 255};
inline constexpr engine::Color kGood{90, 200, 110, 255};
inline constexpr engine::Color kBad{220, 80, 70, 255};

engine::GameObject& canvas(engine::Scene& s, const std::string& name, int sortingOrder);
// A rectangle anchored at one point of its parent; the pivot defaults to the anchor.
engine::GameObject& rect(engine::Scene& s, engine::GameObject& parent, const std::string& name,
                         engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size);
engine::GameObject& rect(engine::Scene& s, engine::GameObject& parent, const std::string& name,
                         engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size,
                         engine::Vec2 pivot);
// A rectangle that fills its parent, less `inset` on every side.
engine::GameObject& fill(engine::Scene& s, engine::GameObject& parent, const std::string& name,
                         float inset = 0);
// An image on the object: a picture by name ("" for a plain rectangle) tinted with `color`.
engine::Image& image(engine::GameObject& o, engine::Color color, const std::string& picture = "");
engine::Text& label(engine::Scene& s, engine::GameObject& parent, const std::string& name,
                    const std::string& text, engine::Vec2 anchor, engine::Vec2 position,
                    engine::Vec2 size, float fontSize, engine::Color color = kInk, int alignX = 0,
                    bool bold = false);
// A button with a background picture and, optionally, an icon and a caption inside it.
engine::Button& button(engine::Scene& s, engine::GameObject& parent, const std::string& name,
                       engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size,
                       const std::string& icon, const std::string& caption,
                       std::function<void()> onClick);
// A square switch: the button shows `offIcon`; while on, a second face with `onIcon` covers it.
// Flipping it calls `onFlip`.
engine::Toggle& iconToggle(engine::Scene& s, engine::GameObject& parent, const std::string& name,
                           engine::Vec2 anchor, engine::Vec2 position, const std::string& offIcon,
                           const std::string& onIcon, std::function<void()> onFlip);
// Where the object goes on an upright canvas (see engine::Upright); the pivot defaults to the
// anchor.
engine::Upright& upright(engine::GameObject& o, engine::Vec2 anchor, engine::Vec2 position,
                         engine::Vec2 size);
engine::Upright& upright(engine::GameObject& o, engine::Vec2 anchor, engine::Vec2 position,
                         engine::Vec2 size, engine::Vec2 pivot);
// On an upright canvas the object fills its parent and reaches `margin` past every edge.
engine::Upright& uprightFill(engine::GameObject& o, float margin);
// A full-screen dark veil that catches every touch behind a panel.
engine::GameObject& veil(engine::Scene& s, engine::GameObject& parent, const std::string& name);

}  // namespace scenes::ui
