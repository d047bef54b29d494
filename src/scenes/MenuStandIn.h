// A title screen with a play control, standing in for the menu scene until it is built.
#pragma once

#include "engine/scene.h"

namespace scenes {

void buildMenuStandIn(engine::Scene& scene);

}  // namespace scenes
