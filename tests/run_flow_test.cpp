// One run in the run scene, headless: the paused start with the info panel or the intro, the
// countdown, pause, the underworld flash, the stuck sequence, leaving and restarting. The death
// and what follows it are in run_end_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "ads/anuncios.h"
#include "engine/cameras.h"
#include "engine/text.h"
#include "engine/timeline.h"
#include "engine/ui.h"
#include "run_flow_fixture.h"

namespace {

using engine::GameObject;
using testsupport::RunFlowTest;

// ---- The start of a run ----

TEST_F(RunFlowTest, FirstRunShowsTheInfoPanelAndTheCountdownFreesTheRunnerHalfASecondAfterGo) {
    loadRun(onlyBlock(1), false, false);  // a fresh store: "HasPlayed" missing
    frames(1);
    EXPECT_TRUE(run().infoPanel->activeSelf());
    EXPECT_FALSE(run().inGameGUI->activeSelf());
    EXPECT_TRUE(sceneController::pausa);
    // Baseline for both checks below that the runner has not moved: after three seconds behind the
    // panel and again 29 frames into the countdown.
    const float x0 = runner().position().x;
    seconds(3);
    EXPECT_NEAR(runner().position().x, x0, 1e-4) << "the world waits behind the info panel";
    EXPECT_TRUE(run().infoPanel->activeSelf());

    tap("CerrarInfo");
    EXPECT_TRUE(run().inGameGUI->activeSelf());
    EXPECT_FALSE(run().botonDePausa->interactable);
    EXPECT_TRUE(run().countdownTimeline->playing());
    // The click lands in the last frame of tap, so 57 and then 61 frames have passed since it, on
    // either side of the 60 frames that make one second.
    frames(57);
    EXPECT_TRUE(run().infoPanel->activeSelf()) << "the panel leaves for a second";
    frames(4);
    EXPECT_FALSE(run().infoPanel->activeSelf());

    // framesUntil gives -1 on a timeout, so the assertion fails if the object never comes on. It
    // stops in the first frame that shows it, which makes that frame the zero point for the counts
    // below.
    ASSERT_GT(framesUntil([&] { return run().countdownGO->activeSelf(); }), 0);
    EXPECT_EQ(engine::log::count("acaba countdown"), 0);
    // Half a second is 30 frames: at 29 the pause must still hold, and three frames later, at 32,
    // it must be over.
    frames(29);
    EXPECT_TRUE(sceneController::pausa);
    EXPECT_NEAR(runner().position().x, x0, 1e-4);
    frames(3);
    EXPECT_FALSE(sceneController::pausa);
    EXPECT_TRUE(run().botonDePausa->interactable);
    frames(10);
    EXPECT_GT(runner().position().x, x0 + 0.5f);
    // Gives a second finisher time to log before the count is read; checking at once could miss
    // it.
    seconds(1);
    EXPECT_EQ(engine::log::count("acaba countdown"), 1)
        << "countdownGO stays on for a few frames, yet only one finisher acts";
}

struct IntroCase {
    int vecesPerdido;
    bool introCamera;  // the intro camera is live for 2 s before the intro sequence
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IntroCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const IntroCase& c, std::ostream* os) {
    *os << "VecesPerdido " << c.vecesPerdido;
}

class RunIntroTest : public RunFlowTest, public ::testing::WithParamInterface<IntroCase> {};

// HasPlayed is 1 in both cases, so only VecesPerdido decides whether the intro camera comes first.
TEST_P(RunIntroTest, LaterRunsPlayTheIntroWithTheIntroCameraOnlyAfterTheMenu) {
    begin(1, GetParam().vecesPerdido);
    frames(1);
    EXPECT_FALSE(run().infoPanel->activeSelf());
    EXPECT_TRUE(run().inGameGUI->activeSelf());
    EXPECT_FALSE(run().botonDePausa->interactable);
    EXPECT_TRUE(sceneController::pausa);
    if (GetParam().introCamera) {
        EXPECT_EQ(live(), cam(run().vcamIntro));
        seconds(1.9);
        EXPECT_EQ(live(), cam(run().vcamIntro));
        EXPECT_FALSE(run().introTimeline->gameObject().activeSelf());
        // Brings the total to 2.05 s, just past the two seconds of the intro camera. In the case
        // without that camera the same expectations must hold after the very first frame.
        seconds(0.15);
    }
    EXPECT_TRUE(run().introTimeline->gameObject().activeSelf());
    EXPECT_EQ(live(), cam(run().vcam1));
    // Gives up silently after its frame limit, so the pause flag has to be checked again
    // afterwards.
    untilRunning();
    EXPECT_FALSE(sceneController::pausa);
    EXPECT_TRUE(run().botonDePausa->interactable);
}

INSTANTIATE_TEST_SUITE_P(ByRunsLost, RunIntroTest,
                         ::testing::Values(IntroCase{0, true}, IntroCase{2, false}));

TEST_F(RunFlowTest, ANewRunNeverStartsStuckOrImmune) {
    begin(1, 1);
    // Left over from a run that was left while stuck and immune.
    playerController::stuck = true;
    // Both flags are static and outlive a scene. They are set after begin has returned, so
    // clearing them during loading would not be enough: the next frame has to do it.
    playerController::inmune = true;
    frames(1);
    EXPECT_FALSE(playerController::stuck);
    EXPECT_FALSE(playerController::inmune);
    untilRunning();
    frames(10);
    EXPECT_TRUE(run().botonDePausa->interactable);
    EXPECT_FALSE(pc().inmuneUI->activeSelf());
}

TEST_F(RunFlowTest, FirstFrameLaysTheWholeInitialCourseWhilePaused) {
    begin(1, 1);
    frames(1);
    // The pointer steps from -7 to 13, 33 and 53. 33 is still short of -3 + 40 = 37, so one more
    // block is laid, and 53 is the first value beyond it. The pause must still hold here, or a
    // moving runner could have changed the sum.
    ASSERT_TRUE(sceneController::pausa);
    // From -7 in 20 m blocks until past the runner's x (-3) + 30 + 10.
    EXPECT_FLOAT_EQ(run().puntero, 53);
}

// ---- Pause ----

TEST_F(RunFlowTest, PauseFreezesAndResumingGoesThroughTheCountdown) {
    begin(1, 1);
    untilRunning();
    seconds(1);
    tap("botonDePausa");
    EXPECT_EQ(engine::log::count("Pausado"), 1);
    EXPECT_TRUE(sceneController::pausa);
    EXPECT_TRUE(run().pausePanel->activeSelf());
    EXPECT_FALSE(run().yaAcaboCountdown);
    EXPECT_EQ(audioCount("pause", "music_run"), 1);
    // The position is read a few frames into the pause, so movement in the frame of the tap itself
    // does not count against the freeze.
    frames(5);
    const float x0 = runner().position().x;
    seconds(1);
    EXPECT_NEAR(runner().position().x, x0, 1e-4);

    tap("QuitarPausa");
    EXPECT_EQ(engine::log::count("Despausado"), 1);
    EXPECT_FALSE(run().pausePanel->activeSelf());
    EXPECT_FALSE(run().botonDePausa->interactable);
    EXPECT_TRUE(sceneController::pausa) << "only the countdown ends the pause";
    // tap only needs to find the control and does not look at interactable, so the press is really
    // sent to the disabled button. The log count is cumulative: a second pause would raise it to
    // 2.
    tap("botonDePausa");
    EXPECT_EQ(engine::log::count("Pausado"), 1) << "the pause button is off during the countdown";

    ASSERT_GT(framesUntil([&] { return run().countdownGO->activeSelf(); }), 0);
    // The same bracket around 30 frames as after the info panel: still paused at 29, running by
    // 32.
    frames(29);
    EXPECT_TRUE(sceneController::pausa);
    frames(3);
    EXPECT_FALSE(sceneController::pausa);
    EXPECT_TRUE(run().botonDePausa->interactable);
    EXPECT_EQ(engine::log::count("acaba countdown"), 2);  // the intro's and this one
    EXPECT_EQ(audioCount("unpause", "music_run"), 1);
    frames(5);
    EXPECT_GT(runner().position().x, x0 + 0.2f);
}

TEST_F(RunFlowTest, InfoFromThePausePanelReturnsThroughTheCountdown) {
    begin(1, 1);
    untilRunning();
    tap("botonDePausa");
    tap("MostrarInfo");
    EXPECT_TRUE(run().infoPanel->activeSelf());
    EXPECT_FALSE(run().inGameGUI->activeSelf());
    EXPECT_FALSE(run().pausePanel->activeSelf());
    EXPECT_TRUE(sceneController::pausa);
    tap("CerrarInfo");
    EXPECT_TRUE(run().inGameGUI->activeSelf());
    // The countdown outlasts the second the panel takes to leave, so the panel must be gone once
    // the pause ends.
    untilRunning();
    EXPECT_FALSE(sceneController::pausa);
    EXPECT_FALSE(run().infoPanel->activeSelf());
}

// ---- The underworld flash ----

TEST_F(RunFlowTest, PortalsFlashTheOverlayOncePerTwoSeconds) {
    begin(1, 1, portalPairs());
    GameObject& flash = run().transicionNether->gameObject();
    frames(1);
    EXPECT_FALSE(flash.activeSelf());
    untilRunning();
    ASSERT_GT(framesUntil([&] { return flash.activeSelf(); }), 0);
    EXPECT_TRUE(sceneController::inNether);
    EXPECT_GT(run().transicionNether->alpha, 0.9f);
    // 90 frames are 1.5 s, less than the two seconds of a flash, so an exit found within this
    // limit falls inside the flash that the entrance started.
    ASSERT_GT(framesUntil([] { return !sceneController::inNether; }, 90), 0)
        << "the exit portal comes within the flash";
    EXPECT_TRUE(flash.activeSelf());
    // The flash ends 2 s after the first portal, whatever came after it.
    seconds(0.8);
    EXPECT_TRUE(flash.activeSelf());
    // Together with the 0.8 s above this allows 1.8 s after the exit portal. Had the exit
    // restarted the flash, it would last 2 s from there and this wait would return -1.
    const int left = framesUntil([&] { return !flash.activeSelf(); }, 60);
    ASSERT_GT(left, 0);
    seconds(0.15);
    EXPECT_NEAR(run().transicionNether->alpha, 1, 1e-3) << "opaque again for the next flash";
    ASSERT_GT(framesUntil([&] { return flash.activeSelf(); }, 120), 0) << "the next entrance";
    EXPECT_TRUE(sceneController::inNether);
}

// The method is called directly instead of through portals, so the gaps between calls are exact.
TEST_F(RunFlowTest, APortalDuringAFlashStartsNoOtherFlash) {
    begin(1, 1);
    GameObject& flash = run().transicionNether->gameObject();
    frames(1);
    run().TransicionNether();
    EXPECT_TRUE(flash.activeSelf());
    EXPECT_EQ(run().transicionNether->alpha, 1);
    seconds(1.5);
    run().TransicionNether();
    // 1.5 + 0.55 = 2.05 s after the first call. If the second call had restarted the flash, it
    // would stay on until 3.5 s.
    seconds(0.55);
    EXPECT_FALSE(flash.activeSelf()) << "two seconds after the first portal";
    seconds(0.55);
    // A flash of its own, which the ignored portal must not cut short.
    run().TransicionNether();
    EXPECT_TRUE(flash.activeSelf());
    // This flash began about 2.6 s after the first call. An end left pending by the ignored call
    // would come at 3.5 s, only 0.9 s into this one, and the check after 1.9 s would catch it.
    seconds(1.9);
    EXPECT_TRUE(flash.activeSelf());
    seconds(0.15);
    EXPECT_FALSE(flash.activeSelf());
}

// ---- The stuck sequence ----

class RunStuckTest : public RunFlowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RunStuckTest, AStillStuckRunnerIsRemovedAndAFreedOneIsLeftAlone) {
    const bool freed = GetParam();
    begin(1, 1);
    untilRunning();
    seconds(1);
    // What a stuck area does to a runner that is not immune.
    run().Atascado();
    playerController::stuck = true;
    EXPECT_TRUE(run().stuckTimeline->playing());
    EXPECT_NEAR(run().vcamStuck->position().x, run().vcam1->position().x + run().alejamientoStuck,
                1e-4);
    // The live camera is looked up after a frame, once the switch made by the sequence has had a
    // chance to take effect.
    frames(1);
    EXPECT_EQ(live(), cam(run().vcamStuck));
    if (freed) {
        seconds(1);
        playerController::stuck = false;
    }
    // The limit is the whole stuck wait plus ten frames. For the freed runner, who has already
    // used up a second of it, the search therefore runs well past the moment of removal, and -1
    // means the runner stayed on throughout.
    const int waited = framesUntil([&] { return !runner().activeSelf(); },
                                   static_cast<int>(run().tiempoHastaIntro * 60) + 10);
    if (freed) {
        EXPECT_EQ(waited, -1);
        EXPECT_FALSE(run().perdiste);
        return;
    }
    // The tolerance of two frames covers the frame already run after the sequence started, and
    // rounding.
    EXPECT_NEAR(waited, run().tiempoHastaIntro * 60, 2);
    frames(1);
    EXPECT_TRUE(run().perdiste);
    EXPECT_TRUE(run().continuePanel->activeSelf());

    run().Continuar();
    frames(1);
    EXPECT_FALSE(run().vcamStuck->activeSelf());
    EXPECT_EQ(live(), cam(run().vcam1)) << "the main camera is live after a second chance";
}

INSTANTIATE_TEST_SUITE_P(StuckOrFreed, RunStuckTest, ::testing::Bool());

TEST_F(RunFlowTest, TheStuckWaitRunsOnDuringAPauseAndItsDeathOpensTheOffer) {
    begin(1, 1);
    untilRunning();
    run().Atascado();
    playerController::stuck = true;
    tap("botonDePausa");
    ASSERT_TRUE(run().pausePanel->activeSelf());
    // The wait is counted from Atascado, before the tap, so this surely reaches its end if the
    // pause does not hold it up.
    seconds(run().tiempoHastaIntro + 0.1);
    EXPECT_FALSE(runner().activeSelf());
    EXPECT_TRUE(run().continuePanel->activeSelf());
    EXPECT_TRUE(run().pausePanel->activeSelf());
}

// ---- Leaving and restarting ----

class RunLeaveTest;

// Has to come before RunLeaveTest, which uses it as its parameter type; the forward declaration is
// enough for the function signature here.
struct LeaveCase {
    // Also becomes the suffix of the test name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* state;
    std::function<void(RunLeaveTest&)> reach;  // brings the run into the state
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.state;
}

// The steps are protected in the fixture, and the table's lambdas stand outside the class, so they
// go through these public wrappers.
class RunLeaveTest : public RunFlowTest, public ::testing::WithParamInterface<LeaveCase> {
public:
    // The fixture's steps, for the table below.
    void startAs(int hasPlayed, int veces) {
        begin(hasPlayed, veces);
        seconds(0.6);  // the ad service is ready: the banner can be loaded
        showBanner();
    }
    void running() {
        untilRunning();
        seconds(0.5);
    }
    void press(const char* control) { tap(control); }
    void kill() { die(); }
    void wait(double s) { seconds(s); }
};

TEST_P(RunLeaveTest, TheBackKeyLeavesForTheMenuWithAOneSecondFade) {
    GetParam().reach(*this);
    ASSERT_EQ(eng.activeSceneName(), "Run");
    // Read only after the state is reached, so changes made by a death on the way there are not
    // blamed on leaving. The default of -1 tells a missing counter from a stored 0.
    const int veces = prefs->getInt("VecesPerdido", -1);
    const int played = prefs->getInt("HasPlayed", -1);
    eng.pushKey(engine::Key::Escape, true);
    frames(1);
    eng.pushKey(engine::Key::Escape, false);
    EXPECT_FALSE(ads.bannerShowing());
    seconds(0.5);
    ASSERT_EQ(eng.activeSceneName(), "Run");
    EXPECT_GT(run().transicion->alpha, 0.3f);
    EXPECT_LT(run().transicion->alpha, 1);
    // About 0.9 s after the key the run scene must still be there; the next 0.15 s carry the total
    // past one second, when the menu takes over.
    seconds(0.4);
    EXPECT_EQ(eng.activeSceneName(), "Run");
    seconds(0.15);
    EXPECT_EQ(eng.activeSceneName(), "Menu");
    EXPECT_EQ(prefs->getInt("VecesPerdido", -1), veces) << "leaving counts nothing";
    EXPECT_EQ(prefs->getInt("HasPlayed", -1), played);
}

INSTANTIATE_TEST_SUITE_P(
    FromEveryState, RunLeaveTest,
    ::testing::Values(LeaveCase{"info", [](RunLeaveTest& t) { t.startAs(0, 0); }},
                      LeaveCase{"intro", [](RunLeaveTest& t) { t.startAs(1, 0); }},
                      LeaveCase{"countdown",
                                [](RunLeaveTest& t) {
                                    t.startAs(1, 1);
                                    t.running();
                                    t.press("botonDePausa");
                                    t.press("QuitarPausa");
                                    t.wait(0.5);
                                }},
                      LeaveCase{"running",
                                [](RunLeaveTest& t) {
                                    t.startAs(1, 1);
                                    t.running();
                                }},
                      LeaveCase{"paused",
                                [](RunLeaveTest& t) {
                                    t.startAs(1, 1);
                                    t.running();
                                    t.press("botonDePausa");
                                }},
                      LeaveCase{"offer",
                                [](RunLeaveTest& t) {
                                    t.startAs(1, 1);
                                    t.running();
                                    t.kill();
                                    t.wait(2);
                                }},
                      LeaveCase{"endScreen",
                                [](RunLeaveTest& t) {
                                    t.startAs(1, 1);
                                    t.running();
                                    t.kill();
                                    t.press("Rendirse");
                                    t.wait(1);
                                }}),
    [](const auto& info) { return std::string(info.param.state); });

TEST_F(RunFlowTest, TheMenuControlOfTheEndScreenLeavesWithTheSameFade) {
    begin(1, 1);
    untilRunning();
    die();
    tap("Rendirse");
    seconds(1);
    tap("BackToMenu");
    // The click came in the last frame of tap, so 0.9 s is just short of the full fade and the
    // next 0.15 s crosses it.
    seconds(0.9);
    ASSERT_EQ(eng.activeSceneName(), "Run");
    EXPECT_GT(run().transicion->alpha, 0.9f);
    seconds(0.15);
    EXPECT_EQ(eng.activeSceneName(), "Menu");
}

// Bounds on the fraction of restart calls that choose the video; 0 and 0 mean that no call may
// choose it.
struct RestartCase {
    int vecesPerdido;
    double minVideoShare, maxVideoShare;
};

void PrintTo(const RestartCase& c, std::ostream* os) {
    *os << "VecesPerdido " << c.vecesPerdido;
}

class RunRestartTest : public RunFlowTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RunRestartTest, RestartShowsTheBetweenRunVideoInSixOfTenCallsOnlyAfterFourRuns) {
    const RestartCase c = GetParam();
    // An ad service that never loads: six calls in ten ask for the video, and since none comes,
    // every call starts the next run.
    engine::LocalAdService::Settings never;
    never.behaviour = engine::AdBehaviour::Never;
    ads = engine::LocalAdService(never);
    begin(1, c.vecesPerdido);
    frames(1);
    // A reload leaves the scene name at "Run", so the name alone proves nothing. An object that
    // only the old scene holds shows by its absence that a new one was built.
    eng.scene().create("marker");
    constexpr int kCalls = 400;
    int videos = 0;
    for (int i = 0; i < kCalls; ++i) {
        // Cleared before each call, or a choice left from an earlier call would be counted again.
        adsController().myPlacementId.clear();
        run().RestartPartida();
        videos += adsController().myPlacementId == "intromision";
    }
    const double share = double(videos) / kCalls;
    // Six in ten of 400 calls is 240. The bounds 0.5 and 0.7 accept 200 to 280, about four
    // standard deviations either way, so chance alone should hardly ever fail this.
    EXPECT_GE(share, c.minVideoShare);
    EXPECT_LE(share, c.maxVideoShare);
    // The run scene is loaded again at the end of the frame, without a fade.
    frames(1);
    EXPECT_EQ(eng.activeSceneName(), "Run");
    EXPECT_EQ(eng.scene().findObject("marker"), nullptr);
}

// 3 and 4 are the two sides of the threshold; 9 shows that the share does not grow with further
// runs.
INSTANTIATE_TEST_SUITE_P(ByRunsLost, RunRestartTest,
                         ::testing::Values(RestartCase{3, 0, 0}, RestartCase{4, 0.5, 0.7},
                                           RestartCase{9, 0.5, 0.7}));

TEST_F(RunFlowTest, RestartWhenTheVideoIsChosenDoesNothingElse) {
    begin(1, 4);
    for (int i = 0; i < 120 && !ads.isReady(); ++i)
        frames(1);
    ASSERT_TRUE(ads.isReady()) << "a video to show";
    eng.scene().create("marker");
    // A draw above 0.4 picks the video.
    uint64_t seed = 1;
    while (engine::Random(seed).value() <= 0.4f)
        ++seed;
    // Seeded directly before the call, so the first draw RestartPartida makes is the one tested
    // above. Running frames in between could use up that draw.
    eng.random().setSeed(seed);
    run().RestartPartida();
    EXPECT_EQ(adsController().myPlacementId, "intromision");
    frames(1);
    // One frame is enough for a requested reload to replace the scene, so a surviving marker means
    // that none was requested.
    EXPECT_NE(eng.scene().findObject("marker"), nullptr);
}

}  // namespace
