/*
 * Small per-object behaviours for the run: a tint that flashes with the runner's "isInmune"
 * animator flag, children circling their parent, a trigger that switches the player off, and
 * bodies that leave the simulation once the runner is far enough ahead. Each works alone;
 * LeftBehind looks up its runner once, in Awake, and stays idle without one.
 */
#include "scenes/Effects.h"

#include <cmath>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/physics2d.h"
#include "engine/render.h"
#include "runner/playerController.h"

namespace scenes {

void ImmuneLook::Awake() {
    anim = gameObject().GetComponent<engine::Animator>();
    sprite = gameObject().GetComponent<engine::SpriteRenderer>();
}

void ImmuneLook::Update() {
    if (!anim || !sprite)
        return;
    if (anim->GetBool("isInmune")) {
        double t = engine().time().time;
        // Eight flashes a second, each dim for the first 35 percent of its 0.125 seconds.
        bool dim = std::fmod(t * 8, 1.0) < 0.35;
        sprite->color = dim ? engine::Color{150, 200, 255, 150} : engine::Color{200, 235, 255, 255};
    } else {
        sprite->color = {255, 255, 255, 255};
    }
}

void Sparkles::Update() {
    const auto& kids = gameObject().children();
    double t = engine().time().time;
    for (size_t i = 0; i < kids.size(); ++i) {
        // Spreads the children evenly round the turn: with four, each is a quarter turn ahead of
        // the one before.
        double a = (t * turnsPerSecond + double(i) / kids.size()) * 2 * 3.14159265358979;
        float bob = 0.25f * static_cast<float>(std::sin(t * 3 + i));
        kids[i]->setLocalPosition({radius * static_cast<float>(std::cos(a)),
                                   0.65f + bob + 0.5f * static_cast<float>(std::sin(a)), 0});
        if (auto* r = kids[i]->GetComponent<engine::SpriteRenderer>()) {
            // k swings between 0 and 1, which keeps the alpha from 120 to 255.
            float k = 0.5f + 0.5f * static_cast<float>(std::sin(t * 9 + i * 1.7));
            r->color = {255, 255, 255, static_cast<uint8_t>(120 + 135 * k)};
        }
    }
}

void OutOfWorld::OnTriggerEnter2D(engine::GameObject& other) {
    if (other.tag == "Player")
        other.SetActive(false);
}

void LeftBehind::Awake() {
    body = gameObject().GetComponent<engine::Body2D>();
    if (auto* pc = scene().findFirst<playerController>())
        runner = &pc->gameObject();
}

// Arms the check again, so an object switched off and on can be left behind once more.
void LeftBehind::OnEnable() {
    left = false;
}

void LeftBehind::FixedUpdate() {
    if (left || !body || !runner)
        return;
    if (gameObject().position().x < runner->position().x - distance) {
        body->leaveSimulation();
        left = true;
    }
}

}  // namespace scenes
