// Carries the shielded runner over pits. A second chance bought with a video must not be lost
// while its shield shows, and a shielded runner cannot jump a pit (a tap drops the shield): so
// while the runner is immune a floor goes along under it at the ground's height. When the shield
// ends the floor goes, and a pit takes the runner as it takes anyone (a web holds it, lava burns).
#pragma once

#include "engine/scene.h"

class ShieldFloor : public engine::ComponentOf<ShieldFloor> {
public:
    engine::GameObject* jugador = nullptr;  // the runner
    // A solid box, off while the runner is not immune; its top is kept at `groundTop`.
    engine::GameObject* suelo = nullptr;
    float groundTop = -2;
    float thickness = 1;

    void Awake() override;
    void FixedUpdate() override;
};
