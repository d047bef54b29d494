#include "runner/LeftBehind.h"

#include <cassert>

#include "engine/physics2d.h"
#include "runner/playerController.h"

void LeftBehind::Awake() {
    body = gameObject().GetComponent<engine::Body2D>();
    assert(body && "LeftBehind goes on a walker, beside its body");
    // A course built without a runner (block tests) has nothing to fall behind.
    if (auto* pc = scene().findFirst<playerController>())
        runner = &pc->gameObject();
}

void LeftBehind::OnEnable() {
    left = false;
}

void LeftBehind::FixedUpdate() {
    if (left || !runner)
        return;
    if (gameObject().position().x < runner->position().x - distance) {
        body->leaveSimulation();
        left = true;
    }
}
