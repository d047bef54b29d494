#include "scenes/scenes.h"

#include "scenes/EngineDemoScene.h"

namespace scenes {

void registerScenes(engine::Engine& engine, const Settings&) {
    // Until the menu scene is built, "Menu" opens a small scene of engine parts.
    engine.registerScene("Menu", buildEngineDemoScene);
}

bool sceneAvailable(const engine::Engine& engine, const std::string& name) {
    return engine.hasScene(name);
}

std::optional<nlohmann::json> runReport(engine::Scene&) {
    return std::nullopt;
}

}  // namespace scenes
