#include "app/report.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/cameras.h"
#include "engine/text.h"
#include "engine/ui.h"
#include "scenes/scenes.h"

namespace app {
namespace {

// A control as the player meets it: where it lies in window pixels, and whether a touch at its
// centre reaches it (nothing drawn over it catches the touch first).
nlohmann::json control(engine::Engine& e, const engine::GameObject& o,
                       const engine::Selectable& sel, engine::Rect r) {
    engine::UiSystem& ui = e.scene().ui();
    float s = ui.scale();
    engine::Graphic* top = ui.hit({r.x + r.w / 2, r.y + r.h / 2});
    bool reachable = top && top->gameObject().GetComponentInParent<engine::Selectable>() == &sel;
    return {{"name", o.name},
            {"path", o.path()},
            {"x", r.x * s},
            {"y", r.y * s},
            {"w", r.w * s},
            {"h", r.h * s},
            {"interactable", sel.interactable},
            {"reachable", reachable}};
}

nlohmann::json box(engine::Rect r) {
    return {{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}};
}

// Half a pixel of slack: the ink lies on whole pixels, the rectangles anywhere.
bool inside(engine::Rect a, engine::Rect b) {
    constexpr float k = 0.5f;
    return a.x >= b.x - k && a.y >= b.y - k && a.x + a.w <= b.x + b.w + k &&
           a.y + a.h <= b.y + b.h + k;
}

// What a panel holds stays inside its picture's frame: the rectangle less the frame, in the same
// units as the rectangle.
engine::Rect inner(engine::Engine& e, const engine::Image& panel, engine::Rect r) {
    const engine::Sprite& sp = panel.sprite;
    const engine::Bitmap* b = e.textures().measure(sp.texture);
    float tw = sp.source.w > 0 ? sp.source.w : b ? float(b->width) : 0;
    float th = sp.source.w > 0 ? sp.source.h : b ? float(b->height) : 0;
    if (sp.frame <= 0 || tw <= 0 || th <= 0)
        return r;
    float fx = sp.frame * r.w / tw, fy = sp.frame * r.h / th;
    return {r.x + fx, r.y + fy, r.w - 2 * fx, r.h - 2 * fy};
}

// A label as drawn: its rectangle, the box of its inked pixels and its panel (the nearest parent
// with an image, less the picture's frame), all in window pixels; it fits when the ink lies inside
// the rectangle and the panel, and the rectangle inside the window.
nlohmann::json label(engine::Engine& e, engine::TextMeasure& measure, const engine::GameObject& o,
                     const engine::Text& t) {
    float s = e.scene().ui().scale();
    engine::Rect rect;
    if (auto* rt = o.GetComponent<engine::RectTransform>())
        rect = rt->rect();
    engine::DrawCommand cmd = engine::TextMeasure::command(t, rect, s);
    engine::Rect ink = cmd.color.a == 0 ? engine::Rect{} : measure.ink(cmd);
    engine::Rect screen{0, 0, float(e.platform().width()), float(e.platform().height())};
    // The rectangle is a layout box, often taller than its button: inside the panel only the ink
    // must lie, which is what the player sees on the frame.
    bool inked = ink.w > 0;
    bool fits = (!inked || inside(ink, cmd.dst)) && inside(cmd.dst, screen);
    nlohmann::json panel = nullptr;
    for (const engine::GameObject* p = o.parent(); p; p = p->parent()) {
        auto* rt = p->GetComponent<engine::RectTransform>();
        auto* image = p->GetComponent<engine::Image>();
        if (!rt || !image)
            continue;
        engine::Rect pr = rt->rect();
        pr = inner(e, *image, {pr.x * s, pr.y * s, pr.w * s, pr.h * s});
        fits = fits && (!inked || inside(ink, pr));
        panel = box(pr);
        panel["path"] = p->path();
        break;
    }
    nlohmann::json j = box(cmd.dst);
    j["path"] = o.path();
    j["text"] = t.text;
    j["px"] = cmd.fontSize;  // the text's size on the screen, in window pixels
    j["fits"] = fits;
    j["ink"] = box(ink);
    j["panel"] = panel;
    return j;
}

// Label texts by object name, or by path where active labels share a name.
nlohmann::json textsByName(
    const std::vector<std::pair<const engine::GameObject*, std::string>>& all) {
    std::unordered_map<std::string, int> names;
    for (auto& [o, text] : all)
        ++names[o->name];
    nlohmann::json texts = nlohmann::json::object();
    for (auto& [o, text] : all)
        texts[names[o->name] > 1 ? o->path() : o->name] = text;
    return texts;
}

}  // namespace

nlohmann::json buildReport(engine::Engine& e) {
    nlohmann::json r;
    r["scene"] = e.activeSceneName();
    r["frames"] = e.time().frameCount;
    r["time"] = e.time().time;
    nlohmann::json active = nlohmann::json::array();
    std::vector<std::pair<const engine::GameObject*, std::string>> texts;
    nlohmann::json labels = nlohmann::json::array();
    engine::TextMeasure measure;
    nlohmann::json controls = nlohmann::json::array();
    std::vector<const engine::GameObject*> stack;
    for (auto it = e.scene().roots().rbegin(); it != e.scene().roots().rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        const engine::GameObject* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy())
            continue;
        if (o->GetComponent<engine::RectTransform>() || o->GetComponent<engine::Canvas>())
            active.push_back(o->name);
        if (auto* sel = o->GetComponent<engine::Selectable>()) {
            if (auto* rt = o->GetComponent<engine::RectTransform>())
                controls.push_back(control(e, *o, *sel, rt->rect()));
        }
        if (auto* t = o->GetComponent<engine::Text>()) {
            texts.emplace_back(o, t->text);
            labels.push_back(label(e, measure, *o, *t));
        }
        for (auto c = o->children().rbegin(); c != o->children().rend(); ++c)
            stack.push_back(c->get());
    }
    for (const std::string& name : scenes::reportedWorldObjects(e.scene()))
        active.push_back(name);
    r["active"] = active;
    r["texts"] = textsByName(texts);
    r["labels"] = labels;
    r["window"] = {{"width", e.platform().width()}, {"height", e.platform().height()}};
    if (const std::string renderer = e.platform().rendererName(); !renderer.empty())
        r["window"]["renderer"] = renderer;
    r["controls"] = controls;
    // What the live camera shows, in world metres.
    if (const engine::CameraBrain& cam = e.scene().cameras(); cam.live() && e.platform().height()) {
        const float halfHeight = cam.orthographicSize();
        const float halfWidth = halfHeight * e.platform().width() / e.platform().height();
        r["view"] = {{"left", cam.position().x - halfWidth},
                     {"right", cam.position().x + halfWidth},
                     {"top", cam.position().y + halfHeight},
                     {"bottom", cam.position().y - halfHeight}};
    }
    if (auto run = scenes::runReport(e.scene()))
        r["run"] = *run;
    return r;
}

}  // namespace app
