// src/runner: the runner and what acts on it or follows it: hazards, walkers, stuck areas,
// portals, scenery followers.
#include "runner/background_scroll.h"

#include <cassert>
#include <cmath>

#include "engine/engine.h"
#include "runner/playerController.h"
#include "save/ProcessFlags.h"

void background_scroll::Awake() {
    auto* r = gameObject().GetComponent<engine::SpriteRenderer>();
    assert(r && "a scrolling background draws with a sprite renderer of its own");
    materialvar = &r->material();
}

void background_scroll::Start() {
    offset = {xVelocity / 10, yVelocity / 10};
}

void background_scroll::Update() {
    if (save::flags.pausa || playerController::stuck)
        return;
    // The texture wraps, so whole widths dropped from the offset change nothing drawn, and they
    // keep a frame's step as fine as in a run's first minutes: hours into a run, an offset grown
    // past a few hundred widths rounds the near layer's 0.0005 a frame by some per cent, and one
    // past 8192 loses it.
    engine::Vec2 o = materialvar->mainTextureOffset;
    for (float* k : {&o.x, &o.y})
        if (std::fabs(*k) >= kWrapAt)
            *k -= std::floor(*k);
    materialvar->mainTextureOffset = o + offset * engine().time().deltaTime;
}
