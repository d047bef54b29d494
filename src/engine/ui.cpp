#include "engine/ui.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "engine/input.h"
#include "engine/text.h"

namespace engine {

// ---- RectTransform ----

Rect RectTransform::rect() const {
    Rect parent{0, 0, kReferenceWidth, kReferenceHeight};
    const GameObject* up = gameObject().parent();
    const RectTransform* parentRect = nullptr;
    for (; up; up = up->parent()) {
        if (up->GetComponent<Canvas>())
            break;
        if ((parentRect = up->GetComponent<RectTransform>()))
            break;
    }
    Vec2 canvas = scene().ui().canvas();
    parent = parentRect ? parentRect->rect() : Rect{0, 0, canvas.x, canvas.y};
    Vec2 span{(anchorMax.x - anchorMin.x) * parent.w, (anchorMax.y - anchorMin.y) * parent.h};
    Vec2 size = span + sizeDelta;
    Vec2 ref{parent.x + (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x) * parent.w,
             parent.y + (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y) * parent.h};
    Vec2 pivotAt = ref + anchoredPosition;
    return {pivotAt.x - pivot.x * size.x, pivotAt.y - pivot.y * size.y, size.x, size.y};
}

// ---- Graphic, text ----

Color Graphic::drawColor() const {
    float a = std::clamp(alpha, 0.0f, 1.0f) * color.a;
    return {color.r, color.g, color.b, static_cast<uint8_t>(std::lround(a))};
}

std::string formatF1(double value) {
    double tenths = std::round(value * 10.0);  // std::round takes halves away from zero
    if (tenths == 0)
        tenths = 0;  // no "-0.0"
    return fmt::format("{:.1f}", tenths / 10.0);
}

// ---- Button, Toggle ----

void Selectable::OnDestroy() {
    scene().ui().released(this);
}

void Selectable::OnDisable() {
    pressedBy_ = -1;
    scene().ui().released(this);
}

void Button::click() {
    if (onClick)
        onClick();
}

void Toggle::setIsOn(bool on) {
    isOn_ = on;
    if (graphic)
        graphic->SetActive(on);
}

void Toggle::click() {
    setIsOn(!isOn_);
    if (onValueChanged)
        onValueChanged(isOn_);
}

// ---- UiSystem ----

Vec2 UiSystem::canvasSize(int width, int height) {
    if (width <= 0 || height <= 0)
        return {kReferenceWidth, kReferenceHeight};
    float w = static_cast<float>(width), h = static_cast<float>(height);
    if (h > w)
        return {kReferenceHeight, kReferenceHeight * h / w};
    if (w * kReferenceHeight >= h * kReferenceWidth)
        return {kReferenceHeight * w / h, kReferenceHeight};
    return {kReferenceWidth, kReferenceWidth * h / w};
}

void UiSystem::setWindow(int width, int height) {
    canvas_ = canvasSize(width, height);
    scale_ = height > 0 ? height / canvas_.y : 1;
}

// ---- Upright ----

void Upright::apply() {
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt)
        return;
    auto* text = gameObject().GetComponent<Text>();
    if (!captured_) {
        wide_ = {rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->sizeDelta};
        if (text) {
            wideFontSize_ = text->fontSize;
            wideWrap_ = text->wrap;
        }
        captured_ = true;
    }
    const bool up = gameObject().scene().ui().upright();
    if (up == upright_)
        return;
    upright_ = up;
    const Place& p = up ? tall : wide_;
    rt->setAnchors(p.anchorMin, p.anchorMax);
    rt->pivot = p.pivot;
    rt->anchoredPosition = p.position;
    rt->sizeDelta = p.size;
    if (text) {
        text->fontSize = up && tallFontSize > 0 ? tallFontSize : wideFontSize_;
        text->wrap = up ? tallWrap || wideWrap_ : wideWrap_;
    }
    if (onTurn)
        onTurn(up);
}

namespace {

// The area the masks above an object leave it, in canvas units; nullopt when none does.
std::optional<Rect> maskedArea(const GameObject& o) {
    std::optional<Rect> area;
    for (const GameObject* up = o.parent(); up; up = up->parent()) {
        if (!up->GetComponent<RectMask>())
            continue;
        const auto* rt = up->GetComponent<RectTransform>();
        if (!rt)
            continue;
        Rect r = rt->rect();
        if (area) {
            float x0 = std::max(r.x, area->x), y0 = std::max(r.y, area->y);
            float x1 = std::min(r.x + r.w, area->x + area->w);
            float y1 = std::min(r.y + r.h, area->y + area->h);
            r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
        }
        area = r;
    }
    return area;
}

}  // namespace

template <class F>
void UiSystem::forEachDrawn(F&& f) const {
    std::vector<Canvas*> order;
    for (Canvas* c : scene_.canvases)
        if (c->gameObject().activeInHierarchy())
            order.push_back(c);
    std::stable_sort(order.begin(), order.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<const GameObject*> stack;
    for (Canvas* c : order) {
        stack.push_back(&c->gameObject());
        while (!stack.empty()) {
            const GameObject* o = stack.back();
            stack.pop_back();
            if (!o->activeInHierarchy())
                continue;
            f(*o);
            for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
                stack.push_back(it->get());
        }
    }
}

Graphic* UiSystem::hit(Vec2 p) const {
    Graphic* top = nullptr;
    forEachDrawn([&](const GameObject& o) {
        auto* rt = o.GetComponent<RectTransform>();
        if (!rt || !rt->rect().contains(p))
            return;
        if (auto area = maskedArea(o); area && !area->contains(p))
            return;
        for (auto& c : o.components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (g && g->raycastTarget)
                top = g;
        }
    });
    return top;
}

bool UiSystem::isPointerOverUI(const Input& input, int fingerId) const {
    const Touch* t = input.findTouch(fingerId);
    return t && hit(t->position) != nullptr;
}

void UiSystem::dispatch(const Input& input) {
    for (int i = 0; i < input.touchCount(); ++i) {
        const Touch& t = input.touch(i);
        if (t.phase != TouchPhase::Began && t.phase != TouchPhase::Ended)
            continue;
        Graphic* g = hit(t.position);
        Selectable* s = g ? g->gameObject().GetComponentInParent<Selectable>() : nullptr;
        if (s && !s->gameObject().activeInHierarchy())
            s = nullptr;
        if (t.phase == TouchPhase::Began) {
            if (s && s->interactable) {
                s->pressedBy_ = t.fingerId;
                pressed_.push_back(s);
            }
            continue;
        }
        // Ended: a click when the finger comes up over the control it went down on.
        std::vector<Selectable*> held;
        for (Selectable* p : pressed_)
            if (p->pressedBy_ == t.fingerId)
                held.push_back(p);
        for (Selectable* p : held)
            p->pressedBy_ = -1;
        pressed_.erase(std::remove_if(pressed_.begin(), pressed_.end(),
                                      [](Selectable* p) { return p->pressedBy_ < 0; }),
                       pressed_.end());
        if (s && s->interactable && std::find(held.begin(), held.end(), s) != held.end())
            s->click();
    }
}

void UiSystem::released(Selectable* s) {
    pressed_.erase(std::remove(pressed_.begin(), pressed_.end(), s), pressed_.end());
}

void UiSystem::draw(DrawList& list) const {
    forEachDrawn([&](const GameObject& o) {
        auto* rt = o.GetComponent<RectTransform>();
        if (!rt)
            return;
        Rect r = rt->rect();
        Rect dst{r.x * scale_, r.y * scale_, r.w * scale_, r.h * scale_};
        Rect clip;
        if (auto area = maskedArea(o)) {
            if (area->w <= 0 || area->h <= 0)
                return;
            clip = {area->x * scale_, area->y * scale_, area->w * scale_, area->h * scale_};
        }
        auto* sel = o.GetComponent<Selectable>();
        for (auto& c : o.components()) {
            if (auto* img = dynamic_cast<Image*>(c.get())) {
                Color col = img->drawColor();
                if (sel) {
                    Color tint = !sel->interactable ? sel->disabledColor
                                 : sel->pressed()   ? sel->pressedColor
                                                    : sel->normalColor;
                    col = {static_cast<uint8_t>(col.r * tint.r / 255),
                           static_cast<uint8_t>(col.g * tint.g / 255),
                           static_cast<uint8_t>(col.b * tint.b / 255),
                           static_cast<uint8_t>(col.a * tint.a / 255)};
                }
                if (col.a == 0)
                    continue;
                DrawCommand cmd;
                cmd.dst = dst;
                cmd.clip = clip;
                cmd.color = col;
                cmd.texture = img->sprite.texture;
                cmd.source = img->sprite.source;
                if (img->radialFill) {
                    cmd.kind = DrawCommand::Kind::RadialFill;
                    cmd.fill = std::clamp(img->fillAmount, 0.0f, 1.0f);
                } else {
                    cmd.kind = img->sprite.texture ? DrawCommand::Kind::Texture
                                                   : DrawCommand::Kind::FillRect;
                }
                list.commands.push_back(std::move(cmd));
            } else if (auto* txt = dynamic_cast<Text*>(c.get())) {
                Color col = txt->drawColor();
                if (col.a == 0 || txt->text.empty())
                    continue;
                DrawCommand cmd;
                cmd.kind = DrawCommand::Kind::Text;
                cmd.dst = dst;
                cmd.clip = clip;
                cmd.color = col;
                cmd.text = txt->text;
                cmd.fontSize = txt->fontSize * scale_;
                cmd.alignX = txt->alignX;
                cmd.alignY = txt->alignY;
                cmd.bold = txt->bold;
                cmd.wrap = txt->wrap;
                cmd.outline = txt->outline * scale_;
                cmd.outlineColor = txt->outlineColor;
                list.commands.push_back(std::move(cmd));
            }
        }
    });
}

Selectable* UiSystem::findControl(std::string_view nameOrPath) const {
    Selectable* top = nullptr;
    forEachDrawn([&](const GameObject& o) {
        if (auto* s = o.GetComponent<Selectable>(); s && o.matches(nameOrPath))
            top = s;
    });
    return top;
}

}  // namespace engine
