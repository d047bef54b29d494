#include "runner/movimientoLimites.h"

#include <cassert>

void movimientoLimites::Awake() {
    assert(camara && "the scene builder wires the camera to follow");
}

void movimientoLimites::Update() {
    engine::Vec3 p = gameObject().position();
    gameObject().setPosition({camara->position().x, p.y, p.z});
}
