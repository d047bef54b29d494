/*
 * Makes the obstacle's colliders follow playerController::inmune, touching them only when that
 * flag changes. estadoInicial holds the state last applied, true for switched off, and Update
 * compares the flag with it.
 */
#include "runner/desactivarColliders.h"

#include "engine/physics2d.h"
#include "runner/playerController.h"

// An obstacle that starts during an immunity goes off here, without waiting for its first Update.
void desactivarColliders::Start() {
    if (playerController::inmune) {
        SetAllCollidersStatus(true);
        estadoInicial = true;
    } else {
        estadoInicial = false;
    }
}

void desactivarColliders::Update() {
    if (playerController::inmune && !estadoInicial) {
        SetAllCollidersStatus(true);
        estadoInicial = true;
    } else if (!playerController::inmune && estadoInicial) {
        SetAllCollidersStatus(false);
        estadoInicial = false;
    }
}

// With tieneHijos the search takes in the child objects too. Switching back on enables every
// collider found, whoever disabled it.
void desactivarColliders::SetAllCollidersStatus(bool esconder) {
    std::vector<engine::Collider2D*> colliders;
    if (tieneHijos) {
        colliders = gameObject().GetComponentsInChildren<engine::Collider2D>();
    } else {
        for (auto& c : gameObject().components())
            if (auto* col = dynamic_cast<engine::Collider2D*>(c.get()))
                colliders.push_back(col);
    }
    for (engine::Collider2D* c : colliders) {
        if (esconder && c->enabled()) {
            c->setEnabled(false);
        } else if (!esconder && !c->enabled()) {
            c->setEnabled(true);
        }
    }
}
