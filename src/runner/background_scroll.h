// Scrolls the texture of a background's own material at a constant rate.
#pragma once

#include "engine/render.h"
#include "engine/scene.h"

class background_scroll : public engine::ComponentOf<background_scroll> {
public:
    float xVelocity = 0;  // tenths of a texture width per second
    float yVelocity = 0;
    // Texture widths the offset may grow to before the whole ones are dropped.
    static constexpr float kWrapAt = 8;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Material* materialvar = nullptr;
    engine::Vec2 offset;
};
