// Small look-only components of the run scene: the runner's immune flicker and the sparkles that
// circle it while it is immune.
#pragma once

#include "engine/scene.h"
#include "engine/types.h"

namespace engine {
class Animator;
class Body2D;
class SpriteRenderer;
}  // namespace engine

namespace scenes {

// Flickers the runner's sprite while its animator says it is immune.
class ImmuneLook : public engine::ComponentOf<ImmuneLook> {
public:
    void Awake() override;
    void Update() override;

private:
    engine::Animator* anim = nullptr;  // both on the same object, found when it wakes
    engine::SpriteRenderer* sprite = nullptr;
};

// Moves the children of its object round a circle, twinkling.
class Sparkles : public engine::ComponentOf<Sparkles> {
public:
    float radius = 0.9f;
    float turnsPerSecond = 0.6f;
    void Update() override;
};

// The floor under the world: a runner that falls off the course is gone, immune or not, so a run
// can never hang with the runner falling for ever.
class OutOfWorld : public engine::ComponentOf<OutOfWorld> {
public:
    void OnTriggerEnter2D(engine::GameObject& other) override;
};

// A walker left this far behind the runner can never be seen or reached again (the course and
// the camera only go forward): its body leaves the simulation until its block is handed out
// again, so the copies a long run has used up cost nothing per step.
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

}  // namespace scenes
