/*
 * Exercises LocalAdService on its own, without a scene or controller. Time moves when a test calls
 * advance(), and callbacks wait in a queue until deliver(), so a test steps both and then compares
 * the exact list of events. Recorder turns each callback into a line of text for that comparison.
 * ReadyService starts a test past loading, while tests of loading itself build the service by
 * hand.
 */
#include "engine/ads.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::AdBehaviour;
using engine::AdListener;
using engine::DrawCommand;
using engine::DrawList;
using engine::LocalAdService;
using engine::ShowResult;
using Events = std::vector<std::string>;

const char* resultName(ShowResult r) {
    switch (r) {
        case ShowResult::Finished:
            return "finished";
        case ShowResult::Skipped:
            return "skipped";
        case ShowResult::Failed:
            return "failed";
    }
    return "?";
}

// Writes down every callback as a line; `onEvent` lets a test act from inside a callback.
class Recorder : public AdListener {
public:
    Events events;
    std::function<void(const std::string&)> onEvent;

    void OnAdReady(const std::string& id) override { note("ready " + id); }
    void OnAdError(const std::string& message) override { note("error " + message); }
    void OnAdStart(const std::string& id) override { note("start " + id); }
    void OnAdFinish(const std::string& id, ShowResult r) override {
        note("finish " + id + " " + resultName(r));
    }

private:
    void note(const std::string& e) {
        // Recorded before the hook runs, so events that a hook sets off come after the one it
        // reacts to.
        events.push_back(e);
        if (onEvent) {
            onEvent(e);
        }
    }
};

// The order in which the service announces its video placements; the banner gets no ready
// callback.
const Events allReady{"ready video", "ready vidaExtra", "ready intromision"};

LocalAdService::Settings settingsFor(AdBehaviour b) {
    LocalAdService::Settings s;
    s.behaviour = b;
    s.readyDelay = 0.5;
    s.slowReadyDelay = 8;
    s.videoLength = 5;
    return s;
}

// A service initialised with a listener attached, its placements ready and announced.
struct ReadyService {
    LocalAdService ads;
    Recorder listener;
    // Loads for exactly the 0.5 s of the default settings, so a longer delay would leave the
    // service still loading. The ready callbacks are delivered and then cleared, which lets a
    // test's event list start empty.
    explicit ReadyService(LocalAdService::Settings s = settingsFor(AdBehaviour::Ready))
        : ads(std::move(s)) {
        ads.initialize("1234567", false);
        ads.addListener(&listener);
        ads.advance(0.5);
        ads.deliver();
        listener.events.clear();
    }
};

struct BehaviourCase {
    AdBehaviour behaviour;
    double readyAfter;  // negative: never ready
    Events afterShow;   // callbacks from showing "vidaExtra" through the end of the video
};

class AdBehaviourTest : public testing::TestWithParam<BehaviourCase> {};

TEST_P(AdBehaviourTest, ReadinessShowAndResult) {
    const BehaviourCase& c = GetParam();
    LocalAdService ads(settingsFor(c.behaviour));
    Recorder listener;
    ads.initialize("1234567", false);
    ads.addListener(&listener);

    // For a delay of 0.5 s this stops at 0.49 s, and the 0.01 s below completes it. A behaviour
    // that is never ready is given 100 s instead.
    const double justBefore = c.readyAfter < 0 ? 100 : c.readyAfter - 0.01;
    ads.advance(justBefore);
    ads.deliver();
    EXPECT_FALSE(ads.isReady());
    EXPECT_TRUE(listener.events.empty());

    ads.advance(0.01);
    ads.deliver();
    const bool ready = c.readyAfter >= 0;
    EXPECT_EQ(ads.isReady(), ready);
    EXPECT_EQ(ads.isReady("vidaExtra"), ready);
    EXPECT_EQ(ads.isReady("banner"), ready);
    EXPECT_EQ(listener.events, ready ? allReady : Events{});

    listener.events.clear();
    ads.show("vidaExtra");
    ads.deliver();
    ads.advance(5);
    ads.deliver();
    EXPECT_EQ(listener.events, c.afterShow);
    EXPECT_FALSE(ads.videoShowing());
    EXPECT_EQ(ads.isReady("vidaExtra"), ready);
}

// Error and Never have no start event: the request is answered with a single error or a single
// failed finish, and no video goes up.
INSTANTIATE_TEST_SUITE_P(
    AllBehaviours, AdBehaviourTest,
    testing::Values(
        BehaviourCase{AdBehaviour::Ready, 0.5, {"start vidaExtra", "finish vidaExtra finished"}},
        BehaviourCase{AdBehaviour::Slow, 8, {"start vidaExtra", "finish vidaExtra finished"}},
        BehaviourCase{AdBehaviour::Fail, 0.5, {"start vidaExtra", "finish vidaExtra failed"}},
        BehaviourCase{AdBehaviour::Skip, 0.5, {"start vidaExtra", "finish vidaExtra skipped"}},
        BehaviourCase{AdBehaviour::Error, 0.5, {"error test error"}},
        BehaviourCase{AdBehaviour::Never, -1, {"finish vidaExtra failed"}}));

TEST(AdBehaviourNames, Parse) {
    const std::pair<const char*, AdBehaviour> good[] = {
        {"ready", AdBehaviour::Ready}, {"never", AdBehaviour::Never}, {"error", AdBehaviour::Error},
        {"fail", AdBehaviour::Fail},   {"skip", AdBehaviour::Skip},   {"slow", AdBehaviour::Slow},
    };
    for (const auto& [text, expected] : good) {
        // Starts at a value other than the expected one, so a parser that returns true without
        // writing `out` is caught.
        AdBehaviour out = expected == AdBehaviour::Ready ? AdBehaviour::Never : AdBehaviour::Ready;
        EXPECT_TRUE(engine::parseAdBehaviour(text, out)) << text;
        EXPECT_EQ(out, expected) << text;
    }
    // Near misses: the match is exact in case, spaces and length, and a refused word leaves `out`
    // as it was.
    for (const char* text : {"", "Ready", "ready ", "fails", "finished"}) {
        AdBehaviour out = AdBehaviour::Skip;
        EXPECT_FALSE(engine::parseAdBehaviour(text, out)) << text;
        EXPECT_EQ(out, AdBehaviour::Skip) << text;
    }
}

TEST(LocalAds, NothingReadyBeforeInitialize) {
    LocalAdService ads(settingsFor(AdBehaviour::Ready));
    Recorder listener;
    ads.addListener(&listener);
    // Time before initialize() does not count towards loading, and a request made then still gets
    // an answer: a failed finish.
    ads.advance(100);
    EXPECT_FALSE(ads.isReady());
    EXPECT_FALSE(ads.isReady("banner"));
    ads.show("video");
    ads.deliver();
    EXPECT_FALSE(ads.videoShowing());
    EXPECT_EQ(listener.events, Events{"finish video failed"});
}

TEST(LocalAds, UnknownPlacementIsNeverReadyAndFailsToShow) {
    ReadyService s;
    EXPECT_FALSE(s.ads.isReady("nope"));
    s.ads.show("nope");
    // banner is a known placement but not a video, so show() refuses it just like an unknown name.
    // No start event comes in either case.
    s.ads.show("banner");
    s.ads.deliver();
    EXPECT_FALSE(s.ads.videoShowing());
    EXPECT_EQ(s.listener.events, (Events{"finish nope failed", "finish banner failed"}));
}

TEST(LocalAds, ZeroDelayIsReadyAtInitialize) {
    auto settings = settingsFor(AdBehaviour::Ready);
    settings.readyDelay = 0;
    LocalAdService ads(settings);
    Recorder listener;
    ads.initialize("1234567", false);
    // The service became ready inside initialize(), before this listener joined. It still hears
    // the callbacks, because they are queued until deliver().
    ads.addListener(&listener);
    EXPECT_TRUE(ads.isReady());
    ads.deliver();
    EXPECT_EQ(listener.events, allReady);
}

TEST(LocalAds, CallbacksWaitForDeliverAndReadyIsAnnouncedOnce) {
    LocalAdService ads(settingsFor(AdBehaviour::Ready));
    Recorder listener;
    ads.initialize("1234567", false);
    ads.addListener(&listener);
    ads.advance(1);
    EXPECT_TRUE(ads.isReady());
    EXPECT_TRUE(listener.events.empty());
    ads.show("intromision");
    EXPECT_TRUE(ads.videoShowing());
    EXPECT_TRUE(listener.events.empty());

    ads.deliver();
    Events expected = allReady;
    expected.push_back("start intromision");
    EXPECT_EQ(listener.events, expected);

    // A later initialise (the next run's controller) neither restarts loading nor re-announces.
    ads.advance(5);
    ads.initialize("1234567", false);
    ads.advance(100);
    ads.deliver();
    ads.deliver();
    expected.push_back("finish intromision finished");
    EXPECT_EQ(listener.events, expected);
    EXPECT_TRUE(ads.isReady());
}

TEST(LocalAds, RemovedListenerHearsNothingQueuedBeforeRemoval) {
    LocalAdService ads(settingsFor(AdBehaviour::Ready));
    Recorder kept, removed;
    ads.initialize("1234567", false);
    ads.addListener(&removed);
    ads.addListener(&kept);
    ads.advance(1);
    // Removal comes after the ready events were queued. A listener that unregisters, as one about
    // to be destroyed must, is not called for events still waiting.
    ads.removeListener(&removed);
    ads.deliver();
    EXPECT_TRUE(removed.events.empty());
    EXPECT_EQ(kept.events, allReady);
}

TEST(LocalAds, ListenersChangedInsideACallback) {
    LocalAdService ads(settingsFor(AdBehaviour::Ready));
    Recorder first, second, added;
    ads.initialize("1234567", false);
    ads.addListener(&first);
    ads.addListener(&second);
    // On the first callback, the first listener drops itself and the second (whose turn is
    // still to come) and brings in a third, which hears only the callbacks after this one.
    first.onEvent = [&](const std::string&) {
        ads.removeListener(&first);
        ads.removeListener(&second);
        ads.addListener(&added);
    };
    ads.advance(1);
    ads.deliver();
    // Three ready events go out in order: the first reaches `first` alone, since it removed itself
    // and `second` during it; `added` gets the other two.
    EXPECT_EQ(first.events, Events{"ready video"});
    EXPECT_TRUE(second.events.empty());
    EXPECT_EQ(added.events, (Events{"ready vidaExtra", "ready intromision"}));
}

TEST(LocalAds, DeliverFromACallbackDoesNotReenter) {
    ReadyService s;
    Recorder other;
    s.ads.addListener(&other);
    // Each callback delivers again and asks for a new video; the nested deliver must do
    // nothing, and what a callback queues waits for the next frame's deliver.
    s.listener.onEvent = [&](const std::string& e) {
        // Were this call to go through, the queued failure would reach `other` before the start
        // event that is still being handed round.
        s.ads.deliver();
        if (e == "start video") {
            s.ads.show("vidaExtra");
        }
    };
    s.ads.show("video");
    s.ads.show("vidaExtra");  // a video is already up: fails
    s.ads.deliver();
    // The queue holds the start of video and the refusal of the second request. A third event, the
    // refusal of the request made inside the callback, is left for the next deliver().
    const Events firstFrame{"start video", "finish vidaExtra failed"};
    EXPECT_EQ(s.listener.events, firstFrame);
    EXPECT_EQ(other.events, firstFrame);
    s.ads.deliver();
    EXPECT_EQ(s.listener.events.back(), "finish vidaExtra failed");
    EXPECT_EQ(s.listener.events.size(), 3u);
}

TEST(LocalAds, VideoShowsForExactlyItsLengthInFrames) {
    ReadyService s;
    s.ads.show("vidaExtra");
    EXPECT_FALSE(s.ads.isReady());  // one video at a time
    // 299 frames of 1/60 s give about 4.983 s, so the video is still up; the 300th brings it to 5
    // s. The sum of 300 rounded steps need not be exactly 5, and that must not cost or add a
    // frame.
    for (int frame = 1; frame < 300; ++frame) {
        s.ads.advance(1.0 / 60);
        ASSERT_TRUE(s.ads.videoShowing()) << "frame " << frame;
    }
    s.ads.advance(1.0 / 60);
    EXPECT_FALSE(s.ads.videoShowing());
    EXPECT_TRUE(s.ads.isReady());
    EXPECT_TRUE(s.ads.isReady("vidaExtra"));
    s.ads.deliver();
    EXPECT_EQ(s.listener.events, (Events{"start vidaExtra", "finish vidaExtra finished"}));
}

TEST(LocalAds, BannerShowAndHide) {
    LocalAdService ads(settingsFor(AdBehaviour::Ready));
    ads.initialize("1234567", false);
    ads.showBanner("banner");  // still loading: nothing
    EXPECT_FALSE(ads.bannerShowing());
    EXPECT_FALSE(ads.isBannerLoaded());

    ads.advance(0.5);
    ads.showBanner("video");  // not a banner placement
    EXPECT_FALSE(ads.bannerShowing());
    ads.showBanner("banner");
    EXPECT_TRUE(ads.bannerShowing());
    EXPECT_TRUE(ads.isBannerLoaded());
    ads.show("vidaExtra");
    EXPECT_TRUE(ads.isReady("banner"));  // a video up does not take the banner away
    ads.hideBanner();
    EXPECT_FALSE(ads.bannerShowing());
    EXPECT_TRUE(ads.isBannerLoaded());
    // Refused requests are logged as well: the first showBanner came too early and the second
    // named a video placement, yet both are listed. advance() and the queries leave no entry.
    EXPECT_EQ(ads.calls(),
              (std::vector<std::string>{"initialize", "showBanner banner", "showBanner video",
                                        "showBanner banner", "show vidaExtra", "hideBanner"}));
}

TEST(LocalAds, NeverBehaviourLoadsNoBanner) {
    LocalAdService ads(settingsFor(AdBehaviour::Never));
    ads.initialize("1234567", false);
    ads.advance(100);
    ads.showBanner("banner");
    EXPECT_FALSE(ads.bannerShowing());
    EXPECT_FALSE(ads.isBannerLoaded());
}

// Finds a text command by its whole string and returns a pointer into `list`, so the list has to
// outlive the result. Null means that no such text was drawn.
const DrawCommand* findText(const DrawList& list, const std::string& text) {
    for (const DrawCommand& c : list.commands) {
        if (c.kind == DrawCommand::Kind::Text && c.text == text) {
            return &c;
        }
    }
    return nullptr;
}

DrawList drawn(const LocalAdService& ads) {
    DrawList list;
    list.width = 1280;
    list.height = 720;
    ads.draw(list);
    return list;
}

TEST(LocalAds, DrawsBannerAtBottomCentre) {
    ReadyService s;
    EXPECT_TRUE(drawn(s.ads).commands.empty());
    s.ads.showBanner("banner");
    const DrawList list = drawn(s.ads);
    ASSERT_FALSE(list.commands.empty());
    const DrawCommand& strip = list.commands.front();
    EXPECT_EQ(strip.kind, DrawCommand::Kind::FillRect);
    EXPECT_FLOAT_EQ(strip.dst.y + strip.dst.h, 720);
    EXPECT_FLOAT_EQ(strip.dst.x + strip.dst.w / 2, 640);
    EXPECT_LT(strip.dst.w, 1280);
    EXPECT_NE(findText(list, "Test banner"), nullptr);
    s.ads.hideBanner();
    EXPECT_TRUE(drawn(s.ads).commands.empty());
}

TEST(LocalAds, DrawsVideoCardWithCountdownOnlyWhileShowing) {
    ReadyService s;
    s.ads.showBanner("banner");
    // The number of banner commands is also the index of the video card's first command.
    const size_t bannerOnly = drawn(s.ads).commands.size();
    s.ads.show("vidaExtra");

    // Seconds on the card after this much of the 5 s video has played.
    const std::pair<double, const char*> countdown[] = {{0, "5"},    {0.5, "5"}, {1.0, "4"},
                                                        {3.99, "2"}, {4.0, "1"}, {4.99, "1"}};
    double played = 0;
    // The card shows the remaining time rounded up: at 0.5 s, 4.5 s are left and it reads 5; at
    // 3.99 s, 1.01 s give 2; at 4.0 s exactly 1 is left.
    for (const auto& [at, shown] : countdown) {
        // advance() takes a step, not a point in time: going from 1.0 to 3.99 passes 2.99.
        s.ads.advance(at - played);
        played = at;
        const DrawList list = drawn(s.ads);
        ASSERT_GT(list.commands.size(), bannerOnly);
        // The card comes after the banner and covers the whole window.
        const DrawCommand& card = list.commands[bannerOnly];
        EXPECT_EQ(card.kind, DrawCommand::Kind::FillRect);
        EXPECT_FLOAT_EQ(card.dst.x, 0);
        EXPECT_FLOAT_EQ(card.dst.y, 0);
        EXPECT_FLOAT_EQ(card.dst.w, 1280);
        EXPECT_FLOAT_EQ(card.dst.h, 720);
        EXPECT_NE(findText(list, "Test video: vidaExtra"), nullptr) << at;
        EXPECT_NE(findText(list, shown), nullptr) << at;
    }
    s.ads.advance(5 - played);
    EXPECT_EQ(drawn(s.ads).commands.size(), bannerOnly);
}

}  // namespace
