// tests: GoogleTest suites (*_test.cpp) with their shared fixtures (*_fixture.h, game_process.h,
// temp_dir.h), and shell tests of the real program (*_test.sh).
//
// The ads controller in the run scene, against the local ad service: the banner rule, the
// rewarded second chance and its per-run limit, the between-run video, every failure and the
// SDK's callbacks.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ads/anuncios.h"
#include "engine/cameras.h"
#include "engine/text.h"
#include "engine/ui.h"
#include "run_fixture.h"

namespace {

using engine::AdBehaviour;
using engine::ShowResult;

// Fixture for driving anuncios in a run scene, by taps on its buttons or by calling its callbacks
// directly, with results read from panels, static flags, prefs and logs. A typical path is
// useAds(), begin(), runAndDie(), then a request; useAds() has to come first because it replaces
// the whole service.
class AdsControllerTest : public testsupport::RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        // An empty scene is enough: leaving the run needs a scene named Menu to load, not its
        // contents.
        eng.registerScene("Menu", [](engine::Scene&) {});
    }

    // The local service behaving as asked; before the run scene is loaded.
    void useAds(AdBehaviour behaviour, double readyDelay = 0.5) {
        engine::LocalAdService::Settings s;
        s.behaviour = behaviour;
        s.readyDelay = readyDelay;
        ads = engine::LocalAdService(s);
    }
    // A run on a flat course, after a run lost since the menu.
    void begin(int vecesPerdido = 1) {
        prefs->setInt("HasPlayed", 1);
        prefs->setInt("VecesPerdido", vecesPerdido);
        loadRun(onlyBlock(1), false, false);
    }
    // Looked up on each call because a scene load replaces the controller, and a stored reference
    // would then dangle. The dereference needs the run scene to be the active one.
    anuncios& controller() { return *eng.scene().findFirst<anuncios>(); }
    const std::string& remaining() { return controller().textoRestantes->text; }
    // Frames until the video on screen is gone and its finish callback was delivered.
    void watchVideo() {
        // The 600-frame bound makes a video that stays up fail the assertion below instead of
        // hanging the suite. That ASSERT leaves just this helper; the calling test goes on.
        for (int i = 0; i < 600 && ads.videoShowing(); ++i)
            frames(1);
        ASSERT_FALSE(ads.videoShowing());
        frames(1);
    }
    // Counts log lines equal to the whole string, such as "show vidaExtra". The service logs
    // refused requests too, so a count alone does not prove that a video came up.
    int callCount(const std::string& call) const {
        int n = 0;
        for (const auto& c : ads.calls())
            n += c == call;
        return n;
    }
    int plays(const std::string& source) const {
        int n = 0;
        for (const auto& e : eng.audioLog())
            n += e.source == source && e.action == "play";
        return n;
    }
    int warnings(const std::string& text) const {
        int n = 0;
        for (const auto& l : engine::log::captured())
            n += l.level == engine::log::Level::Warning && l.text == text;
        return n;
    }
};

struct BannerCase {
    int vecesPerdido;
    double minShare, maxShare;  // of the runs that request the banner
};

void PrintTo(const BannerCase& c, std::ostream* os) {
    *os << "VecesPerdido " << c.vecesPerdido;
}

class AdsBannerTest : public AdsControllerTest, public ::testing::WithParamInterface<BannerCase> {};

TEST_P(AdsBannerTest, TheBannerIsShownInFourOfFiveRunsOnlyAfterSixRunsLost) {
    const BannerCase c = GetParam();
    begin(c.vecesPerdido);
    seconds(1);  // the service is ready from here on
    constexpr int kRuns = 150;
    // Leaves out whatever the first load, made by begin(), has already requested.
    const int before = callCount("showBanner banner");
    for (int i = 0; i < kRuns; ++i) {
        eng.loadScene("Run");
        frames(2);
    }
    const double share = double(callCount("showBanner banner") - before) / kRuns;
    // With 150 runs, 0.7 to 0.9 means 105 to 135 requests around the expected 120, which leaves
    // room for chance. For 5 lost runs both bounds are 0, so a single request fails the test.
    EXPECT_GE(share, c.minShare);
    EXPECT_LE(share, c.maxShare);
}

INSTANTIATE_TEST_SUITE_P(ByRunsLost, AdsBannerTest,
                         ::testing::Values(BannerCase{5, 0, 0}, BannerCase{6, 0.7, 0.9}));

TEST_F(AdsControllerTest, TwoFinishedVideosUseUpTheSecondChancesOfTheRun) {
    begin();
    runAndDie();
    EXPECT_EQ(remaining(), "2/2");
    int videos = 0;
    for (const char* after : {"1/2", "0/2"}) {
        const engine::Vec3 at = runner().position();
        tap("ShowAd");
        EXPECT_EQ(callCount("show vidaExtra"), ++videos);
        ASSERT_TRUE(ads.videoShowing());
        // Still clear with the video on screen, in the second round as well: the limit follows a
        // granted second chance, not a request.
        EXPECT_FALSE(anuncios::limite);
        watchVideo();
        EXPECT_TRUE(runner().activeSelf()) << after;
        EXPECT_NEAR(runner().position().x, at.x + 5, 0.5) << after;
        EXPECT_TRUE(playerController::inmune) << after;
        EXPECT_FALSE(sceneController::pausa) << after;
        EXPECT_FALSE(run().continuePanel->activeSelf()) << after;
        EXPECT_EQ(remaining(), after);
        // The runner comes back with inmune set, so time has to pass before a hit can count as the
        // next death.
        seconds(1);
        pc().ChocaConObstaculo();
        frames(1);
    }
    // The frame after the second video set the limit: this death goes to the end screen.
    EXPECT_TRUE(anuncios::limite);
    EXPECT_FALSE(run().continuePanel->activeSelf());
    EXPECT_TRUE(run().endPanel->activeSelf());

    seconds(1);
    // limite is static and survives the scene load, so starting a new run has to clear it.
    run().RestartPartida();
    frames(2);
    EXPECT_FALSE(anuncios::limite) << "a new run has its second chances again";
    EXPECT_EQ(remaining(), "2/2");
}

TEST_F(AdsControllerTest, TheLimitIsSetByTheFrameStepAfterTheLastSecondChance) {
    // No real video can come up, so the finish below is the one finish callback in play. The tap
    // is still needed: it makes the request that the controller matches a finish against.
    useAds(AdBehaviour::Never);
    begin();
    runAndDie();
    tap("ShowAd");
    // Counts one second chance as used, so the finish below takes the count to 2, the last one,
    // without playing two videos.
    controller().numeroAnuncios = 1;
    controller().OnAdFinish("vidaExtra", ShowResult::Finished);
    EXPECT_TRUE(runner().activeSelf());
    EXPECT_FALSE(anuncios::limite);
    frames(1);
    EXPECT_TRUE(anuncios::limite);
    EXPECT_EQ(remaining(), "0/2");
}

TEST_F(AdsControllerTest, ASkippedRewardedVideoGrantsNothingAndShowsErrorTwo) {
    useAds(AdBehaviour::Skip);
    begin();
    runAndDie();
    tap("ShowAd");
    watchVideo();
    EXPECT_TRUE(run().errorPanel->activeSelf());
    EXPECT_EQ(run().errorText->text, "ERROR #2 - The ad was skipped before reaching the end");
    EXPECT_FALSE(runner().activeSelf());
    EXPECT_TRUE(run().continuePanel->activeSelf()) << "the offer goes on";
    EXPECT_EQ(remaining(), "2/2");
    EXPECT_FALSE(playerController::inmune);
}

TEST_F(AdsControllerTest, AnAdServiceErrorIsLoggedAndShowsErrorOne) {
    useAds(AdBehaviour::Error);
    begin();
    runAndDie();
    tap("ShowAd");
    frames(2);
    EXPECT_EQ(engine::log::count("Ads Error"), 1);
    EXPECT_TRUE(run().errorPanel->activeSelf());
    EXPECT_EQ(run().errorText->text, "ERROR #1 - The ad couldn't load");
    EXPECT_FALSE(runner().activeSelf());
}

class AdsFailedTest : public AdsControllerTest,
                      public ::testing::WithParamInterface<const char*> {};

// A failed second chance shows error 3 and the offer stays; a failed video between runs holds
// nothing up: the next run starts, and the runs lost go on counting, since none was watched.
TEST_P(AdsFailedTest, AFailedVideoWarnsAndShowsErrorThreeOrStartsTheNextRun) {
    const std::string placement = GetParam();
    const bool betweenRuns = placement == anuncios::kEntreCarreras;
    useAds(AdBehaviour::Fail);
    begin(4);
    runAndDie();
    if (betweenRuns)
        run().Rendirse();
    eng.scene().create("marker");
    controller().ShowAd(placement);
    watchVideo();
    EXPECT_EQ(warnings("The ad did not finish due to an error."), 1);
    if (betweenRuns) {
        EXPECT_EQ(eng.scene().findObject("marker"), nullptr) << "the next run started";
        EXPECT_EQ(prefs->getInt("VecesPerdido", 0), 5);
        return;
    }
    EXPECT_TRUE(run().errorPanel->activeSelf());
    EXPECT_EQ(run().errorText->text, "ERROR #3 - The ad didn't finish playing");
    EXPECT_FALSE(runner().activeSelf());
    frames(1);
    EXPECT_NE(eng.scene().findObject("marker"), nullptr) << "the scene stays";
    EXPECT_EQ(prefs->getInt("VecesPerdido", 0), 4);
}

INSTANTIATE_TEST_SUITE_P(BothVideos, AdsFailedTest, ::testing::Values("vidaExtra", "intromision"));

// AGAIN after four runs lost asks for the video between runs; when none can be had (never one to
// give, an error loading it, one that fails), the next run starts all the same, at once.
class AgainOfflineTest : public AdsControllerTest,
                         public ::testing::WithParamInterface<AdBehaviour> {};

TEST_P(AgainOfflineTest, AVideoThatCannotBeHadNeverHoldsTheNextRun) {
    useAds(GetParam());
    begin(5);
    runAndDie();
    run().Rendirse();
    frames(1);
    // A draw above 0.4 picks the video.
    uint64_t seed = 1;
    while (engine::Random(seed).value() <= 0.4f)
        ++seed;
    eng.random().setSeed(seed);
    eng.scene().create("marker");
    run().RestartPartida();
    for (int i = 0; i < 600 && eng.scene().findObject("marker"); ++i)
        frames(1);
    EXPECT_EQ(eng.scene().findObject("marker"), nullptr) << "the next run started";
    EXPECT_EQ(eng.activeSceneName(), "Run");
    EXPECT_FALSE(run().perdiste) << "a new run";
}

INSTANTIATE_TEST_SUITE_P(Offline, AgainOfflineTest,
                         ::testing::Values(AdBehaviour::Never, AdBehaviour::Error,
                                           AdBehaviour::Fail, AdBehaviour::Slow));

// A second chance is not lost while its shield shows: on a course of pits the shield carries the
// runner over them; once it ends, a pit takes it as it takes anyone (on a course of webs alone,
// a web holds it and the stuck rule ends the run).
struct PitCourse {
    int block;
    bool websOnly;  // block 8 has a lava pit beside its web, block 10 webs alone
};

std::ostream& operator<<(std::ostream& os, const PitCourse& c) {
    return os << "block " << c.block;
}

class ShieldOverPitsTest : public AdsControllerTest,
                           public ::testing::WithParamInterface<PitCourse> {};

TEST_P(ShieldOverPitsTest, TheShieldCarriesTheRunnerOverPitsAndAWebHoldsItAfter) {
    useAds(AdBehaviour::Ready);
    prefs->setInt("HasPlayed", 1);
    prefs->setInt("VecesPerdido", 1);
    loadRun(onlyBlock(GetParam().block), false, false);
    runAndDie();
    tap("ShowAd");
    watchVideo();
    ASSERT_TRUE(playerController::inmune);
    const float from = runner().position().x;
    int frame = 0;
    for (; frame < 900 && playerController::inmune; ++frame) {
        frames(1);
        ASSERT_TRUE(runner().activeSelf()) << "frame " << frame << ": lost under the shield";
        ASSERT_GT(runner().position().y, scenes::run::kGroundTop - 0.1f)
            << "frame " << frame << ": in a pit under the shield";
    }
    ASSERT_FALSE(playerController::inmune) << "the shield ended";
    EXPECT_GT(runner().position().x - from, 20) << "over pits, block after block";
    for (int i = 0; i < 900 && runner().activeSelf(); ++i)
        frames(1);
    EXPECT_FALSE(runner().activeSelf()) << "the run ended after the shield";
    if (GetParam().websOnly) {
        EXPECT_TRUE(playerController::stuck) << "held by a web";
    }
}

INSTANTIATE_TEST_SUITE_P(PitCourses, ShieldOverPitsTest,
                         ::testing::Values(PitCourse{8, false}, PitCourse{10, true}));

// A pause during the shield, and the countdown after it, hold the shield's time as they hold the
// world: it lasts its whole time of play.
TEST_F(AdsControllerTest, APauseHoldsTheShield) {
    useAds(AdBehaviour::Ready);
    begin();
    runAndDie();
    tap("ShowAd");
    watchVideo();
    ASSERT_TRUE(playerController::inmune);
    int played = 0;  // frames of play under the shield
    for (; played < 60; ++played)
        frames(1);
    run().PausaSinAtencion();
    frames(1);
    ASSERT_TRUE(sceneController::pausa);
    seconds(10);
    EXPECT_TRUE(playerController::inmune) << "the pause held the shield";
    run().QuitarPausa();
    untilRunning(900);
    ASSERT_FALSE(sceneController::pausa);
    while (playerController::inmune && played < 900) {
        frames(1);
        ++played;
    }
    const float shield = pc().tiempoInmunidad;
    EXPECT_NEAR(played / 60.0, shield, 0.1) << "the shield lasted its time of play";
}

// A second chance asked for before its video is ready, then declined: the video that comes
// later shows nothing and grants nothing.
TEST_F(AdsControllerTest, ALateVideoDoesNotReviveADeclinedRun) {
    useAds(AdBehaviour::Slow);
    begin();
    runAndDie();
    tap("ShowAd");
    EXPECT_EQ(run().errorText->text, "ERROR #4 - Ad not ready");
    run().CerrarError();
    run().Rendirse();
    frames(1);
    ASSERT_TRUE(run().endPanel->activeSelf());
    seconds(12);  // past the moment the slow service has a video
    EXPECT_FALSE(ads.videoShowing());
    EXPECT_EQ(callCount("show vidaExtra"), 0);
    EXPECT_FALSE(runner().activeSelf()) << "the runner stays where it died";
    EXPECT_FALSE(playerController::inmune);
    EXPECT_EQ(remaining(), "2/2");
}

class AdsBetweenRunsTest : public AdsControllerTest,
                           public ::testing::WithParamInterface<AdBehaviour> {};

TEST_P(AdsBetweenRunsTest, AWatchedOrSkippedBetweenRunVideoClearsTheCountAndStartsTheNextRun) {
    useAds(GetParam());
    begin(4);
    runAndDie();
    run().Rendirse();
    ASSERT_EQ(prefs->getInt("VecesPerdido", 0), 5);
    // The active scene is called Run before and after, so its name cannot show a reload; the
    // missing marker does.
    eng.scene().create("marker");
    controller().ShowAd("intromision");
    EXPECT_EQ(callCount("show intromision"), 1);
    watchVideo();
    // The default of -1 keeps a missing key from passing as a stored 0.
    EXPECT_EQ(prefs->getInt("VecesPerdido", -1), 0);
    EXPECT_EQ(eng.activeSceneName(), "Run");
    EXPECT_EQ(eng.scene().findObject("marker"), nullptr) << "the run scene was loaded again";
    EXPECT_FALSE(run().errorPanel->activeSelf());
    frames(1);
    // The first run after the video opens with the intro camera.
    EXPECT_EQ(eng.cameras().live(), run().vcamIntro->GetComponent<engine::VirtualCamera>());
}

INSTANTIATE_TEST_SUITE_P(FinishedOrSkipped, AdsBetweenRunsTest,
                         ::testing::Values(AdBehaviour::Ready, AdBehaviour::Skip));

TEST_F(AdsControllerTest, ARewardedVideoAskedBeforeItIsReadyShowsErrorFourThenPlays) {
    // Death comes at about 4.4 s and the ad is ready at 6 s, which leaves some 1.6 s in which the
    // request has to wait.
    useAds(AdBehaviour::Ready, 6);
    begin();
    runAndDie();  // about 4.4 s into the run
    ASSERT_FALSE(ads.isReady());
    tap("ShowAd");
    EXPECT_TRUE(run().errorPanel->activeSelf());
    EXPECT_EQ(run().errorText->text, "ERROR #4 - Ad not ready");
    EXPECT_EQ(callCount("show vidaExtra"), 0);
    EXPECT_EQ(plays("ShowAd"), 0);
    // The frame in which the service gets ready delivers its ready callback, then the waiting
    // request shows the video.
    float before = sceneController::timeLeft;
    // `before` ends up as the clock just ahead of the frame that shows the video: already below 9,
    // then above 9.9 after it. The margin under 10 allows for that frame's own countdown.
    for (int i = 0; i < 300 && !ads.videoShowing(); ++i) {
        before = sceneController::timeLeft;
        frames(1);
    }
    ASSERT_TRUE(ads.videoShowing());
    EXPECT_EQ(callCount("show vidaExtra"), 1);
    EXPECT_LT(before, 9);
    EXPECT_GT(sceneController::timeLeft, 9.9f) << "the offer starts again from 10 s";
    EXPECT_EQ(plays("ShowAd"), 1) << "the button rings";
    watchVideo();
    EXPECT_TRUE(runner().activeSelf());
    EXPECT_FALSE(run().errorPanel->activeSelf());
    EXPECT_EQ(remaining(), "1/2");
}

TEST_F(AdsControllerTest, ARewardedVideoServedAtOnceNeverShowsTheErrorPanel) {
    begin();
    runAndDie();
    ASSERT_TRUE(ads.isReady());
    tap("ShowAd");
    ASSERT_TRUE(ads.videoShowing());
    EXPECT_FALSE(run().errorPanel->activeSelf()) << "a video on screen is no error";
    // Checked on every frame, since a panel that flashes up and closes again would be missed by a
    // check at the end.
    for (int i = 0; i < 600 && ads.videoShowing(); ++i) {
        frames(1);
        ASSERT_FALSE(run().errorPanel->activeSelf()) << "frame " << i << " of the video";
    }
    for (int i = 0; i < 120; ++i) {
        frames(1);
        ASSERT_FALSE(run().errorPanel->activeSelf()) << "frame " << i << " of the second chance";
    }
    EXPECT_TRUE(runner().activeSelf());
    EXPECT_EQ(remaining(), "1/2");
}

TEST_F(AdsControllerTest, AVideoThatNeverLoadsShowsErrorFourClearOfTheOffersButtons) {
    useAds(AdBehaviour::Never);
    begin();
    runAndDie();
    tap("ShowAd");
    ASSERT_TRUE(run().errorPanel->activeSelf());
    EXPECT_EQ(run().errorText->text, "ERROR #4 - Ad not ready");
    frames(30);
    EXPECT_FALSE(ads.videoShowing());
    EXPECT_EQ(callCount("show vidaExtra"), 0);
    // The finger lands on the control itself (its own picture or one of its children's).
    auto onControl = [](const engine::Graphic* g, const engine::GameObject& control) {
        // Climbs from the graphic that was hit towards the root, so an icon or caption inside the
        // button counts as the button. A null hit skips the loop and gives false.
        for (const engine::GameObject* o = g ? &g->gameObject() : nullptr; o; o = o->parent())
            if (o == &control)
                return true;
        return false;
    };
    for (const char* name : {"ShowAd", "Rendirse"}) {
        engine::Selectable* control = eng.ui().findControl(name);
        ASSERT_NE(control, nullptr) << name;
        const engine::Rect r = control->gameObject().GetComponent<engine::RectTransform>()->rect();
        // Nine points per control, 2 % in from each edge and at the middle: on a width of 200 they
        // fall at 4, 100 and 196. The error panel is open meanwhile, so if it covered one of them
        // it would take the hit.
        for (float fx : {0.02f, 0.5f, 0.98f})
            for (float fy : {0.02f, 0.5f, 0.98f}) {
                const engine::Vec2 at{r.x + r.w * fx, r.y + r.h * fy};
                EXPECT_TRUE(onControl(eng.ui().hit(at), control->gameObject()))
                    << name << " at " << at.x << "," << at.y;
            }
    }
}

struct ReadyCase {
    const char* name;
    bool asked;  // ShowAd("vidaExtra") came first
    const char* placement;
    float timeLeft;
    bool limite;
    int sonido;
    float timeLeftAfter;
    bool rings;
};

void PrintTo(const ReadyCase& c, std::ostream* os) {
    *os << c.name;
}

class AdsReadyTest : public AdsControllerTest, public ::testing::WithParamInterface<ReadyCase> {};

TEST_P(AdsReadyTest, AReadyCallbackRestartsOnlyARunningOfferForTheAskedVideo) {
    const ReadyCase c = GetParam();
    // The service gets no ad ready, which leaves the direct OnAdReady() call as the one ready
    // callback.
    useAds(AdBehaviour::Never);
    begin();
    runAndDie();
    if (c.asked)
        tap("ShowAd");
    prefs->setInt("Sonido", c.sonido);
    anuncios::limite = c.limite;
    // Set last, with no frame before the callback, so the countdown cannot change the value and
    // the comparison can be exact.
    sceneController::timeLeft = c.timeLeft;
    controller().OnAdReady(c.placement);
    EXPECT_EQ(sceneController::timeLeft, c.timeLeftAfter);
    EXPECT_EQ(plays("ShowAd"), c.rings ? 1 : 0);
}

// The clock goes from 4.5 to 10 when the video was asked for, the placement matches, time is left
// and the limit is clear; the rows from atZero on each break one of these and keep their clock.
// Sonido 0 silences the ring without stopping the restart.
INSTANTIATE_TEST_SUITE_P(
    Rules, AdsReadyTest,
    ::testing::Values(ReadyCase{"counting", true, "vidaExtra", 4.5f, false, 1, 10, true},
                      ReadyCase{"countingSilent", true, "vidaExtra", 4.5f, false, 0, 10, false},
                      ReadyCase{"atZero", true, "vidaExtra", 0, false, 1, 0, false},
                      ReadyCase{"belowZero", true, "vidaExtra", -0.01f, false, 1, -0.01f, false},
                      ReadyCase{"atLimit", true, "vidaExtra", 4.5f, true, 1, 4.5f, false},
                      ReadyCase{"otherVideo", true, "intromision", 4.5f, false, 1, 4.5f, false},
                      ReadyCase{"notAsked", false, "vidaExtra", 4.5f, false, 1, 4.5f, false}),
    [](const auto& info) { return std::string(info.param.name); });

class AdsAfterLeavingTest : public AdsControllerTest,
                            public ::testing::WithParamInterface<AdBehaviour> {};

TEST_P(AdsAfterLeavingTest, ACallbackAfterTheRunSceneWasLeftReachesNoController) {
    useAds(GetParam());
    begin();
    runAndDie();
    tap("ShowAd");
    ASSERT_TRUE(ads.videoShowing());
    eng.loadScene("Menu");
    frames(1);
    ASSERT_EQ(eng.activeSceneName(), "Menu");
    // The video must outlive the scene change, or its callback could have arrived while the
    // controller still existed.
    ASSERT_TRUE(ads.videoShowing());
    watchVideo();
    frames(2);
    EXPECT_FALSE(playerController::inmune) << "no second chance for a run that is gone";
    EXPECT_EQ(warnings("The ad did not finish due to an error."), 0);
    EXPECT_EQ(engine::log::count("Ads Error"), 0);
}

// A finished video would set the static inmune flag and a failed one would log a warning, so
// either case leaves a trace if a controller still listened.
INSTANTIATE_TEST_SUITE_P(FinishedOrFailed, AdsAfterLeavingTest,
                         ::testing::Values(AdBehaviour::Ready, AdBehaviour::Fail));

}  // namespace

namespace {

TEST_F(AdsControllerTest, SeveralRequestsBeforeTheAdIsReadyShowOneVideoForOneSecondChance) {
    useAds(AdBehaviour::Ready, 6);
    begin();
    runAndDie();
    ASSERT_FALSE(ads.isReady());
    for (int i = 0; i < 3; ++i) {
        controller().ShowAd("vidaExtra");
        frames(5);
    }
    for (int i = 0; i < 300 && !ads.videoShowing(); ++i)
        frames(1);
    ASSERT_TRUE(ads.videoShowing());
    watchVideo();
    // Leaves time for a second queued video to appear and be counted.
    frames(120);
    EXPECT_EQ(callCount("show vidaExtra"), 1);
    EXPECT_EQ(remaining(), "1/2") << "one second chance for one video";
}

}  // namespace
