/*
 * Reports a "Player" entry to the run controller first, so Atascado still sees
 * playerController::stuck as it was before.
 */
#include "runner/stuck.h"

#include "run/sceneController.h"
#include "runner/playerController.h"

void stuck::OnTriggerEnter2D(engine::GameObject& other) {
    if (other.tag != "Player")
        return;
    if (auto* sc = scene().findFirst<sceneController>())
        sc->Atascado();
    if (!playerController::stuck && !playerController::inmune)
        playerController::stuck = true;
}
