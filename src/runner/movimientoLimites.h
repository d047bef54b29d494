// Keeps the limits at the camera's x.
#pragma once

#include "engine/scene.h"

class movimientoLimites : public engine::ComponentOf<movimientoLimites> {
public:
    engine::GameObject* camara = nullptr;

    void Awake() override;
    void Update() override;
    void remap(const engine::CloneMap& m) override { m.fix(camara); }
};
