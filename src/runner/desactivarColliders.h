// Switches an obstacle's colliders off while the runner is immune, so it runs through.
#pragma once

#include "engine/scene.h"

class desactivarColliders : public engine::ComponentOf<desactivarColliders> {
public:
    bool tieneHijos = false;

    void Start() override;
    void Update() override;
    void SetAllCollidersStatus(bool esconder);

private:
    bool estadoInicial = false;
};
