// A deadly area: the runner touching it dies, unless immune.
#pragma once

#include <optional>

#include "engine/scene.h"
#include "save/Stats.h"

class playerController;

class colisionObstaculo : public engine::ComponentOf<colisionObstaculo> {
public:
    // What the statistics count a death here as (the area's look); none counts in no kind.
    std::optional<save::Death> causa;

    void Awake() override;
    void OnTriggerEnter2D(engine::GameObject& other) override;

private:
    playerController* _playerController = nullptr;
};
