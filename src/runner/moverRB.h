// A walking enemy: walks at a constant horizontal speed and kills the runner on any contact,
// unless the runner is immune. Holds still, asleep, while the world is paused.
#pragma once

#include <optional>

#include "engine/scene.h"
#include "save/Stats.h"

namespace engine {
class Body2D;
}
class playerController;

class moverRB : public engine::ComponentOf<moverRB> {
public:
    float velocidad = -3;
    // What the statistics count a death by this walker as (its look).
    std::optional<save::Death> causa;

    void Awake() override;
    void Update() override;
    void OnCollisionEnter2D(engine::GameObject& other) override;

private:
    engine::Body2D* rb = nullptr;
    playerController* _playerController = nullptr;
};
