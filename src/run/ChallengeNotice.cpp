/*
 * Shows the notices of completed challenges one at a time, from a queue that Anunciar fills and
 * Update empties. Update starts Mostrar only when no notice is under way and the pause panel is
 * shut; Mostrar then runs the slide in, the wait and the slide out. The two share turno_: Update
 * raises it when a pause cuts a notice short, and the routine still waiting sees the change and
 * ends.
 */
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
    assert(banda && cartel && texto && hud && pausa &&
           "the run's interface wires the notice's parts, the display and the pause panel");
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
        cola_.push_back({numero, false});
}

void ChallengeNotice::Update() {
    if (pausa->activeInHierarchy()) {
        if (mostrando_) {
            cola_.push_front({actual_.numero, true});
            // The cut notice's routine still wakes from its wait; without the new turn it would go
            // on to hide the plate while a later notice is using it.
            ++turno_;
            mostrando_ = false;
            cartel->gameObject().SetActive(false);
        }
        return;
    }
    // The band follows the display: a notice under way when the runner dies moves up, clear of
    // the offer's title.
    if (const float y = sitio(); y != sitio_) {
        sitio_ = y;
        engine().tweens().anchoredPosition(*banda, {banda->anchoredPosition.x, y}, deslizar);
    }
    if (!mostrando_ && !cola_.empty()) {
        const Aviso next = cola_.front();
        cola_.pop_front();
        StartRoutine(Mostrar(next));
    }
}

engine::Routine ChallengeNotice::Mostrar(Aviso aviso) {
    mostrando_ = true;
    actual_ = aviso;
    const int turno = turno_;
    texto->text = std::string(challenges::mision(aviso.numero).descripcion);
    const float alto = cartel->sizeDelta.y;
    cartel->anchoredPosition = {0, -alto};
    cartel->gameObject().SetActive(true);
    engine().tweens().anchoredPosition(*cartel, {0, 0}, deslizar);
    if (!aviso.oido && sonidoReto && save::soundOn(engine().prefs()))
        sonido_->PlayOneShot(sonidoReto, 1);
    // This wait includes the slide in: with 2 s a notice and 0.25 s a slide it lasts 1.75 s, and
    // the slide out ends at 2 s.
    co_await engine::Wait(segundos - deslizar);
    if (turno != turno_)
        co_return;
    engine().tweens().anchoredPosition(*cartel, {0, -alto}, deslizar);
    co_await engine::Wait(deslizar);
    if (turno != turno_)
        co_return;
    cartel->gameObject().SetActive(false);
    mostrando_ = false;
}
