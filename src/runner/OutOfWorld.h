// The floor under the world: a runner that falls off the course is gone, immune or not, so a run
// can never hang with the runner falling for ever.
#pragma once

#include "engine/scene.h"

class OutOfWorld : public engine::ComponentOf<OutOfWorld> {
public:
    void OnTriggerEnter2D(engine::GameObject& other) override;
};
