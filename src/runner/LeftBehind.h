// A walker left this far behind the runner can never be seen or reached again (the course and
// the camera only go forward): its body leaves the simulation until its block is handed out
// again, so the copies a long run has used up cost nothing per step.
#pragma once

#include "engine/scene.h"

namespace engine {
class Body2D;
}  // namespace engine

class LeftBehind : public engine::ComponentOf<LeftBehind> {
public:
    float distance = 30;  // metres behind the runner
    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;

private:
    engine::Body2D* body = nullptr;
    engine::GameObject* runner = nullptr;
    bool left = false;
};
