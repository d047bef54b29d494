#include "run/FocusPause.h"

#include <cassert>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "run/sceneController.h"

void FocusPause::Awake() {
    assert(run && "the run scene wires FocusPause to its run");
}

void FocusPause::Update() {
    engine::Engine& e = engine();
    bool attentive = e.focused() && e.visible();
    // Only a run that is actually running pauses: the pause button's own condition.
    if (wasAttentive_ && !attentive && !sceneController::pausa && run->botonDePausa &&
        run->botonDePausa->interactable && run->botonDePausa->gameObject().activeInHierarchy())
        run->Pausa();
    wasAttentive_ = attentive;

    bool visible = e.visible();
    if (run->musica) {
        if (wasVisible_ && !visible && run->musica->isPlaying()) {
            run->musica->Pause();
            musicHeld_ = true;
        } else if (!wasVisible_ && visible && musicHeld_) {
            // A run paused meanwhile keeps its music paused until the countdown ends it.
            if (!sceneController::pausa)
                run->musica->UnPause();
            musicHeld_ = false;
        }
    }
    wasVisible_ = visible;
}
