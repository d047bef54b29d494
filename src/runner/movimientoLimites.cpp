/*
 * Tracks the camera along x only: once the gap exceeds margen it jumps straight to the camera's x.
 */
#include "runner/movimientoLimites.h"

#include <cassert>
#include <cmath>

void movimientoLimites::Awake() {
    assert(camara && "the scene builder wires the camera to follow");
}

void movimientoLimites::Update() {
    engine::Vec3 p = gameObject().position();
    const float x = camara->position().x;
    if (std::fabs(x - p.x) > margen)
        gameObject().setPosition({x, p.y, p.z});
}
