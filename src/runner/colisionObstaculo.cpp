/*
 * Turns the runner's entry into a death through the controller found on waking.
 */
#include "runner/colisionObstaculo.h"

#include "runner/playerController.h"

void colisionObstaculo::Awake() {
    _playerController = scene().findFirst<playerController>();
}

void colisionObstaculo::OnTriggerEnter2D(engine::GameObject& other) {
    if (!playerController::inmune && other.tag == "Player" && _playerController) {
        // Set first, because ChocaConObstaculo switches the runner off at once.
        if (causa)
            _playerController->setDeathCause(*causa);
        _playerController->ChocaConObstaculo();
    }
}
