// Keeps a background level with the runner along x and swaps its surface art for the
// underworld's while the runner is in the underworld.
#pragma once

#include "engine/scene.h"

class movimientoFondo : public engine::ComponentOf<movimientoFondo> {
public:
    engine::GameObject* jugador = nullptr;
    engine::GameObject* overWorld = nullptr;
    engine::GameObject* nether = nullptr;

    void Awake() override;
    void Update() override;
    void remap(const engine::CloneMap& m) override {
        m.fix(jugador);
        m.fix(overWorld);
        m.fix(nether);
    }

private:
    engine::Vec3 posicionInicial;
};
