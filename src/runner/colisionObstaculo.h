// A deadly area: the runner touching it dies, unless immune.
#pragma once

#include "engine/scene.h"

class playerController;

class colisionObstaculo : public engine::ComponentOf<colisionObstaculo> {
public:
    void Awake() override;
    void OnTriggerEnter2D(engine::GameObject& other) override;

private:
    playerController* _playerController = nullptr;
};
