// src/ads: the run scene's ads controller over the engine's ad SDK interface.
#include "ads/anuncios.h"

#include <cassert>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/text.h"
#include "engine/ui.h"
#include "save/SaveKeys.h"

#ifndef UNDERRUN_AD_GAME_ID
#define UNDERRUN_AD_GAME_ID "3712935"
#endif

anuncios::anuncios() : gameId(UNDERRUN_AD_GAME_ID) {}

anuncios::anuncios(const anuncios& o)
    : ComponentOf<anuncios>(o),
      gameId(o.gameId),
      testMode(o.testMode),
      bannerID(o.bannerID),
      maxAnuncios(o.maxAnuncios),
      textoRestantes(o.textoRestantes),
      boton(o.boton),
      _sceneController(o._sceneController) {}

void anuncios::Awake() {
    assert(textoRestantes && boton && "the run scene's builder wires the offer's count and button");
}

void anuncios::Start() {
    engine::AdSdk& sdk = engine().ads();
    sdk.initialize(gameId, testMode);
    sdk.addListener(this);
    listening_ = true;
    if (save::read(engine().prefs(), save::VecesPerdido) > 5 && engine().random().value() > 0.2f)
        ShowBanner();
    numeroAnuncios = 0;
    limite = false;
}

void anuncios::OnDestroy() {
    // A controller that is gone must never hear another callback.
    if (listening_)
        engine().ads().removeListener(this);
    listening_ = false;
}

void anuncios::Update() {
    if (numeroAnuncios >= maxAnuncios && !limite)
        limite = true;
    textoRestantes->text =
        std::to_string(maxAnuncios - numeroAnuncios) + "/" + std::to_string(maxAnuncios);
}

void anuncios::ShowBanner() {
    StartRoutine(ShowBannerWhenReady());
}

engine::Routine anuncios::ShowBannerWhenReady() {
    for (;;) {
        if (engine().ads().isReady(bannerID)) {
            engine().ads().showBanner(bannerID);
            co_return;
        }
        co_await engine::Wait(0.5);
    }
}

void anuncios::HideBanner() {
    if (engine().ads().isBannerLoaded())
        engine().ads().hideBanner();
}

void anuncios::ShowAd(const std::string& placement) {
    myPlacementId = placement;
    resultOwed_ = true;
    // Readiness is judged before the show routine runs: once it has started the video, the
    // service reports the placement busy, which is not a request that could not be served.
    const bool readyNow = engine().ads().isReady();
    // A request for a placement that is already waiting to be shown adds nothing: however many
    // taps come before the ad is ready, one video is shown and one second chance granted.
    if (waitingFor_ != placement)
        StartRoutine(ShowWhenReady());
    if (myPlacementId == "vidaExtra" && !readyNow)
        if (_sceneController)
            _sceneController->ErrorMessage(4);
}

engine::Routine anuncios::ShowWhenReady() {
    waitingFor_ = myPlacementId;
    for (;;) {
        if (engine().ads().isReady()) {
            waitingFor_.clear();
            engine().ads().show(myPlacementId);
            co_return;
        }
        co_await engine::NextFrame();
    }
}

void anuncios::OnAdReady(const std::string& placementId) {
    if (placementId != myPlacementId)
        return;
    if (!(save::flags.timeLeft > 0) || limite)
        return;
    save::flags.timeLeft = 10;
    if (save::soundOn(engine().prefs()))
        if (auto* src = boton->gameObject().GetComponent<engine::AudioSource>())
            src->Play();
}

void anuncios::OnAdError(const std::string&) {
    engine::log::info("Ads Error");
    if (_sceneController)
        _sceneController->ErrorMessage(1);
}

void anuncios::OnAdStart(const std::string&) {}

void anuncios::OnAdFinish(const std::string&, engine::ShowResult result) {
    RunCallbacks* sc = _sceneController;
    auto betweenRunsDone = [&] {
        engine().prefs().setInt(save::VecesPerdido.name, 0);
        engine().loadScene(engine().activeSceneName());
    };
    const bool owed = resultOwed_;
    resultOwed_ = false;
    switch (result) {
        case engine::ShowResult::Failed:
            engine::log::warn("The ad did not finish due to an error.");
            if (sc)
                sc->ErrorMessage(3);
            break;
        case engine::ShowResult::Skipped:
            if (myPlacementId == "intromision") {
                if (owed)
                    betweenRunsDone();
            } else if (sc) {
                sc->ErrorMessage(2);
            }
            break;
        case engine::ShowResult::Finished:
            if (!owed)
                break;
            if (myPlacementId == "vidaExtra") {
                ++numeroAnuncios;
                if (sc)
                    sc->Continuar();
            } else if (myPlacementId == "intromision") {
                betweenRunsDone();
            }
            break;
    }
}
