// Builds the game's scenes and registers them with the engine by name.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/BlockMaps.h"
#include "engine/engine.h"

namespace scenes {

// Adds to a run scene what plays in the player's place (the autopilot), given its runner; the
// scene builders know no such player, the program hands one in.
using AddPlayer = std::function<void(engine::Scene& scene, engine::GameObject& runner)>;

struct Settings {
    AddPlayer bot;         // plays the run scene when set
    std::string blockDir;  // the block maps; empty for the shipped ones
    // When set, the run's course instead of blockDir's maps, asked for again each time the run
    // scene is built (a map being edited is read afresh); it throws content::BlockMapError as
    // loading does.
    std::function<std::shared_ptr<const std::vector<content::BlockMap>>()> course;
};

// Throws content::BlockMapError (with the file and the fault) when a block map cannot be used.
void registerScenes(engine::Engine& engine, const Settings& settings);
// Whether a scene of that name is built yet.
bool sceneAvailable(const engine::Engine& engine, const std::string& name);
// The run's state for the report when `scene` is the run scene.
std::optional<nlohmann::json> runReport(engine::Scene& scene);
// The objects of the world (not of a canvas) that the report lists among the active ones: the
// best distance's flag, "bestMarker", while it stands on the course.
std::vector<std::string> reportedWorldObjects(engine::Scene& scene);
// The runner's object when `scene` is the run scene, else null.
engine::GameObject* runnerOf(engine::Scene& scene);

}  // namespace scenes
