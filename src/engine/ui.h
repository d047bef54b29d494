// UI toolkit: a canvas with a 1920x1080 reference resolution scaled to the window so that the
// whole reference fits (a wider window gives more canvas width, a narrower one more height, never
// less of either); an upright window scales by its shorter side instead, 1080 wide, and the
// layouts that do not fit there name a second placement (Upright). Rect transforms with anchors,
// images (colour, alpha, radial fill), buttons, toggles and the finger hit test.
// Canvas coordinates: origin top-left, y down, in reference units.
#pragma once

#include <functional>
#include <string>

#include "engine/render.h"
#include "engine/scene.h"

namespace engine {

class Input;

inline constexpr float kReferenceWidth = 1920;
inline constexpr float kReferenceHeight = 1080;

// The root of a UI tree. Canvases draw over the world, lower sortingOrder first.
class Canvas : public ComponentOf<Canvas> {
public:
    int sortingOrder = 0;
};

class RectTransform : public ComponentOf<RectTransform> {
public:
    // Anchors and pivot in parent units, (0, 0) top-left to (1, 1) bottom-right.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;     // pivot offset from the anchors' reference point
    Vec2 sizeDelta{100, 100};  // size beyond the anchors' span

    // The rectangle in canvas units, worked out from the parents' rect transforms.
    Rect rect() const;
    void setAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
};

// Everything below this object is drawn, and hit by a finger, only inside its rect: content that
// slides past the edge of a panel disappears there.
class RectMask : public ComponentOf<RectMask> {
public:
    std::unique_ptr<Component> clone() const override { return std::make_unique<RectMask>(*this); }
};

// What can be drawn on a canvas and hit by a finger.
class Graphic : public Component {
public:
    Color color;
    float alpha = 1;  // multiplies color.a
    bool raycastTarget = true;
    // Sets the colour from 8-bit channels; its a also sets alpha.
    void setColor(Color c) {
        color = {c.r, c.g, c.b, 255};
        alpha = c.a / 255.0f;
    }
    Color drawColor() const;
};

class Image : public Graphic {
public:
    Sprite sprite;  // texture 0: a plain rectangle of the colour
    bool radialFill = false;
    float fillAmount = 1;  // share of a full turn, clockwise from the top
    bool preserveAspect = false;
    std::unique_ptr<Component> clone() const override { return std::make_unique<Image>(*this); }
};

class Selectable : public Component {
public:
    bool interactable = true;
    // Tints applied to the Graphic on the same object.
    Color normalColor{255, 255, 255, 255};
    Color pressedColor{200, 200, 200, 255};
    Color disabledColor{200, 200, 200, 128};
    bool pressed() const { return pressedBy_ >= 0; }
    void OnDestroy() override;
    void OnDisable() override;

protected:
    friend class UiSystem;
    virtual void click() = 0;
    int pressedBy_ = -1;  // finger id holding it down
};

// Clicks when a finger that went down on it comes up over it.
class Button : public Selectable {
public:
    std::function<void()> onClick;
    std::unique_ptr<Component> clone() const override { return std::make_unique<Button>(*this); }
    // As a finger would (scripts and tests).
    void press() { click(); }

protected:
    void click() override;
};

// Setting isOn from code never calls onValueChanged; a click flips it and calls it.
class Toggle : public Selectable {
public:
    std::function<void(bool)> onValueChanged;
    GameObject* graphic = nullptr;  // shown while on (the check mark)
    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    std::unique_ptr<Component> clone() const override { return std::make_unique<Toggle>(*this); }
    void remap(const CloneMap& m) override { m.fix(graphic); }
    void Awake() override { setIsOn(isOn_); }

protected:
    void click() override;

private:
    bool isOn_ = true;
};

// A second placement of a UI object for upright canvases: the builder lays the object out for
// wide windows and names here where it goes when the window stands up (and, for a label, its
// size and whether it breaks lines). The object moves whenever the canvas turns, and back; it is
// not for objects that tweens move (panels sliding), whose homes stay the same in both.
class Upright : public ComponentOf<Upright> {
public:
    struct Place {
        Vec2 anchorMin, anchorMax, pivot, position, size;
    };
    Place tall;
    float tallFontSize = 0;  // a label's font size when upright; 0 keeps it
    bool tallWrap = false;   // an upright label breaks its lines between words
    // Called after the object turns, with whether it now stands upright, for what is not a
    // placement (a controller's remembered positions).
    std::function<void(bool)> onTurn;

    void Awake() override { apply(); }
    void OnEnable() override { apply(); }
    void Update() override { apply(); }
    // Lays the object out for the canvas as it is now, if it is not already.
    void apply();

private:
    bool captured_ = false, upright_ = false;
    Place wide_;
    float wideFontSize_ = 0;
    bool wideWrap_ = false;
};

// Works the canvases of a scene: pointer events to controls, hit tests, drawing.
class UiSystem {
public:
    explicit UiSystem(Scene& scene) : scene_(scene) {}
    // Canvas size in reference units for a window: 1080 high and wider for windows of 16:9 and
    // wider, 1920 wide and higher for narrower ones up to square (a 4:3 window gives 1920x1440),
    // so a layout made for 16:9 fits every shape without being stretched. An upright window (taller
    // than wide) gets 1080 across its width, as its shorter side: its text is as large as in the
    // same window turned on its side, and what is too wide for it lies out upright.
    static Vec2 canvasSize(int windowWidth, int windowHeight);
    // Whether the canvas stands upright (taller than wide), so Upright placements apply.
    static bool upright(Vec2 canvas) { return canvas.y > canvas.x; }
    bool upright() const { return upright(canvas_); }
    void setWindow(int width, int height);
    Vec2 canvas() const { return canvas_; }
    float scale() const { return scale_; }  // window pixels per canvas unit
    Vec2 toCanvas(Vec2 windowPixels) const { return windowPixels * (1 / scale_); }

    // Topmost active raycast-target graphic under a canvas point, or null.
    Graphic* hit(Vec2 canvasPoint) const;
    // Whether a UI element lies under the pointer of this finger.
    bool isPointerOverUI(const Input& input, int fingerId) const;
    // Presses and clicks from this frame's touches.
    void dispatch(const Input& input);
    // Appends the canvases' drawing to the list.
    void draw(DrawList& list) const;
    // The active control with this name drawn on top (scripts tap it), or null.
    Selectable* findControl(std::string_view nameOrPath) const;
    // A control going away lets go of its press.
    void released(Selectable* s);

private:
    template <class F>
    void forEachDrawn(F&& f) const;
    Scene& scene_;
    std::vector<Selectable*> pressed_;
    Vec2 canvas_{kReferenceWidth, kReferenceHeight};
    float scale_ = 1;
};

}  // namespace engine
