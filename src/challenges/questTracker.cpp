/*
 * Turns the runner's pass through an obstacle's trigger into challenge progress. Awake looks up
 * the scene's sceneController once, and each accepted contact then reports the two general
 * jump-over counts, followed by whatever tipoDeObstaculo adds.
 */
#include "challenges/questTracker.h"

#include "challenges/Catalogo.h"
#include "run/sceneController.h"
#include "runner/playerController.h"

void questTracker::Awake() {
    _sceneController = scene().findFirst<sceneController>();
}

void questTracker::OnTriggerEnter2D(engine::GameObject& other) {
    // Nothing is counted while the runner is immune, or when Awake found no controller.
    if (other.tag != "Player" || playerController::inmune || !_sceneController)
        return;
    _sceneController->ProgresoMision(challenges::kJumpOver3Obstacles, challenges::kAddOne);
    _sceneController->ProgresoMision(challenges::kJumpOver80Obstacles, challenges::kAddOne);
    switch (tipoDeObstaculo) {
        case 2:
            _sceneController->ProgresoMision(challenges::kJumpOver3Creepers, challenges::kAddOne);
            break;
        // One lava pit completes the single-jump challenge and also adds one to the five-times
        // challenge.
        case 4:
            _sceneController->ProgresoMision(challenges::kJumpOverALavaPit, challenges::kComplete);
            _sceneController->ProgresoMision(challenges::kJumpOverALavaPit5Times,
                                             challenges::kAddOne);
            break;
        case 5:
            _sceneController->ProgresoMision(challenges::kReachTheUnderworldPortal,
                                             challenges::kComplete);
            break;
        case 6:
            _sceneController->ProgresoMision(challenges::kJumpOver4Skeletons, challenges::kAddOne);
            break;
        default:
            break;
    }
}
