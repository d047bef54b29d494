/*
 * Records a fall as the cause, then switches the runner off.
 */
#include "runner/OutOfWorld.h"

#include "runner/playerController.h"

void OutOfWorld::OnTriggerEnter2D(engine::GameObject& other) {
    if (other.tag != "Player")
        return;
    if (auto* runner = other.GetComponent<playerController>())
        runner->setDeathCause(save::Death::Fall);
    // Bypasses ChocaConObstaculo, which would also report the death challenges.
    other.SetActive(false);
}
