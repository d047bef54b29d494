/*
 * On a "Player" entry, calls TransicionNether while inNether still holds its old value, then sets
 * it.
 */
#include "runner/transicionNether.h"

#include "run/sceneController.h"

void transicionNether::OnTriggerEnter2D(engine::GameObject& other) {
    if (other.tag != "Player")
        return;
    if (auto* sc = scene().findFirst<sceneController>())
        sc->TransicionNether();
    sceneController::inNether = entrada;
}
