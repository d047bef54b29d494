// Keeps the limits within `margen` of the camera's x: moved only once the camera is further away,
// as moving the world's floor in Box2D costs a frame a good part of its physics.
#pragma once

#include "engine/scene.h"

class movimientoLimites : public engine::ComponentOf<movimientoLimites> {
public:
    engine::GameObject* camara = nullptr;
    float margen = 0;  // metres

    void Awake() override;
    void Update() override;
    void remap(const engine::CloneMap& m) override { m.fix(camara); }
};
