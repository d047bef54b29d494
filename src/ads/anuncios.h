// The ads controller of the run scene: starts the ad SDK, shows the occasional banner, requests
// the rewarded second chance and the between-run video, grants second chances up to the per-run
// limit, and turns the SDK's callbacks into the run's reactions.
#pragma once

#include <string>

#include "ads/RunCallbacks.h"
#include "engine/ads.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "save/ProcessFlags.h"

namespace engine {
class Text;
class Button;
}  // namespace engine

class anuncios : public engine::ComponentOf<anuncios>, public engine::AdListener {
public:
    // The run's second chances are used up; kept across scene loads (its home is save::flags).
    static inline bool& limite = save::flags.limite;

    std::string gameId;  // set from the build's configuration
    bool testMode = false;
    std::string myPlacementId;
    std::string bannerID = "banner";
    int numeroAnuncios = 0;
    int maxAnuncios = 2;
    engine::Text* textoRestantes = nullptr;
    engine::Button* boton = nullptr;
    // The run it calls back (Continuar, ErrorMessage); none in a scene without a run.
    RunCallbacks* _sceneController = nullptr;

    anuncios();
    anuncios(const anuncios& o);
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The placements: the rewarded second chance and the video between runs.
    static constexpr const char* kVidaExtra = "vidaExtra";
    static constexpr const char* kEntreCarreras = "intromision";

    void ShowAd(const std::string& placement);
    // The request under way is over (the offer was declined or ran out): whatever it would
    // still show or grant, it does not.
    void cancelRequest();
    void ShowBanner();
    void HideBanner();

    void OnAdReady(const std::string& placementId) override;
    void OnAdError(const std::string& message) override;
    void OnAdStart(const std::string& placementId) override;
    void OnAdFinish(const std::string& placementId, engine::ShowResult result) override;

private:
    // Starts the next run (the run scene anew).
    void nextRun();
    engine::Routine ShowBannerWhenReady();
    engine::Routine ShowWhenReady();
    bool listening_ = false;
    std::string waitingFor_;  // the placement a show routine is waiting to show, if any
    // A request is waiting for its video's result. A service that reports one video twice buys
    // nothing the second time: no second chance, no reload.
    bool resultOwed_ = false;
};
