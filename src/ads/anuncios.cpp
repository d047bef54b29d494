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
    // The random value is drawn only once the stored count is above 5, because the condition stops
    // at its first false half.
    if (save::read(engine().prefs(), save::VecesPerdido) > 5 && engine().random().value() > 0.2f)
        ShowBanner();
    numeroAnuncios = 0;
    // Being static, the flag outlives the scene, so a limit reached in the run before has to be
    // cleared here together with the count.
    limite = false;
}

void anuncios::OnDestroy() {
    // A controller that is gone must never hear another callback.
    if (listening_)
        engine().ads().removeListener(this);
    listening_ = false;
}

// With maxAnuncios at 2 the label reads "2/2", then "1/2" after one granted video and "0/2" after
// the second, which is also when limite turns true. Nothing here turns it back; Start does.
void anuncios::Update() {
    if (numeroAnuncios >= maxAnuncios && !limite)
        limite = true;
    textoRestantes->text =
        std::to_string(maxAnuncios - numeroAnuncios) + "/" + std::to_string(maxAnuncios);
}

void anuncios::ShowBanner() {
    StartRoutine(ShowBannerWhenReady());
}

// Asks every half second until the banner is ready, shows it once and ends.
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
    // Readiness is judged before the show routine runs: once it has started the video, the
    // service reports the placement busy, which is not a request that could not be served.
    const bool readyNow = engine().ads().isReady();
    myPlacementId = placement;
    // The video between runs is never waited for: without one to show now (offline, none to
    // give), the next run starts at once.
    if (placement == kEntreCarreras && !readyNow) {
        nextRun();
        return;
    }
    resultOwed_ = true;
    // A request for a placement that is already waiting to be shown adds nothing: however many
    // taps come before the ad is ready, one video is shown and one second chance granted.
    if (waitingFor_ != placement)
        StartRoutine(ShowWhenReady());
    if (myPlacementId == kVidaExtra && !readyNow)
        if (_sceneController)
            _sceneController->ErrorMessage(4);
}

void anuncios::cancelRequest() {
    waitingFor_.clear();
    resultOwed_ = false;
}

void anuncios::nextRun() {
    engine().loadScene(engine().activeSceneName());
}

engine::Routine anuncios::ShowWhenReady() {
    const std::string placement = myPlacementId;
    waitingFor_ = placement;
    for (;;) {
        // A request that was called off (cancelRequest) shows nothing when its video comes.
        if (waitingFor_ != placement)
            co_return;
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
    // A video between runs that cannot load holds nothing up: the next run starts.
    if (resultOwed_ && myPlacementId == kEntreCarreras) {
        cancelRequest();
        nextRun();
        return;
    }
    if (_sceneController)
        _sceneController->ErrorMessage(1);
}

void anuncios::OnAdStart(const std::string&) {}

void anuncios::OnAdFinish(const std::string&, engine::ShowResult result) {
    RunCallbacks* sc = _sceneController;
    auto betweenRunsDone = [&] {
        engine().prefs().setInt(save::VecesPerdido.name, 0);
        nextRun();
    };
    const bool owed = resultOwed_;
    resultOwed_ = false;
    switch (result) {
        case engine::ShowResult::Failed:
            engine::log::warn("The ad did not finish due to an error.");
            if (myPlacementId == kEntreCarreras) {
                // Nothing to watch between runs: the next run starts all the same.
                if (owed)
                    nextRun();
            } else if (sc) {
                sc->ErrorMessage(3);
            }
            break;
        case engine::ShowResult::Skipped:
            if (myPlacementId == kEntreCarreras) {
                if (owed)
                    betweenRunsDone();
            } else if (sc) {
                sc->ErrorMessage(2);
            }
            break;
        case engine::ShowResult::Finished:
            if (!owed)
                break;
            if (myPlacementId == kVidaExtra) {
                ++numeroAnuncios;
                if (sc)
                    sc->Continuar();
            } else if (myPlacementId == kEntreCarreras) {
                betweenRunsDone();
            }
            break;
    }
}
