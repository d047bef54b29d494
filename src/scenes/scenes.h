// Builds the game's scenes and registers them with the engine by name.
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

class ObjectPooler;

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
// The process-wide flags as they stand, to put back after another game has played in the same
// process (a replay watched from the end screen).
struct ProcessFlags {
    bool pausa, inNether, inmune, stuck, limite, lleno;
    float timeLeft;
    int cantidadMisiones;
    std::vector<int> menuList;
    ObjectPooler* pooler;
};
ProcessFlags saveProcessFlags();
void restoreProcessFlags(const ProcessFlags& flags);

// What the saved state says of the runs: how many have ended (counted since the menu was last
// shown; one more at each end screen) and the best distance.
struct RunTally {
    int ended = 0;
    int best = 0;
};
RunTally runTally(const engine::Prefs& prefs);

// The run's state for the report when `scene` is the run scene.
std::optional<nlohmann::json> runReport(engine::Scene& scene);
// The runner's object when `scene` is the run scene, else null.
engine::GameObject* runnerOf(engine::Scene& scene);

}  // namespace scenes
