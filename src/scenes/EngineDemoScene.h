// A small scene of engine parts (world shapes, a body, a camera, a button, a label, a radial
// image), opened while the game's own scenes are being built. Not a game scene.
#pragma once

#include "engine/scene.h"

namespace scenes {

void buildEngineDemoScene(engine::Scene& scene);

}  // namespace scenes
