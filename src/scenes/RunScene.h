// Builds the run scene "Run": the runner, the cameras, the backgrounds, the course pools, the
// run and ads controllers and every panel of a run.
#pragma once

#include <string>
#include <vector>

#include "content/BlockMaps.h"
#include "engine/scene.h"
#include "scenes/scenes.h"

namespace scenes {

struct RunSceneOptions {
    AddPlayer bot;  // added after everything else when set
    // The course, loaded once at start-up from the block maps.
    const std::vector<content::BlockMap>* blocks = nullptr;
};

void buildRunScene(engine::Scene& scene, const RunSceneOptions& options);

}  // namespace scenes
