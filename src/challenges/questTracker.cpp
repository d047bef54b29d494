/*
 * Turns the player entering this trigger into progress on the jump-over challenges: two general
 * counts for a counted entry, then whatever tipoDeObstaculo adds. Reports go through the
 * ProgressReports found in Awake, or straight to the preferences when the scene has none.
 */
#include "challenges/questTracker.h"

#include "challenges/Catalogo.h"
#include "challenges/Progress.h"
#include "challenges/ProgressReports.h"
#include "engine/engine.h"
#include "save/ProcessFlags.h"

void questTracker::Awake() {
    _sceneController = scene().findFirst<ProgressReports>();
}

// Nothing counts while save::flags.inmune is set. A lava pit, type 4, makes four reports: both
// general counts, one challenge completed outright and the five-times one advanced.
void questTracker::OnTriggerEnter2D(engine::GameObject& other) {
    if (other.tag != "Player" || save::flags.inmune)
        return;
    ProgresoMision(challenges::kJumpOver3Obstacles, challenges::kAddOne);
    ProgresoMision(challenges::kJumpOver80Obstacles, challenges::kAddOne);
    switch (tipoDeObstaculo) {
        case 2:
            ProgresoMision(challenges::kJumpOver3Creepers, challenges::kAddOne);
            break;
        case 4:
            ProgresoMision(challenges::kJumpOverALavaPit, challenges::kComplete);
            ProgresoMision(challenges::kJumpOverALavaPit5Times, challenges::kAddOne);
            break;
        case 5:
            ProgresoMision(challenges::kReachTheUnderworldPortal, challenges::kComplete);
            break;
        case 6:
            ProgresoMision(challenges::kJumpOver4Skeletons, challenges::kAddOne);
            break;
        default:
            break;
    }
}

void questTracker::ProgresoMision(int numero, int tipoProgreso) {
    if (_sceneController)
        _sceneController->ProgresoMision(numero, tipoProgreso);
    else
        challenges::ProgresoMision(engine().prefs(), numero, tipoProgreso);
}
