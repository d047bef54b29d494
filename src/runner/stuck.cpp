/*
 * Reports the runner's entry, then sets the shared stuck flag.
 */
#include "runner/stuck.h"

#include "runner/RunReactions.h"
#include "runner/playerController.h"

void stuck::OnTriggerEnter2D(engine::GameObject& other) {
    if (other.tag != "Player")
        return;
    // Called even when immune, and before the flag below changes.
    if (auto* sc = scene().findFirst<RunReactions>())
        sc->Atascado();
    if (!playerController::stuck && !playerController::inmune)
        playerController::stuck = true;
}
