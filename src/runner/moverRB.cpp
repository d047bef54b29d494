#include "runner/moverRB.h"

#include <cassert>
#include <cmath>

#include "engine/physics2d.h"
#include "runner/playerController.h"
#include "save/ProcessFlags.h"

void moverRB::Awake() {
    _playerController = scene().findFirst<playerController>();
    rb = gameObject().GetComponent<engine::Body2D>();
    assert(rb && "a walker moves by a body of its own");
}

void moverRB::Update() {
    if (save::flags.pausa) {
        rb->Sleep();
        return;
    }
    // Box2D's sleep tolerance: a body going faster is kept awake by its own speed, so setting the
    // speed it already has changes nothing. Most frames it has: five frames in six hold no step
    // or one with no friction on the walker.
    constexpr float kKeepsItselfAwake = 0.01f;
    const engine::Vec2 v = rb->velocity();
    if (v.x == velocidad && std::fabs(velocidad) > kKeepsItselfAwake && rb->isAwake())
        return;
    rb->setVelocity({velocidad, v.y});
}

void moverRB::OnCollisionEnter2D(engine::GameObject& other) {
    if (!playerController::inmune && other.tag == "Player" && _playerController) {
        if (causa)
            _playerController->setDeathCause(*causa);
        _playerController->ChocaConObstaculo();
    }
}
