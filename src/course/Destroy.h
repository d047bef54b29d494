// Removes its object, with everything below it, a second after it starts.
#pragma once

#include "engine/scene.h"

class Destroy : public engine::ComponentOf<Destroy> {
public:
    void Start() override { scene().destroy(gameObject(), 1.0f); }
};
