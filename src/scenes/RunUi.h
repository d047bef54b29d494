// The panels and labels of a run, wired into the run and ads controllers.
#pragma once

#include "engine/scene.h"

class sceneController;
class anuncios;
class playerController;
class ChallengeNotice;
class PauseSwitches;

namespace scenes {

// What the rest of the run scene hooks onto.
struct RunUi {
    ChallengeNotice* avisos;
    engine::GameObject* newBest;  // "NEW BEST!", shown by the best's flag
    PauseSwitches* switches;      // told every source of the run's effects once they are built
};

RunUi buildRunUi(engine::Scene& scene, sceneController& run, anuncios& ads,
                 playerController& runner);

}  // namespace scenes
