// src/runner: the runner and what acts on it or follows it: hazards, walkers, stuck areas,
// portals, scenery followers.
#include "runner/background_scroll.h"

#include "engine/engine.h"
#include "run/sceneController.h"
#include "runner/playerController.h"

void background_scroll::Awake() {
    if (auto* r = gameObject().GetComponent<engine::SpriteRenderer>())
        materialvar = &r->material();
}

void background_scroll::Start() {
    offset = {xVelocity / 10, yVelocity / 10};
}

void background_scroll::Update() {
    if (sceneController::pausa || playerController::stuck || !materialvar)
        return;
    materialvar->mainTextureOffset =
        materialvar->mainTextureOffset + offset * engine().time().deltaTime;
}
