// A portal into (entrada true) or out of the underworld.
#pragma once

#include "engine/scene.h"

class transicionNether : public engine::ComponentOf<transicionNether> {
public:
    bool entrada = true;
    void OnTriggerEnter2D(engine::GameObject& other) override;
};
