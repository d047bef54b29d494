// The advertising SDK as the game sees it (AdSdk) and as the engine drives it (AdService), and
// the local ad service that stands in for a real network: a test video card with a countdown, a
// test banner, and behaviours to try every path.
// Callbacks are queued and delivered on the main loop (the engine drains them each frame).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/render.h"

namespace engine {

enum class ShowResult { Finished, Skipped, Failed };

class AdListener {
public:
    virtual ~AdListener() = default;
    virtual void OnAdReady(const std::string& placementId) = 0;
    virtual void OnAdError(const std::string& message) = 0;
    virtual void OnAdStart(const std::string& placementId) = 0;
    virtual void OnAdFinish(const std::string& placementId, ShowResult result) = 0;
};

class AdSdk {
public:
    virtual ~AdSdk() = default;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool isInitialized() const = 0;
    // One listener per controller; a removed listener never hears another callback.
    virtual void addListener(AdListener* listener) = 0;
    virtual void removeListener(AdListener* listener) = 0;
    virtual bool isReady() const = 0;  // the default video placement
    virtual bool isReady(const std::string& placementId) const = 0;
    virtual void show(const std::string& placementId) = 0;
    virtual void showBanner(const std::string& placementId) = 0;
    virtual bool isBannerLoaded() const = 0;
    virtual void hideBanner() = 0;
};

// The SDK as the engine drives it: the service's own clock, the callbacks it delivers on the main
// loop and what it puts on the screen. The engine holds one; the game only sees the AdSdk.
class AdService : public AdSdk {
public:
    // Real seconds passed; runs the service's own clock (the game's clock stands still while a
    // video is up, the service's does not).
    virtual void advance(double seconds) = 0;
    // Delivers queued callbacks to the listeners registered now.
    virtual void deliver() = 0;
    // A video covers the screen: the game's clock, music and sounds hold still.
    virtual bool videoShowing() const = 0;
    // Paints the banner (bottom of the screen) and, over everything, the video card.
    virtual void draw(DrawList& list) const = 0;
};

// How the local service behaves, chosen with --ads.
enum class AdBehaviour { Ready, Never, Error, Fail, Skip, Slow };
// Parses "ready", "never", "error", "fail", "skip", "slow"; false for anything else.
bool parseAdBehaviour(const std::string& text, AdBehaviour& out);
// The name parseAdBehaviour reads as `behaviour`.
std::string adBehaviourName(AdBehaviour behaviour);

class LocalAdService : public AdService {
public:
    struct Settings {
        AdBehaviour behaviour = AdBehaviour::Ready;
        double readyDelay = 0.5;      // seconds after initialise until placements are ready
        double slowReadyDelay = 8.0;  // the same for "slow"
        double videoLength = 5.0;     // seconds the test card stays up
        std::string defaultPlacement = "video";
        std::vector<std::string> placements{"video", "vidaExtra", "intromision", "banner"};
    };
    LocalAdService();
    explicit LocalAdService(Settings settings);

    void initialize(const std::string& gameId, bool testMode) override;
    bool isInitialized() const override { return initialized_; }
    void addListener(AdListener* listener) override;
    void removeListener(AdListener* listener) override;
    bool isReady() const override;
    bool isReady(const std::string& placementId) const override;
    void show(const std::string& placementId) override;
    void showBanner(const std::string& placementId) override;
    bool isBannerLoaded() const override;
    void hideBanner() override;

    // --- Driven by the engine ---
    void advance(double seconds) override;
    void deliver() override;
    bool videoShowing() const override { return showing_; }
    void draw(DrawList& list) const override;

    bool bannerShowing() const { return bannerShown_; }
    // Everything that was asked of the service, for tests ("show vidaExtra", ...).
    const std::vector<std::string>& calls() const { return calls_; }

private:
    void queue(std::function<void(AdListener&)> callback);
    Settings settings_;
    bool initialized_ = false;
    double clock_ = 0;
    double readyAt_ = -1;
    bool showing_ = false;
    std::string showingPlacement_;
    double showEndsAt_ = 0;
    bool bannerShown_ = false;
    bool bannerLoaded_ = false;  // from the first banner shown on; hiding keeps it loaded
    bool readyAnnounced_ = false;
    bool delivering_ = false;  // guards deliver() against being called from a callback
    std::vector<AdListener*> listeners_;
    std::deque<std::function<void(AdListener&)>> pending_;
    std::vector<std::string> calls_;
};

}  // namespace engine
