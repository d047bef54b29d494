// Moves the children of its object round a circle, twinkling.
#pragma once

#include "engine/scene.h"

class Sparkles : public engine::ComponentOf<Sparkles> {
public:
    float radius = 0.9f;
    float turnsPerSecond = 0.6f;
    void Update() override;
};
