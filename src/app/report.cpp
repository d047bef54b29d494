#include "app/report.h"

#include "engine/text.h"
#include "engine/ui.h"
#include "scenes/scenes.h"

namespace app {

nlohmann::json buildReport(engine::Engine& e) {
    nlohmann::json r;
    r["scene"] = e.activeSceneName();
    r["frames"] = e.time().frameCount;
    r["time"] = e.time().time;
    nlohmann::json active = nlohmann::json::array();
    nlohmann::json texts = nlohmann::json::object();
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
        if (auto* t = o->GetComponent<engine::Text>())
            texts[o->name] = t->text;
        for (auto c = o->children().rbegin(); c != o->children().rend(); ++c)
            stack.push_back(c->get());
    }
    r["active"] = active;
    r["texts"] = texts;
    if (auto run = scenes::runReport(e.scene()))
        r["run"] = *run;
    return r;
}

}  // namespace app
