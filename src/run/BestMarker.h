// The best distance on the course: a flag stands where the player's best run ended and comes into
// view as the runner nears it; the first time a run goes past it, "NEW BEST!" shows for a moment
// with a short sound. No flag before a first best.
#pragma once

#include "engine/audio.h"
#include "engine/routine.h"
#include "engine/scene.h"

class sceneController;

class BestMarker : public engine::ComponentOf<BestMarker> {
public:
    const sceneController* run = nullptr;  // the run's distance and the world's origin
    engine::GameObject* aviso = nullptr;   // "NEW BEST!", off until the best is passed
    engine::ClipPtr sonidoMejor;
    float segundosAviso = 2;
    float alturaSuelo = -2;  // world y of the course's ground, where the flag stands

    void Awake() override;
    void Start() override;
    void Update() override;

    // The distance the flag stands at, in the score's metres (what the store holds as the best
    // when the run started); 0 when there is no best and no flag.
    int metros() const { return metros_; }
    // Whether this run has gone past it.
    bool superado() const { return superado_; }

private:
    engine::Routine OcultarAviso();

    int metros_ = 0;
    bool superado_ = false;
    engine::AudioSource* sonido_ = nullptr;
};
