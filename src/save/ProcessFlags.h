// The process-wide flags: the few values the game's two scenes share besides the saved state, kept
// across scene loads for the life of the process. They live here, in one struct, so that putting
// them back as a new process has them is one assignment (`save::flags = {}`) and keeping them
// aside while another game plays in the process is one copy. The classes that own them keep the
// design's names as references into this struct (`sceneController::pausa` is `flags.pausa`).
#pragma once

#include <vector>

#include "save/SaveKeys.h"

class ObjectPooler;

namespace save {

struct ProcessFlags {
    // The run controller's: the world is frozen; seconds left on the continue offer; the runner
    // is inside the underworld.
    bool pausa = false;
    float timeLeft = 10;
    bool inNether = false;
    // The runner's: it is immune; it is stuck.
    bool inmune = false;
    bool stuck = false;
    // The ads controller's: the run's second chances are used up.
    bool limite = false;
    // The challenge slots': the number of challenges; every challenge has been drawn at least
    // once.
    int cantidadMisiones = challengeCount;
    bool lleno = false;
    // The menu's: the challenge numbers in use during this visit of the menu.
    std::vector<int> list;
    // The pooler of the run scene loaded last.
    ObjectPooler* instance = nullptr;
};

// Constant-initialised, so the owners' references into it are bound before any code runs.
inline constinit ProcessFlags flags{};

}  // namespace save
