/*
 * Tints the runner's sprite each frame from the animator's isInmune flag, and puts plain white
 * back on frames when the flag is off.
 */
#include "runner/ImmuneLook.h"

#include <cassert>
#include <cmath>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/render.h"

void ImmuneLook::Awake() {
    anim = gameObject().GetComponent<engine::Animator>();
    sprite = gameObject().GetComponent<engine::SpriteRenderer>();
    assert(anim && sprite && "ImmuneLook goes on the runner, beside its animator and sprite");
}

void ImmuneLook::Update() {
    if (anim->GetBool("isInmune")) {
        double t = engine().time().time;
        // Eight flickers a second, each dim for its first 35%: at 1.28 s, 10.24 leaves 0.24, dim;
        // at 1.30 s, 10.4 leaves 0.4, bright.
        bool dim = std::fmod(t * 8, 1.0) < 0.35;
        sprite->color = dim ? engine::Color{150, 200, 255, 150} : engine::Color{200, 235, 255, 255};
    } else {
        sprite->color = {255, 255, 255, 255};
    }
}
