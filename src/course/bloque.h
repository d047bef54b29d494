// The root of a course block: puts the block's walking enemy back where it started each time the
// pool hands the block out again.
#pragma once

#include "course/IPooledObject.h"
#include "engine/scene.h"

class bloque : public engine::ComponentOf<bloque>, public IPooledObject {
public:
    int tamaño = 0;  // the block's length as noted in the editor
    bool tieneCaminante = false;

    void Start() override;
    void OnObjectSpawn() override;
    void remap(const engine::CloneMap& m) override { m.fix(caminante); }

private:
    engine::GameObject* caminante = nullptr;
    engine::Vec3 posicionInicial;
};
