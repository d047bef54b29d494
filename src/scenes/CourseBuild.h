// Turns a block map into a block template: ground, hazards, walkers, portals, stuck areas and
// challenge triggers with their components, colliders and pictures.
#pragma once

#include "content/BlockMaps.h"
#include "engine/scene.h"

namespace scenes {

engine::GameObject& buildBlockTemplate(engine::Scene& scene, const content::BlockMap& map);

}  // namespace scenes
