#include "runner/movimientoFondo.h"

#include <cassert>

#include "runner/playerController.h"
#include "save/ProcessFlags.h"

void movimientoFondo::Awake() {
    assert(jugador && overWorld && nether && "the scene builder wires the runner and both arts");
    posicionInicial = gameObject().localPosition();
}

void movimientoFondo::Update() {
    if (!playerController::stuck) {
        // Scenery only: it keeps with the runner as drawn, so the two never drift apart on
        // screen.
        engine::Vec3 p = gameObject().position();
        gameObject().setPosition({jugador->drawnPosition().x + posicionInicial.x, p.y, p.z});
    }
    if (save::flags.inNether && !nether->activeSelf()) {
        nether->SetActive(true);
        overWorld->SetActive(false);
    } else if (!save::flags.inNether && nether->activeSelf()) {
        nether->SetActive(false);
        overWorld->SetActive(true);
    }
}
