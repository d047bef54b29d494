#include "run/FocusPause.h"

#include <cassert>

#include "engine/audio.h"
#include "engine/engine.h"
#include "run/sceneController.h"

void FocusPause::Awake() {
    assert(run && "the run scene wires FocusPause to its run");
}

void FocusPause::Update() {
    engine::Engine& e = engine();
    bool attentive = e.focused() && e.visible();
    // A controller unplugged mid-run leaves its player without a hand on the game, too.
    if ((wasAttentive_ && !attentive) || e.controllerLost())
        run->PausaSinAtencion();
    wasAttentive_ = attentive;

    bool visible = e.visible();
    if (run->musica) {
        if (wasVisible_ && !visible && run->musica->isPlaying()) {
            run->musica->Pause();
            musicHeld_ = true;
        } else if (!wasVisible_ && visible && musicHeld_) {
            // A run the hide paused keeps its music paused until the countdown ends the pause;
            // a still world the player has not left (the first run's instructions) plays on.
            if (!run->pausePanel->activeSelf())
                run->musica->UnPause();
            musicHeld_ = false;
        }
    }
    wasVisible_ = visible;
}
