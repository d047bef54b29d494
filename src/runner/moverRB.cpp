#include "runner/moverRB.h"

#include <cassert>

#include "engine/physics2d.h"
#include "run/sceneController.h"
#include "runner/playerController.h"

void moverRB::Awake() {
    _playerController = scene().findFirst<playerController>();
    rb = gameObject().GetComponent<engine::Body2D>();
    assert(rb && "a walker moves by a body of its own");
}

void moverRB::Update() {
    if (sceneController::pausa) {
        rb->Sleep();
        return;
    }
    rb->setVelocity({velocidad, rb->velocity().y});
}

void moverRB::OnCollisionEnter2D(engine::GameObject& other) {
    if (!playerController::inmune && other.tag == "Player" && _playerController)
        _playerController->ChocaConObstaculo();
}
