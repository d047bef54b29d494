#include "challenges/questTracker.h"

#include "run/sceneController.h"
#include "runner/playerController.h"

void questTracker::Awake() {
    _sceneController = scene().findFirst<sceneController>();
}

void questTracker::OnTriggerEnter2D(engine::GameObject& other) {
    if (other.tag != "Player" || playerController::inmune || !_sceneController)
        return;
    _sceneController->ProgresoMision(1, 1);
    _sceneController->ProgresoMision(9, 1);
    switch (tipoDeObstaculo) {
        case 2:
            _sceneController->ProgresoMision(8, 1);
            break;
        case 4:
            _sceneController->ProgresoMision(3, 2);
            _sceneController->ProgresoMision(15, 1);
            break;
        case 5:
            _sceneController->ProgresoMision(12, 2);
            break;
        case 6:
            _sceneController->ProgresoMision(13, 1);
            break;
        default:
            break;
    }
}
