#include "engine/ads.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace engine {
namespace {

constexpr const char* bannerPlacement = "banner";

// Sums of many small frame steps drift by a few ulps; a deadline within this of the clock counts
// as reached, so a 5 s video at 1/60 s steps ends on frame 300, not 301.
constexpr double clockSlack = 1e-9;

bool reached(double clock, double at) {
    return clock + clockSlack >= at;
}

bool isVideoPlacement(const std::string& id) {
    return id != bannerPlacement;
}

// Sizes on the 1920x1080 reference, scaled to the window.
constexpr float referenceWidth = 1920;
constexpr float referenceHeight = 1080;
constexpr float bannerWidth = 728;
constexpr float bannerHeight = 90;
constexpr Color cardColor{16, 16, 24, 255};
constexpr Color bannerColor{40, 40, 48, 255};
constexpr Color textColor{235, 235, 235, 255};

DrawCommand fillRect(Rect dst, Color color) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::FillRect;
    c.dst = dst;
    c.color = color;
    return c;
}

DrawCommand text(Rect dst, std::string s, float size, bool bold) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Text;
    c.dst = dst;
    c.color = textColor;
    c.text = std::move(s);
    c.fontSize = size;
    c.bold = bold;
    return c;
}

}  // namespace

namespace {

constexpr std::pair<const char*, AdBehaviour> kBehaviourNames[] = {
    {"ready", AdBehaviour::Ready}, {"never", AdBehaviour::Never}, {"error", AdBehaviour::Error},
    {"fail", AdBehaviour::Fail},   {"skip", AdBehaviour::Skip},   {"slow", AdBehaviour::Slow},
};

}  // namespace

bool parseAdBehaviour(const std::string& text, AdBehaviour& out) {
    for (const auto& [name, behaviour] : kBehaviourNames) {
        if (text == name) {
            out = behaviour;
            return true;
        }
    }
    return false;
}

std::string adBehaviourName(AdBehaviour behaviour) {
    for (const auto& [name, b] : kBehaviourNames)
        if (b == behaviour)
            return name;
    return "";
}

LocalAdService::LocalAdService() : LocalAdService(Settings{}) {}

LocalAdService::LocalAdService(Settings settings) : settings_(std::move(settings)) {
    assert(isVideoPlacement(settings_.defaultPlacement));
    assert(std::find(settings_.placements.begin(), settings_.placements.end(),
                     settings_.defaultPlacement) != settings_.placements.end());
}

// Every load of the run scene initialises again; like a real SDK, only the first call counts,
// so placements stay ready across runs.
void LocalAdService::initialize(const std::string& /*gameId*/, bool /*testMode*/) {
    calls_.push_back("initialize");
    if (initialized_) {
        return;
    }
    initialized_ = true;
    switch (settings_.behaviour) {
        case AdBehaviour::Never:
            break;
        case AdBehaviour::Slow:
            readyAt_ = clock_ + settings_.slowReadyDelay;
            break;
        default:
            readyAt_ = clock_ + settings_.readyDelay;
            break;
    }
    advance(0);  // a zero delay is ready at once
}

void LocalAdService::addListener(AdListener* listener) {
    assert(listener != nullptr);
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void LocalAdService::removeListener(AdListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

bool LocalAdService::isReady() const {
    return isReady(settings_.defaultPlacement);
}

// A video placement is not ready while a video is on screen: only one can show at a time.
bool LocalAdService::isReady(const std::string& placementId) const {
    if (!initialized_ || readyAt_ < 0 || !reached(clock_, readyAt_)) {
        return false;
    }
    if (std::find(settings_.placements.begin(), settings_.placements.end(), placementId) ==
        settings_.placements.end()) {
        return false;
    }
    return !(isVideoPlacement(placementId) && showing_);
}

// Showing a placement that is not ready (not initialised, still loading, never loading, unknown,
// the banner, or a video already up) ends as a failed showing, the way ad networks report it:
// the caller always gets its finish callback and nothing is shown.
void LocalAdService::show(const std::string& placementId) {
    calls_.push_back("show " + placementId);
    if (!isVideoPlacement(placementId) || !isReady(placementId)) {
        queue([placementId](AdListener& l) { l.OnAdFinish(placementId, ShowResult::Failed); });
        return;
    }
    if (settings_.behaviour == AdBehaviour::Error) {
        queue([](AdListener& l) { l.OnAdError("test error"); });
        return;
    }
    showing_ = true;
    showingPlacement_ = placementId;
    showEndsAt_ = clock_ + settings_.videoLength;
    queue([placementId](AdListener& l) { l.OnAdStart(placementId); });
}

// The banner is unaffected by the video behaviours (error, fail, skip); only "never" keeps it
// from loading. A request before it is ready shows nothing; the game polls readiness first.
void LocalAdService::showBanner(const std::string& placementId) {
    calls_.push_back("showBanner " + placementId);
    if (placementId != bannerPlacement || !isReady(placementId)) {
        return;
    }
    bannerShown_ = true;
    bannerLoaded_ = true;
}

bool LocalAdService::isBannerLoaded() const {
    return bannerLoaded_;
}

void LocalAdService::hideBanner() {
    calls_.push_back("hideBanner");
    bannerShown_ = false;
}

void LocalAdService::advance(double seconds) {
    assert(seconds >= 0);
    clock_ += seconds;
    if (!readyAnnounced_ && readyAt_ >= 0 && reached(clock_, readyAt_)) {
        readyAnnounced_ = true;
        for (const std::string& id : settings_.placements) {
            if (isVideoPlacement(id)) {
                queue([id](AdListener& l) { l.OnAdReady(id); });
            }
        }
    }
    if (showing_ && reached(clock_, showEndsAt_)) {
        showing_ = false;
        ShowResult result = ShowResult::Finished;
        if (settings_.behaviour == AdBehaviour::Fail) {
            result = ShowResult::Failed;
        } else if (settings_.behaviour == AdBehaviour::Skip) {
            result = ShowResult::Skipped;
        }
        queue([id = showingPlacement_, result](AdListener& l) { l.OnAdFinish(id, result); });
    }
}

// Delivers what was queued before this call; callbacks queued by a listener wait for the next
// frame, so a listener that answers every callback with a new request cannot loop forever here.
// Each callback goes to the listeners registered when it is delivered, skipping any removed by
// an earlier listener of the same callback.
void LocalAdService::deliver() {
    if (delivering_) {
        return;
    }
    delivering_ = true;
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{delivering_};
    for (size_t n = pending_.size(); n > 0 && !pending_.empty(); --n) {
        std::function<void(AdListener&)> callback = std::move(pending_.front());
        pending_.pop_front();
        const std::vector<AdListener*> targets = listeners_;
        for (AdListener* listener : targets) {
            if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
                callback(*listener);
            }
        }
    }
}

void LocalAdService::draw(DrawList& list) const {
    const float w = static_cast<float>(list.width);
    const float h = static_cast<float>(list.height);
    const float scale = std::min(w / referenceWidth, h / referenceHeight);
    if (bannerShown_) {
        const Rect strip{(w - bannerWidth * scale) / 2, h - bannerHeight * scale,
                         bannerWidth * scale, bannerHeight * scale};
        list.commands.push_back(fillRect(strip, bannerColor));
        list.commands.push_back(text(strip, "Test banner", 40 * scale, false));
    }
    if (showing_) {
        const Rect screen{0, 0, w, h};
        list.commands.push_back(fillRect(screen, cardColor));
        list.commands.push_back(text({0, h * 0.25f, w, h * 0.2f},
                                     "Test video: " + showingPlacement_, 72 * scale, true));
        const double left = std::ceil(showEndsAt_ - clock_ - clockSlack);
        list.commands.push_back(text({0, h * 0.5f, w, h * 0.25f},
                                     std::to_string(static_cast<int>(std::max(left, 1.0))),
                                     160 * scale, true));
    }
}

void LocalAdService::queue(std::function<void(AdListener&)> callback) {
    pending_.push_back(std::move(callback));
}

}  // namespace engine
