#include "runner/ShieldFloor.h"

#include <cassert>

#include "runner/playerController.h"

void ShieldFloor::Awake() {
    assert(jugador && suelo && "the run scene's builder wires the runner and the floor");
}

void ShieldFloor::FixedUpdate() {
    // Before the physics step, so the floor is under the runner wherever this step takes it.
    const bool on = playerController::inmune && jugador->activeSelf();
    suelo->SetActive(on);
    if (on)
        suelo->setPosition({jugador->position().x, groundTop - thickness / 2, 0});
}
