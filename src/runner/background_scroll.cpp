// src/runner: the runner and what acts on it or follows it: hazards, walkers, stuck areas,
// portals, scenery followers.
#include "runner/background_scroll.h"

#include <cassert>

#include "engine/engine.h"
#include "run/sceneController.h"
#include "runner/playerController.h"

void background_scroll::Awake() {
    auto* r = gameObject().GetComponent<engine::SpriteRenderer>();
    assert(r && "a scrolling background draws with a sprite renderer of its own");
    materialvar = &r->material();
}

void background_scroll::Start() {
    offset = {xVelocity / 10, yVelocity / 10};
}

void background_scroll::Update() {
    if (sceneController::pausa || playerController::stuck)
        return;
    materialvar->mainTextureOffset =
        materialvar->mainTextureOffset + offset * engine().time().deltaTime;
}
