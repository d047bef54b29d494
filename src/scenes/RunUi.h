// The panels and labels of a run, wired into the run and ads controllers.
#pragma once

#include "engine/scene.h"

class sceneController;
class anuncios;
class playerController;

namespace scenes {

void buildRunUi(engine::Scene& scene, sceneController& run, anuncios& ads,
                playerController& runner);

}  // namespace scenes
