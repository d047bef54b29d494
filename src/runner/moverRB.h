// A walking enemy: walks at a constant horizontal speed and kills the runner on any contact,
// unless the runner is immune. Holds still, asleep, while the world is paused.
#pragma once

#include "engine/scene.h"

namespace engine {
class Body2D;
}
class playerController;

class moverRB : public engine::ComponentOf<moverRB> {
public:
    float velocidad = -3;

    void Awake() override;
    void Update() override;
    void OnCollisionEnter2D(engine::GameObject& other) override;

private:
    engine::Body2D* rb = nullptr;
    playerController* _playerController = nullptr;
};
