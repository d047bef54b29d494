/*
 * Start records the walker's local position and later spawns restore it; with no walker found,
 * spawns change nothing.
 */
#include "course/bloque.h"

void bloque::Start() {
    if (!tieneCaminante)
        return;
    caminante = gameObject().find("Caminante");
    if (caminante)
        posicionInicial = caminante->localPosition();
}

void bloque::OnObjectSpawn() {
    if (tieneCaminante && caminante)
        caminante->setLocalPosition(posicionInicial);
}
