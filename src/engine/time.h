// Frame timing: the frame's scaled step and the game clock.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    // The frame's scaled step; inside FixedUpdate, the fixed physics step.
    float deltaTime = 0;
    // Seconds of game time since the game started. Stands still while an ad covers the screen.
    double time = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    uint64_t frameCount = 0;
    // Real seconds the last frame took (capped), before scaling.
    float unscaledDeltaTime = 0;
};

}  // namespace engine
