#include "run/BestMarker.h"

#include <cassert>

#include "engine/engine.h"
#include "run/sceneController.h"
#include "save/SaveKeys.h"

void BestMarker::Awake() {
    assert(run && aviso && "the run scene wires the run controller and the notice");
    sonido_ = gameObject().GetComponent<engine::AudioSource>();
    assert(sonido_ && "the flag has a source of its own");
    aviso->SetActive(false);
}

void BestMarker::Start() {
    metros_ = save::read(engine().prefs(), save::HighScore);
    if (metros_ <= 0) {
        metros_ = 0;
        gameObject().SetActive(false);
        return;
    }
    // The score is the world's x plus what the origin has moved back; the flag moves with the
    // world from here on.
    const double x = static_cast<double>(metros_) - static_cast<double>(run->originMetres);
    gameObject().setPosition({static_cast<float>(x), alturaSuelo, 0});
}

void BestMarker::Update() {
    // The score as the end screen will judge it: a new best is more than the old one.
    if (superado_ || sceneController::pausa || !run->jugador->activeSelf() ||
        run->puntos <= metros_)
        return;
    superado_ = true;
    aviso->SetActive(true);
    if (sonidoMejor && save::soundOn(engine().prefs()))
        sonido_->PlayOneShot(sonidoMejor, 1);
    StartRoutine(OcultarAviso());
}

engine::Routine BestMarker::OcultarAviso() {
    co_await engine::Wait(segundosAviso);
    aviso->SetActive(false);
}
