/*
 * Switches off a "Player" object on entry; sceneController::Update takes an inactive runner for a
 * death.
 */
#include "runner/OutOfWorld.h"

void OutOfWorld::OnTriggerEnter2D(engine::GameObject& other) {
    if (other.tag == "Player")
        other.SetActive(false);
}
