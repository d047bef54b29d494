// An area where the runner gets stuck: tells the run controller, and marks the runner stuck
// unless it is immune or stuck already.
#pragma once

#include "engine/scene.h"

class stuck : public engine::ComponentOf<stuck> {
public:
    void OnTriggerEnter2D(engine::GameObject& other) override;
};
