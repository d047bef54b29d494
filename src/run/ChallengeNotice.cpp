#include "run/ChallengeNotice.h"

#include <cassert>
#include <string>

#include "challenges/Catalogo.h"
#include "engine/engine.h"
#include "engine/text.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "save/SaveKeys.h"

void ChallengeNotice::Awake() {
    assert(banda && cartel && texto && hud && "the run's interface wires the notice's parts");
    sonido_ = gameObject().GetComponent<engine::AudioSource>();
    assert(sonido_ && "the notices have a source of their own");
    cartel->gameObject().SetActive(false);
    sitio_ = sitio();
    banda->anchoredPosition = {banda->anchoredPosition.x, sitio_};
}

float ChallengeNotice::sitio() const {
    return hud->activeInHierarchy() ? bajoElHud : arriba;
}

void ChallengeNotice::Anunciar(int numero) {
    if (challenges::esMision(numero))
        cola_.push_back(numero);
}

void ChallengeNotice::Update() {
    // The band follows the display: a notice under way when the runner dies moves up, clear of
    // the offer's title.
    if (const float y = sitio(); y != sitio_) {
        sitio_ = y;
        engine().tweens().anchoredPosition(*banda, {banda->anchoredPosition.x, y}, deslizar);
    }
    if (!mostrando_ && !cola_.empty()) {
        const int numero = cola_.front();
        cola_.pop_front();
        StartRoutine(Mostrar(numero));
    }
}

engine::Routine ChallengeNotice::Mostrar(int numero) {
    mostrando_ = true;
    texto->text = std::string(challenges::mision(numero).descripcion);
    const float alto = cartel->sizeDelta.y;
    cartel->anchoredPosition = {0, -alto};
    cartel->gameObject().SetActive(true);
    engine().tweens().anchoredPosition(*cartel, {0, 0}, deslizar);
    if (sonidoReto && save::soundOn(engine().prefs()))
        sonido_->PlayOneShot(sonidoReto, 1);
    co_await engine::Wait(segundos - deslizar);
    engine().tweens().anchoredPosition(*cartel, {0, -alto}, deslizar);
    co_await engine::Wait(deslizar);
    cartel->gameObject().SetActive(false);
    mostrando_ = false;
}
