// Flickers the runner's sprite while its animator says it is immune.
#pragma once

#include "engine/scene.h"

namespace engine {
class Animator;
class SpriteRenderer;
}  // namespace engine

class ImmuneLook : public engine::ComponentOf<ImmuneLook> {
public:
    void Awake() override;
    void Update() override;

private:
    engine::Animator* anim = nullptr;  // both on the same object, found when it wakes
    engine::SpriteRenderer* sprite = nullptr;
};
