#include "app/report.h"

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

}  // namespace

nlohmann::json buildReport(engine::Engine& e) {
    nlohmann::json r;
    r["scene"] = e.activeSceneName();
    r["frames"] = e.time().frameCount;
    r["time"] = e.time().time;
    nlohmann::json active = nlohmann::json::array();
    nlohmann::json texts = nlohmann::json::object();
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
        if (auto* t = o->GetComponent<engine::Text>())
            texts[o->name] = t->text;
        for (auto c = o->children().rbegin(); c != o->children().rend(); ++c)
            stack.push_back(c->get());
    }
    r["active"] = active;
    r["texts"] = texts;
    r["window"] = {{"width", e.platform().width()}, {"height", e.platform().height()}};
    r["controls"] = controls;
    if (auto run = scenes::runReport(e.scene()))
        r["run"] = *run;
    return r;
}

}  // namespace app
