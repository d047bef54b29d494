/*
 * Lays UI objects out in canvas units, turns touches and keys into clicks, and appends draw
 * commands in window pixels. No layout is cached: RectTransform::rect() is worked out from the
 * parents on each call, for hit tests, drawing and focus alike. forEachDrawn gives the one
 * painting order that draw, hit, findControl and focusTargets share, so what is painted last is
 * what a finger meets first. setWindow sets the canvas size and scale that the rest reads.
 * pressed_ and focus_ hold plain pointers between frames, so a control must pass through
 * released() before it goes away.
 */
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
    // The parent is the nearest ancestor with a RectTransform; objects without one are passed
    // over. The Canvas test comes first, so a RectTransform on the canvas object itself has no say
    // and the whole canvas is used.
    for (; up; up = up->parent()) {
        if (up->GetComponent<Canvas>())
            break;
        if ((parentRect = up->GetComponent<RectTransform>()))
            break;
    }
    Vec2 canvas = scene().ui().canvas();
    parent = parentRect ? parentRect->rect() : Rect{0, 0, canvas.x, canvas.y};
    // With equal anchors the span is 0 and sizeDelta is the size. Anchors (0, 0) to (1, 1) with
    // sizeDelta (-40, -40) in a 1920x1080 parent give 1880x1040, a margin of 20 all round when the
    // pivot is in the middle.
    Vec2 span{(anchorMax.x - anchorMin.x) * parent.w, (anchorMax.y - anchorMin.y) * parent.h};
    Vec2 size = span + sizeDelta;
    // The reference point lies between the anchors, in the proportion the pivot names. Anchors and
    // pivot at 0.5 in a 1920x1080 parent give (960, 540); anchoredPosition (100, 0) and size
    // 200x50 then give the rect (960, 515, 200, 50).
    Vec2 ref{parent.x + (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x) * parent.w,
             parent.y + (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y) * parent.h};
    Vec2 pivotAt = ref + anchoredPosition;
    return {pivotAt.x - pivot.x * size.x, pivotAt.y - pivot.y * size.y, size.x, size.y};
}

// ---- Graphic, text ----

Color Graphic::drawColor() const {
    // The clamp keeps the product within 0 to 255, so the cast to 8 bits cannot wrap when a caller
    // sets alpha out of range.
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
    // Without this, pressed_ or focus_ would point at a destroyed control, and the next dispatch
    // would read it.
    scene().ui().released(this);
}

void Selectable::OnDisable() {
    // The press is lost for good: if the control is enabled again before the finger comes up,
    // dispatch no longer finds it among the held ones and does not click.
    pressedBy_ = -1;
    scene().ui().released(this);
}

void Button::click() {
    if (onClick)
        onClick();
}

// An unchanged value is not skipped, because Awake passes isOn_ itself to bring the check mark
// into line with it.
void Toggle::setIsOn(bool on) {
    isOn_ = on;
    if (graphic)
        graphic->SetActive(on);
}

// The state changes before the callback runs, so isOn() read inside it agrees with the argument.
void Toggle::click() {
    setIsOn(!isOn_);
    if (onValueChanged)
        onValueChanged(isOn_);
}

// ---- UiSystem ----

Vec2 UiSystem::canvasSize(int width, int height) {
    // A window without area gets the reference canvas, which keeps the divisions below away from
    // zero.
    if (width <= 0 || height <= 0)
        return {kReferenceWidth, kReferenceHeight};
    float w = static_cast<float>(width), h = static_cast<float>(height);
    if (h > w)
        return {kReferenceHeight, kReferenceHeight * h / w};
    // Compares w / h with 16:9 by cross-multiplying. A 3440x1440 window passes and gets 2580x1080.
    if (w * kReferenceHeight >= h * kReferenceWidth)
        return {kReferenceHeight * w / h, kReferenceHeight};
    return {kReferenceWidth, kReferenceWidth * h / w};
}

void UiSystem::setWindow(int width, int height) {
    canvas_ = canvasSize(width, height);
    // The canvas keeps the window's proportions, so height alone gives the scale for both axes.
    // The fallback of 1 keeps toCanvas from dividing by zero.
    scale_ = height > 0 ? height / canvas_.y : 1;
}

// ---- Upright ----

void Upright::apply() {
    // Called every frame: nothing but the canvas's turn is looked at until it turns.
    const bool up = gameObject().scene().ui().upright();
    if (captured_ && up == upright_)
        return;
    // Returning before captured_ is set means that an object still without a RectTransform is
    // tried again on the next call.
    auto* rt = gameObject().GetComponent<RectTransform>();
    if (!rt)
        return;
    auto* text = gameObject().GetComponent<Text>();
    // The first call takes the object's present layout as the wide one, so the builder must have
    // finished it by then. Later changes to these fields are overwritten at the next turn.
    if (!captured_) {
        wide_ = {rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->sizeDelta};
        if (text) {
            wideFontSize_ = text->fontSize;
            wideWrap_ = text->wrap;
        }
        captured_ = true;
        // upright_ starts false, so an object that begins on a wide canvas is already in place and
        // onTurn stays silent. One that begins upright goes on, is moved to tall and does call
        // onTurn.
        if (up == upright_)
            return;
    }
    upright_ = up;
    const Place& p = up ? tall : wide_;
    rt->setAnchors(p.anchorMin, p.anchorMax);
    rt->pivot = p.pivot;
    rt->anchoredPosition = p.position;
    rt->sizeDelta = p.size;
    if (text) {
        text->fontSize = up && tallFontSize > 0 ? tallFontSize : wideFontSize_;
        // tallWrap can only add wrapping: a label that wraps when wide wraps upright too.
        text->wrap = up ? tallWrap || wideWrap_ : wideWrap_;
    }
    // Comes last, so the callback sees the new placement and may adjust it.
    if (onTurn)
        onTurn(up);
}

namespace {

// The area the masks above an object leave it, in canvas units; nullopt when none does.
std::optional<Rect> maskedArea(const GameObject& o) {
    // The walk starts at the parent, so a mask does not limit the object that carries it. No value
    // means unlimited, while a rect without width or height means that nothing shows.
    std::optional<Rect> area;
    for (const GameObject* up = o.parent(); up; up = up->parent()) {
        if (!up->GetComponent<RectMask>())
            continue;
        const auto* rt = up->GetComponent<RectTransform>();
        if (!rt)
            continue;
        Rect r = rt->rect();
        if (area) {
            // Nested masks intersect. Where they do not meet, say 0 to 100 and 200 to 300 across,
            // x1 - x0 is -100 and the width becomes 0, not negative.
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

// Calls f on each active object depth first: a parent before its children, earlier siblings before
// later ones. The stack holds plain pointers, so f must not destroy objects or change the tree.
template <class F>
void UiSystem::forEachDrawn(F&& f) const {
    std::vector<Canvas*> order;
    for (Canvas* c : scene_.canvases)
        if (c->gameObject().activeInHierarchy())
            order.push_back(c);
    // A stable sort leaves canvases of equal sortingOrder in the scene's order, so their layering
    // does not flicker between frames.
    std::stable_sort(order.begin(), order.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<const GameObject*> stack;
    for (Canvas* c : order) {
        stack.push_back(&c->gameObject());
        while (!stack.empty()) {
            const GameObject* o = stack.back();
            stack.pop_back();
            // Children are pushed only further down, so an inactive object takes everything below
            // it out of the walk.
            if (!o->activeInHierarchy())
                continue;
            f(*o);
            // Pushed in reverse because the stack gives back the last one first.
            for (auto it = o->children().rbegin(); it != o->children().rend(); ++it)
                stack.push_back(it->get());
        }
    }
}

// Each match overwrites the one before, so the graphic drawn last wins, also among several on one
// object. Alpha is not looked at: a fully transparent graphic with raycastTarget still takes the
// touch.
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

// Only the centre is tested, so a control covered merely at its edges still counts. A label on top
// of a button does not block it, since the search upwards from the label ends at the button.
bool UiSystem::reachable(const Selectable& s) const {
    const auto* rt = s.gameObject().GetComponent<RectTransform>();
    if (!rt || !s.gameObject().activeInHierarchy())
        return false;
    const Rect r = rt->rect();
    const Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    if (!Rect{0, 0, canvas_.x, canvas_.y}.contains(c))
        return false;
    const Graphic* top = hit(c);
    return top && top->gameObject().GetComponentInParent<Selectable>() == &s;
}

bool UiSystem::isPointerOverUI(const Input& input, int fingerId) const {
    const Touch* t = input.findTouch(fingerId);
    return t && hit(t->position) != nullptr;
}

// Only the going down and the coming up matter: a finger may slide off a control and back and
// still click it.
void UiSystem::dispatch(const Input& input) {
    for (int i = 0; i < input.touchCount(); ++i) {
        const Touch& t = input.touch(i);
        if (t.phase != TouchPhase::Began && t.phase != TouchPhase::Ended)
            continue;
        // A finger on the screen: the player has left the keys.
        if (t.phase == TouchPhase::Began && t.fingerId != kSpaceFinger)
            ringShown_ = false;
        // Only the topmost graphic is asked for its control, so a panel without a Selectable above
        // it swallows the touch for whatever lies beneath.
        Graphic* g = hit(t.position);
        Selectable* s = g ? g->gameObject().GetComponentInParent<Selectable>() : nullptr;
        if (s && !s->gameObject().activeInHierarchy())
            s = nullptr;
        if (t.phase == TouchPhase::Began) {
            if (s && s->interactable) {
                // A second finger on the same control takes the press over, and then only that
                // finger's release can click.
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
        // Presses are cleared before the click, so the handler sees the control released. pressed_
        // is also settled by then, as the handler may disable or destroy controls, which edits it
        // through released().
        for (Selectable* p : held)
            p->pressedBy_ = -1;
        pressed_.erase(std::remove_if(pressed_.begin(), pressed_.end(),
                                      [](Selectable* p) { return p->pressedBy_ < 0; }),
                       pressed_.end());
        // interactable is read again here, so a control switched off while held does not click.
        if (s && s->interactable && std::find(held.begin(), held.end(), s) != held.end())
            s->click();
    }
}

// With focus_ null, the next navigate that gets past its first test finds no current control and
// chooses a new one.
void UiSystem::released(Selectable* s) {
    pressed_.erase(std::remove(pressed_.begin(), pressed_.end(), s), pressed_.end());
    if (focus_ == s)
        focus_ = nullptr;
}

void UiSystem::draw(DrawList& list) const {
    forEachDrawn([&](const GameObject& o) {
        auto* rt = o.GetComponent<RectTransform>();
        if (!rt)
            return;
        Rect r = rt->rect();
        Rect dst{r.x * scale_, r.y * scale_, r.w * scale_, r.h * scale_};
        // Stays all zeros when no mask lies above. A masked area without width or height drops the
        // object instead of being sent on as a clip.
        Rect clip;
        if (auto area = maskedArea(o)) {
            if (area->w <= 0 || area->h <= 0)
                return;
            clip = {area->x * scale_, area->y * scale_, area->w * scale_, area->h * scale_};
        }
        // The tint comes from a Selectable on this very object and touches only its images; its
        // text, and images on its children, keep their colours.
        auto* sel = o.GetComponent<Selectable>();
        for (auto& c : o.components()) {
            if (auto* img = dynamic_cast<Image*>(c.get())) {
                Color col = img->drawColor();
                if (sel) {
                    // Disabled goes before pressed, so a control switched off under a finger shows
                    // as disabled at once.
                    Color tint = !sel->interactable ? sel->disabledColor
                                 : sel->pressed()   ? sel->pressedColor
                                                    : sel->normalColor;
                    // A tint channel of 255 leaves the colour as it is; 200 over 200 gives 40000 /
                    // 255, cut down to 156.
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
                // The radial fill is chosen whether or not there is a texture; the texture only
                // decides between the other two kinds.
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
                // Font size and outline are in canvas units like the rect, so they take the same
                // scale as dst.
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
        // Over the control and under whatever is drawn after it.
        if (ringShown_ && focus_ && &focus_->gameObject() == &o)
            drawRing(list, r, clip);
    });
}

// Neither masks nor covering graphics are considered, so a control found here may still be out of
// a finger's reach.
Selectable* UiSystem::findControl(std::string_view nameOrPath) const {
    Selectable* top = nullptr;
    forEachDrawn([&](const GameObject& o) {
        if (auto* s = o.GetComponent<Selectable>(); s && o.matches(nameOrPath))
            top = s;
    });
    return top;
}

// ---- The focus ring ----

namespace {

// The ring: a light band between two dark edges, just outside the control, in canvas units.
constexpr float kRingGap = 6;
// Going outwards from the control: 6 of gap, 4 dark, 8 light, 4 dark, which puts the outer border
// 22 units away.
constexpr float kRingEdge = 4;
constexpr float kRingBand = 8;
constexpr Color kRingLight{120, 235, 255, 255};
constexpr Color kRingDark{16, 24, 56, 255};

Vec2 centre(Rect r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

Rect rectOf(const Selectable& s) {
    const auto* rt = s.gameObject().GetComponent<RectTransform>();
    return rt ? rt->rect() : Rect{};
}

struct Target {
    Selectable* control;
    Rect rect;
};

// Rows from the top, each from the left: a control whose centre lies within the height of the
// first control of the row under way joins that row.
void readingOrder(std::vector<Target>& targets) {
    // Sorting by height first makes the first control of each row the topmost one left.
    std::stable_sort(targets.begin(), targets.end(), [](const Target& a, const Target& b) {
        return centre(a.rect).y < centre(b.rect).y;
    });
    for (size_t first = 0; first < targets.size();) {
        const Rect top = targets[first].rect;
        size_t end = first + 1;
        // The row is measured against its first control only, so it cannot creep downwards. With a
        // first control from 100 to 180, a centre at 170 joins and one at 190 starts the next row.
        while (end < targets.size() && centre(targets[end].rect).y <= top.y + top.h)
            ++end;
        std::stable_sort(
            targets.begin() + long(first), targets.begin() + long(end),
            [](const Target& a, const Target& b) { return centre(a.rect).x < centre(b.rect).x; });
        first = end;
    }
}

// The nearest control that way, whose centre lies beyond the edge of the one in focus: the
// distance along the way, with the distance across counting double, so that the control straight
// ahead wins over a nearer one off to the side.
std::optional<size_t> nearestToward(const std::vector<Target>& targets, size_t from, Vec2 way) {
    const Rect here = targets[from].rect;
    const Vec2 at = centre(here);
    // way is a unit step along one axis, so this is half the width going sideways and half the
    // height going up or down.
    const float edge = std::fabs(way.x) * here.w / 2 + std::fabs(way.y) * here.h / 2;
    std::optional<size_t> best;
    float bestScore = 0;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (i == from)
            continue;
        const Vec2 d = centre(targets[i].rect) - at;
        const float along = d.x * way.x + d.y * way.y;
        if (along <= edge)
            continue;
        const float across = std::fabs(d.x * way.y - d.y * way.x);
        // Going right, a control 300 ahead scores 300 and beats one 200 ahead but 80 off to the
        // side, which scores 360. On a tie the earlier in the list stays.
        const float score = along + 2 * across;
        if (!best || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// Keeps the order of controls, so an index into one list holds for the other.
std::vector<Target> targetsOn(const std::vector<Selectable*>& controls) {
    std::vector<Target> out;
    out.reserve(controls.size());
    for (Selectable* s : controls)
        out.push_back({s, rectOf(*s)});
    return out;
}

}  // namespace

// Returns, in reading order, the controls whose centre a finger could press now. Gathering the
// boxes once spares a walk of the whole tree for each candidate.
std::vector<Selectable*> UiSystem::focusTargets() const {
    // One pass over what is drawn: the graphics a touch may hit, in drawing order, and the
    // controls that could take the focus.
    struct HitBox {
        const Graphic* graphic;
        Rect rect;
        std::optional<Rect> area;
    };
    std::vector<HitBox> boxes;
    std::vector<Target> candidates;
    forEachDrawn([&](const GameObject& o) {
        auto* rt = o.GetComponent<RectTransform>();
        if (!rt)
            return;
        const Rect r = rt->rect();
        for (auto& c : o.components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            // The same conditions as in hit(), so that keys and fingers agree on what is on top.
            if (g && g->raycastTarget)
                boxes.push_back({g, r, maskedArea(o)});
        }
        if (auto* s = o.GetComponent<Selectable>(); s && s->focusable && s->interactable)
            candidates.push_back({s, r});
    });
    const Rect canvas{0, 0, canvas_.x, canvas_.y};
    std::vector<Target> onShow;
    for (const Target& t : candidates) {
        const Vec2 p = centre(t.rect);
        if (!canvas.contains(p))
            continue;
        // Boxes are in drawing order, so the first match from the back is the topmost. It alone
        // decides: if it belongs to something else, the control counts as covered.
        for (auto b = boxes.rbegin(); b != boxes.rend(); ++b) {
            if (!b->rect.contains(p) || (b->area && !b->area->contains(p)))
                continue;
            if (b->graphic->gameObject().GetComponentInParent<Selectable>() == t.control)
                onShow.push_back(t);
            break;
        }
    }
    readingOrder(onShow);
    std::vector<Selectable*> out;
    out.reserve(onShow.size());
    for (const Target& t : onShow)
        out.push_back(t.control);
    return out;
}

// While the ring is hidden, a frame without keys costs nothing. Once it shows, the focus is
// brought up to date in every call, even with keysWereFinger set, which only stops the keys from
// acting.
void UiSystem::navigate(const Input& input, bool keysWereFinger) {
    if (!ringShown_ && (keysWereFinger || !input.anyKeyDown()))
        return;
    const std::vector<Selectable*> controls = focusTargets();
    auto at = std::find(controls.begin(), controls.end(), focus_);
    // Until the player moves it, the ring keeps to the biggest control on show, the first of
    // them in reading order: where a screen keeps its main action. So it lands on a panel's
    // once the panel has slid in, and goes there when the control in focus goes (a panel closed
    // or covered it). A key in the frame the ring lands only shows it there.
    bool landed = false;
    if (at == controls.end() || !focusChosen_) {
        // max_element returns the first of equal areas, which is the first in reading order.
        at = std::max_element(controls.begin(), controls.end(),
                              [](const Selectable* a, const Selectable* b) {
                                  const Rect ra = rectOf(*a), rb = rectOf(*b);
                                  return ra.w * ra.h < rb.w * rb.h;
                              });
        Selectable* biggest = at == controls.end() ? nullptr : *at;
        landed = biggest != focus_;
        focus_ = biggest;
        focusChosen_ = false;
    }
    // Past this point at is valid and focus_ is not null, which the remainders by count and the
    // click below rely on.
    if (controls.empty() || keysWereFinger)
        return;

    struct Move {
        Key key, pad;
        Vec2 way;
    };
    static constexpr Move kMoves[] = {{Key::Up, Key::PadUp, {0, -1}},
                                      {Key::Down, Key::PadDown, {0, 1}},
                                      {Key::Left, Key::PadLeft, {-1, 0}},
                                      {Key::Right, Key::PadRight, {1, 0}}};
    const bool press =
        input.keyDown(Key::Space) || input.keyDown(Key::Return) || input.keyDown(Key::PadA);
    bool moved = input.keyDown(Key::Tab);
    for (const Move& m : kMoves)
        moved = moved || input.keyDown(m.key) || input.keyDown(m.pad);
    if (!press && !moved)
        return;
    if (!ringShown_ || landed) {
        // The first key shows where the focus is; the next one acts.
        ringShown_ = true;
        return;
    }
    size_t index = size_t(at - controls.begin());
    const size_t count = controls.size();
    if (input.keyDown(Key::Tab)) {
        index = (index + 1) % count;
    } else {
        const std::vector<Target> targets = targetsOn(controls);
        // One step per frame: with several directions down, the first in kMoves acts and the break
        // drops the rest.
        for (const Move& m : kMoves) {
            if (!input.keyDown(m.key) && !input.keyDown(m.pad))
                continue;
            // Nothing that way: on to the next control in reading order (the previous one going
            // up or left), round the ends, so every control is reached by any one direction.
            const bool forward = m.way.x + m.way.y > 0;
            // count is added before taking 1 away because the index is unsigned: from 0 of 3,
            // going left gives (0 + 3 - 1) % 3 = 2, the last one.
            index = nearestToward(targets, index, m.way)
                        .value_or(forward ? (index + 1) % count : (index + count - 1) % count);
            break;
        }
    }
    // A move wins over a press in the same frame, so a control is not clicked while the ring
    // leaves it.
    if (moved) {
        focus_ = controls[index];
        focusChosen_ = true;
    } else {
        // focusTargets lists only interactable controls, so no check is needed. The click comes
        // last, since its handler may remove the control.
        focus_->click();
    }
}

// The outer border of the ring in canvas units: a 100x50 control at (200, 300) gives (178, 278,
// 144, 94).
std::optional<Rect> UiSystem::focusRing() const {
    const Selectable* s = focused();
    if (!s)
        return std::nullopt;
    const Rect r = rectOf(*s);
    constexpr float outer = kRingGap + 2 * kRingEdge + kRingBand;
    return Rect{r.x - outer, r.y - outer, r.w + 2 * outer, r.h + 2 * outer};
}

// control is in canvas units and is scaled here, but clip arrives already in window pixels.
void UiSystem::drawRing(DrawList& list, Rect control, Rect clip) const {
    auto frame = [&](float outset, float width, Color colour) {
        const Rect o{(control.x - outset) * scale_, (control.y - outset) * scale_,
                     (control.w + 2 * outset) * scale_, (control.h + 2 * outset) * scale_};
        // Whole pixels and at least one, so that the lines do not vanish in a small window.
        const float w = std::max(1.0f, std::round(width * scale_));
        // Top and bottom run the full width and the sides fit between them, so the corners are
        // painted once.
        for (Rect side :
             {Rect{o.x, o.y, o.w, w}, Rect{o.x, o.y + o.h - w, o.w, w},
              Rect{o.x, o.y + w, w, o.h - 2 * w}, Rect{o.x + o.w - w, o.y + w, w, o.h - 2 * w}}) {
            DrawCommand cmd;
            cmd.kind = DrawCommand::Kind::FillRect;
            cmd.dst = side;
            cmd.clip = clip;
            cmd.color = colour;
            list.commands.push_back(std::move(cmd));
        }
    };
    constexpr float outer = kRingGap + 2 * kRingEdge + kRingBand;
    // The dark frame covers 6 to 22 units out, then the light one paints over 10 to 18 and leaves
    // 4 dark on either side. The order matters.
    frame(outer, outer - kRingGap, kRingDark);
    frame(outer - kRingEdge, kRingBand, kRingLight);
}

}  // namespace engine
