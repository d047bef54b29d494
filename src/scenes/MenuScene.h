// Builds the menu scene "Menu": the main screen with play, high score, sound and music switches,
// and the skins, challenges and information panels that slide over it.
#pragma once

#include "engine/scene.h"

namespace scenes {

void buildMenuScene(engine::Scene& scene);

}  // namespace scenes
