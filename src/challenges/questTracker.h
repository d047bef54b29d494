// A challenge trigger over an obstacle: the runner passing through it (by jumping over the
// obstacle) counts towards the jump-over challenges.
#pragma once

#include "engine/scene.h"

class ProgressReports;

class questTracker : public engine::ComponentOf<questTracker> {
public:
    // 2 creeper, 4 lava pit, 5 underworld portal, 6 underworld skeleton, anything else plain.
    int tipoDeObstaculo = 3;

    void Awake() override;
    void OnTriggerEnter2D(engine::GameObject& other) override;

private:
    void ProgresoMision(int numero, int tipoProgreso);

    // The run controller, looked up when the trigger is created; null in a scene without one.
    ProgressReports* _sceneController = nullptr;
};
