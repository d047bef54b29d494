// Builds the game's scenes and registers them with the engine by name.
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace scenes {

struct Settings {
    bool autopilot = false;  // a bot plays the run scene
    std::string blockDir;    // the block maps; empty for the shipped ones
};

// Throws content::BlockMapError (with the file and the fault) when a block map cannot be used.
void registerScenes(engine::Engine& engine, const Settings& settings);
// Whether a scene of that name is built yet.
bool sceneAvailable(const engine::Engine& engine, const std::string& name);
// Puts the process-wide flags back as a new process has them, so that tests and benchmarks can
// start each case from there.
void resetProcessFlags();

// The run's state for the report when `scene` is the run scene.
std::optional<nlohmann::json> runReport(engine::Scene& scene);
// The runner's object when `scene` is the run scene, else null.
engine::GameObject* runnerOf(engine::Scene& scene);

}  // namespace scenes
