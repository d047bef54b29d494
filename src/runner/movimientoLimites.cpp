#include "runner/movimientoLimites.h"

void movimientoLimites::Update() {
    if (!camara)
        return;
    engine::Vec3 p = gameObject().position();
    gameObject().setPosition({camara->position().x, p.y, p.z});
}
