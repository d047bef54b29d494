// One run in the run scene, headless: the paused start with the info panel or the intro, the
// countdown, pause, the death, the continue offer, the end screen and its records, the underworld
// flash, the stuck sequence, the camera shake, leaving and restarting.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ads/anuncios.h"
#include "content/BlockMaps.h"
#include "engine/cameras.h"
#include "engine/text.h"
#include "engine/timeline.h"
#include "engine/ui.h"
#include "run_fixture.h"

namespace {

using engine::GameObject;

constexpr float kStandY = -1.43f;  // where a second chance puts the runner

class RunFlowTest : public testsupport::RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        // Somewhere to leave to; what the menu does is not under test here.
        eng.registerScene("Menu", [](engine::Scene&) {});
    }

    // Loads the run scene with these run counters in the saved state (flat course by default).
    void begin(int hasPlayed, int vecesPerdido,
               const std::vector<content::BlockMap>& blocks = onlyBlock(1)) {
        prefs->setInt("HasPlayed", hasPlayed);
        prefs->setInt("VecesPerdido", vecesPerdido);
        loadRun(blocks, false, false);
    }
    // Frames until `done` holds; the number of frames it took, or -1.
    int framesUntil(const std::function<bool()>& done, int maxFrames = 1200) {
        for (int i = 1; i <= maxFrames; ++i) {
            frames(1);
            if (done())
                return i;
        }
        return -1;
    }
    // Switches the runner off as a hazard does; the next frame handles the death.
    void die() {
        pc().ChocaConObstaculo();
        frames(1);
    }
    // Puts the paused runner at x and lets one frame turn it into the distance.
    void standAt(float x) {
        runner().setPosition({x, kStandY, 0});
        frames(1);
    }
    int audioCount(const std::string& action, const std::string& clip) const {
        int n = 0;
        for (const auto& e : eng.audioLog())
            if (e.action == action && e.clip == clip)
                ++n;
        return n;
    }
    int callCount(const std::string& call) const {
        int n = 0;
        for (const auto& c : ads.calls())
            n += c == call;
        return n;
    }
    engine::VirtualCamera* cam(GameObject* o) { return o->GetComponent<engine::VirtualCamera>(); }
    engine::VirtualCamera* live() { return eng.cameras().live(); }
    engine::CameraNoise& noise() { return *run().vcam1->GetComponent<engine::CameraNoise>(); }
    anuncios& adsController() { return *eng.scene().findFirst<anuncios>(); }
    // Every block holds the underworld entrance and, 6 m after it, the exit: the runner passes two
    // portals within a second, then the next pair 20 m on.
    static std::vector<content::BlockMap> portalPairs() {
        std::vector<content::BlockMap> course = onlyBlock(22);
        for (auto& b : course) {
            if (b.index == 1)
                continue;
            for (const auto& o : std::vector<content::BlockObject>(b.objects)) {
                if (o.kind == content::BlockObject::Kind::Portal) {
                    content::BlockObject out = o;
                    out.entrada = false;
                    out.area.x += 6;
                    out.name = "portal out";
                    b.objects.push_back(out);
                }
            }
        }
        return course;
    }
    // Loads the local service's test banner, as the ads controller would on a lucky run.
    void showBanner() {
        ads.showBanner("banner");
        ASSERT_TRUE(ads.bannerShowing());
    }
};

// ---- The start of a run ----

TEST_F(RunFlowTest, FirstRunShowsTheInfoPanelAndTheCountdownFreesTheRunnerHalfASecondAfterGo) {
    loadRun(onlyBlock(1), false, false);  // a fresh store: "HasPlayed" missing
    frames(1);
    EXPECT_TRUE(run().infoPanel->activeSelf());
    EXPECT_FALSE(run().inGameGUI->activeSelf());
    EXPECT_TRUE(sceneController::pausa);
    const float x0 = runner().position().x;
    seconds(3);
    EXPECT_NEAR(runner().position().x, x0, 1e-4) << "the world waits behind the info panel";
    EXPECT_TRUE(run().infoPanel->activeSelf());

    tap("CerrarInfo");
    EXPECT_TRUE(run().inGameGUI->activeSelf());
    EXPECT_FALSE(run().botonDePausa->interactable);
    EXPECT_TRUE(run().countdownTimeline->playing());
    frames(57);
    EXPECT_TRUE(run().infoPanel->activeSelf()) << "the panel leaves for a second";
    frames(4);
    EXPECT_FALSE(run().infoPanel->activeSelf());

    ASSERT_GT(framesUntil([&] { return run().countdownGO->activeSelf(); }), 0);
    EXPECT_EQ(engine::log::count("acaba countdown"), 0);
    frames(29);
    EXPECT_TRUE(sceneController::pausa);
    EXPECT_NEAR(runner().position().x, x0, 1e-4);
    frames(3);
    EXPECT_FALSE(sceneController::pausa);
    EXPECT_TRUE(run().botonDePausa->interactable);
    frames(10);
    EXPECT_GT(runner().position().x, x0 + 0.5f);
    seconds(1);
    EXPECT_EQ(engine::log::count("acaba countdown"), 1)
        << "countdownGO stays on for a few frames, yet only one finisher acts";
}

struct IntroCase {
    int vecesPerdido;
    bool introCamera;  // the intro camera is live for 2 s before the intro sequence
};

void PrintTo(const IntroCase& c, std::ostream* os) {
    *os << "VecesPerdido " << c.vecesPerdido;
}

class RunIntroTest : public RunFlowTest, public ::testing::WithParamInterface<IntroCase> {};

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
        seconds(0.15);
    }
    EXPECT_TRUE(run().introTimeline->gameObject().activeSelf());
    EXPECT_EQ(live(), cam(run().vcam1));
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
    frames(5);
    const float x0 = runner().position().x;
    seconds(1);
    EXPECT_NEAR(runner().position().x, x0, 1e-4);

    tap("QuitarPausa");
    EXPECT_EQ(engine::log::count("Despausado"), 1);
    EXPECT_FALSE(run().pausePanel->activeSelf());
    EXPECT_FALSE(run().botonDePausa->interactable);
    EXPECT_TRUE(sceneController::pausa) << "only the countdown ends the pause";
    tap("botonDePausa");
    EXPECT_EQ(engine::log::count("Pausado"), 1) << "the pause button is off during the countdown";

    ASSERT_GT(framesUntil([&] { return run().countdownGO->activeSelf(); }), 0);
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
    untilRunning();
    EXPECT_FALSE(sceneController::pausa);
    EXPECT_FALSE(run().infoPanel->activeSelf());
}

// ---- The death ----

struct DeathCase {
    bool limite;
    int sonido;
};

void PrintTo(const DeathCase& c, std::ostream* os) {
    *os << "limite " << c.limite << ", Sonido " << c.sonido;
}

class RunDeathTest : public RunFlowTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(RunDeathTest, DeathOpensTheOfferOrAtTheAdLimitTheEndScreenInTheSameFrame) {
    const DeathCase c = GetParam();
    prefs->setInt("Sonido", c.sonido);
    begin(1, 1);
    untilRunning();
    seconds(1);
    showBanner();
    anuncios::limite = c.limite;
    const size_t before = eng.audioLog().size();
    die();

    EXPECT_TRUE(run().perdiste);
    EXPECT_TRUE(sceneController::pausa);
    EXPECT_FALSE(run().inGameGUI->activeSelf());
    EXPECT_FALSE(ads.bannerShowing());
    EXPECT_FLOAT_EQ(noise().amplitudeGain, run().ShakeAmplitude);
    EXPECT_EQ(run().continuePanel->activeSelf(), !c.limite);
    EXPECT_EQ(run().endPanel->activeSelf(), c.limite);
    if (c.limite) {
        EXPECT_GT(prefs->getInt("HighScore", 0), 0) << "stored in the frame of the death";
    }
    // The hit sound, then the music stops.
    int hit = -1, stop = -1;
    const auto& audio = eng.audioLog();
    for (size_t i = before; i < audio.size(); ++i) {
        if (audio[i].action == "playOneShot" && audio[i].clip == "hit" && hit < 0)
            hit = static_cast<int>(i);
        if (audio[i].action == "stop" && audio[i].clip == "music_run" && stop < 0)
            stop = static_cast<int>(i);
    }
    ASSERT_GE(stop, 0);
    if (c.sonido == 1) {
        ASSERT_GE(hit, 0);
        EXPECT_LT(hit, stop);
    } else {
        EXPECT_LT(hit, 0);
    }

    // Later frames with the runner still off do none of it again.
    seconds(1);
    EXPECT_EQ(audioCount("playOneShot", "hit"), c.sonido == 1 ? 1 : 0);
    EXPECT_EQ(audioCount("stop", "music_run"), 1);
    EXPECT_EQ(callCount("hideBanner"), 1);
    EXPECT_EQ(run().endPanel->activeSelf(), c.limite);
}

INSTANTIATE_TEST_SUITE_P(LimitAndSound, RunDeathTest,
                         ::testing::Values(DeathCase{false, 1}, DeathCase{true, 1},
                                           DeathCase{false, 0}));

TEST_F(RunFlowTest, ADeathShakesTheCameraForItsDurationAtTheSetGains) {
    begin(1, 1);
    // Whatever the editor left, there is no shake before a death.
    noise().amplitudeGain = 0.7f;
    noise().frequencyGain = 0.5f;
    frames(1);
    EXPECT_EQ(noise().amplitudeGain, 0);
    EXPECT_EQ(noise().frequencyGain, 0.5f);
    untilRunning();
    die();
    int shaking = 1;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        if (noise().amplitudeGain == run().ShakeAmplitude) {
            EXPECT_EQ(noise().frequencyGain, run().ShakeFrequency);
            ++shaking;
        }
    }
    EXPECT_NEAR(shaking, run().ShakeDuration * 60, 1.5);
    EXPECT_EQ(noise().amplitudeGain, 0);
    EXPECT_EQ(noise().frequencyGain, run().ShakeFrequency);
}

// ---- Distance, high score and the end screen ----

TEST_F(RunFlowTest, TheDistanceLabelShowsWholeMetresInFourDigits) {
    begin(1, 1);
    frames(1);
    const std::pair<float, const char*> cases[] = {
        {0.4f, "0000 m"},   {9.99f, "0009 m"},   {10, "0010 m"},
        {41.7f, "0041 m"},  {99.9f, "0099 m"},   {512.3f, "0512 m"},
        {999.9f, "0999 m"}, {1000.2f, "1000 m"}, {1234, "1234 m"},
    };
    for (const auto& [x, text] : cases) {
        standAt(x);
        EXPECT_EQ(run().puntuacionInGame->text, text) << "x " << x;
    }
}

struct RecordCase {
    float x;
    int savedHighScore;  // 0: none saved
    int sonido;
    bool newRecord;
    int highScoreAfter;
    const char* distanceText;
    const char* highScoreText;
};

void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << "x " << c.x << " over " << c.savedHighScore << ", Sonido " << c.sonido;
}

class RunRecordTest : public RunFlowTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RunRecordTest, TheEndScreenShowsTheDistanceAndTheHighScoreWithTheRecordNotice) {
    const RecordCase c = GetParam();
    if (c.savedHighScore > 0)
        prefs->setInt("HighScore", c.savedHighScore);
    prefs->setInt("Sonido", c.sonido);
    begin(1, 1);
    frames(1);
    const std::string highScoreAtStart = run().highScoreInGame->text;
    EXPECT_EQ(highScoreAtStart, sceneController::textoDistancia(c.savedHighScore));
    standAt(c.x);
    die();
    auto& slide = *run().endPanel->GetComponent<engine::RectTransform>();
    const engine::Vec2 placed = slide.anchoredPosition;
    run().Rendirse();

    EXPECT_TRUE(run().endPanel->activeSelf());
    EXPECT_EQ(prefs->getInt("HighScore", 0), c.highScoreAfter);
    EXPECT_EQ(run().textoPuntuacion->text, c.distanceText);
    EXPECT_EQ(run().textoHighScore->text, c.highScoreText);
    EXPECT_EQ(run().highScoreInGame->text, highScoreAtStart) << "written once, at the start";

    frames(16);
    EXPECT_EQ(audioCount("playOneShot", "swoosh"), 0);
    EXPECT_EQ(slide.anchoredPosition.y, placed.y);
    frames(4);
    EXPECT_EQ(audioCount("playOneShot", "swoosh"), c.sonido == 1 ? 1 : 0);
    frames(32);  // 0.87 s
    EXPECT_FALSE(run().newRecordPanel->activeSelf());
    EXPECT_NEAR(slide.anchoredPosition.x, 0, 1e-3);
    EXPECT_NEAR(slide.anchoredPosition.y, 0, 1e-3);
    frames(4);  // 0.93 s
    EXPECT_EQ(run().newRecordPanel->activeSelf(), c.newRecord);
    frames(116);  // 2.87 s
    EXPECT_EQ(run().newRecordPanel->activeSelf(), c.newRecord);
    frames(4);  // 2.93 s
    EXPECT_FALSE(run().newRecordPanel->activeSelf());
    EXPECT_EQ(prefs->getInt("HighScore", 0), c.highScoreAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Records, RunRecordTest,
    ::testing::Values(RecordCase{250.5f, 250, 1, false, 250, "0250 m", "0250 m"},
                      RecordCase{251.2f, 250, 1, true, 251, "0251 m", "0251 m"},
                      RecordCase{41.7f, 0, 1, true, 41, "0041 m", "0041 m"},
                      RecordCase{100.3f, 1234, 0, false, 1234, "0100 m", "1234 m"},
                      RecordCase{1500.5f, 1499, 0, true, 1500, "1500 m", "1500 m"}));

struct DistanceChallengeCase {
    float x;
    int mision6, mision4, mision17;  // progress after the end screen
};

void PrintTo(const DistanceChallengeCase& c, std::ostream* os) {
    *os << "x " << c.x;
}

class RunDistanceChallengeTest : public RunFlowTest,
                                 public ::testing::WithParamInterface<DistanceChallengeCase> {};

TEST_P(RunDistanceChallengeTest, TheEndScreenReportsTheRunToTheChallenges) {
    const DistanceChallengeCase c = GetParam();
    for (int n : {4, 5, 6, 10, 16, 17})
        prefs->setInt("myList_" + std::to_string(n), 1);
    prefs->setInt("Mision_5", 3);
    prefs->setInt("Mision_10", 7);
    begin(1, 2);
    frames(1);
    standAt(c.x);
    die();
    run().Rendirse();
    EXPECT_EQ(prefs->getInt("Mision_6", 0), c.mision6);
    EXPECT_EQ(prefs->getInt("Mision_4", 0), c.mision4);
    EXPECT_EQ(prefs->getInt("Mision_17", 0), c.mision17);
    EXPECT_EQ(prefs->getInt("Mision_10", -1), 0) << "the one-run jump count starts again";
    EXPECT_EQ(prefs->getInt("VecesPerdido", 0), 3);
    EXPECT_EQ(prefs->getInt("Mision_5", 0), 3) << "the run counters wait 0.3 s";
    EXPECT_EQ(prefs->getInt("Mision_16", 0), 0);
    frames(20);
    EXPECT_EQ(prefs->getInt("Mision_5", 0), 4);
    EXPECT_EQ(prefs->getInt("Mision_16", 0), 1);
    EXPECT_EQ(prefs->getInt("Mision_6", 0), c.mision6);
}

INSTANTIATE_TEST_SUITE_P(ByDistance, RunDistanceChallengeTest,
                         ::testing::Values(DistanceChallengeCase{499.9f, 0, 0, 0},
                                           DistanceChallengeCase{500, 1, 0, 0},
                                           DistanceChallengeCase{1000, 1, 100, 0},
                                           DistanceChallengeCase{1500, 1, 100, 100}));

class RunCountersTest : public RunFlowTest,
                        public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(RunCountersTest, EveryEndScreenCountsTheRunAndTheFirstMarksTheGameAsPlayed) {
    const auto [hasPlayed, veces] = GetParam();
    begin(hasPlayed, veces);
    frames(1);
    die();
    run().Rendirse();
    EXPECT_EQ(prefs->getInt("HasPlayed", 0), 1);
    EXPECT_EQ(prefs->getInt("VecesPerdido", 0), veces + 1);
}

// HasPlayed, VecesPerdido before the end screen.
INSTANTIATE_TEST_SUITE_P(FirstAndLater, RunCountersTest,
                         ::testing::Values(std::pair{0, 0}, std::pair{1, 3}));

struct JumpChallengeCase {
    int drawn;       // myList_10
    int countSoFar;  // Mision_10 before the end screen
    int after;
    int highlight;  // questsBrillando after; -1: not checked
};

void PrintTo(const JumpChallengeCase& c, std::ostream* os) {
    *os << "myList_10 " << c.drawn << ", Mision_10 " << c.countSoFar;
}

class RunJumpChallengeTest : public RunFlowTest,
                             public ::testing::WithParamInterface<JumpChallengeCase> {};

TEST_P(RunJumpChallengeTest, FortyJumpsInOneRunCompleteTheChallengeBeforeTheCountResets) {
    const JumpChallengeCase c = GetParam();
    prefs->setInt("myList_10", c.drawn);
    prefs->setInt("Mision_10", c.countSoFar);
    begin(1, 1);
    frames(1);
    die();
    run().Rendirse();
    EXPECT_EQ(prefs->getInt("Mision_10", -1), c.after);
    if (c.highlight >= 0) {
        EXPECT_EQ(prefs->getInt("questsBrillando", 0), c.highlight);
    }
}

INSTANTIATE_TEST_SUITE_P(ByCountAndDraw, RunJumpChallengeTest,
                         ::testing::Values(JumpChallengeCase{1, 40, 100, 1},
                                           JumpChallengeCase{1, 39, 0, 0},
                                           JumpChallengeCase{0, 40, 0, 0},
                                           JumpChallengeCase{1, 100, 100, -1}));

// ---- The continue offer and the error panel ----

TEST_F(RunFlowTest, AnOfferLeftAloneCountsTenToZeroThenGivesUp) {
    begin(1, 1);
    untilRunning();
    die();
    std::vector<std::string> shown{run().cuentaAtras->text};
    int zeroAt = -1, closedAt = -1;
    for (int i = 0; i < 700 && closedAt < 0; ++i) {
        frames(1);
        if (!run().continuePanel->activeSelf()) {
            closedAt = i;
            break;
        }
        const std::string& t = run().cuentaAtras->text;
        if (t != shown.back())
            shown.push_back(t);
        if (t == "0" && zeroAt < 0)
            zeroAt = i;
        if (t == "5") {
            EXPECT_NEAR(run().timer->fillAmount, sceneController::timeLeft / 10, 1e-6);
        }
    }
    EXPECT_EQ(shown,
              (std::vector<std::string>{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
    ASSERT_GE(zeroAt, 0);
    EXPECT_EQ(closedAt, zeroAt + 1);
    EXPECT_TRUE(run().endPanel->activeSelf());
    EXPECT_EQ(sceneController::timeLeft, 10);
}

TEST_F(RunFlowTest, TimeLeftOfExactlyZeroGivesUpInTheNextFrame) {
    begin(1, 1);
    frames(1);
    die();
    sceneController::timeLeft = 0;
    frames(1);
    EXPECT_FALSE(run().continuePanel->activeSelf());
    EXPECT_TRUE(run().endPanel->activeSelf());
    EXPECT_EQ(sceneController::timeLeft, 10);
}

TEST_F(RunFlowTest, DecliningStartsTheEndScreenAtOnce) {
    begin(1, 1);
    frames(1);
    die();
    ASSERT_GT(framesUntil([] { return sceneController::timeLeft <= 7.3f; }), 0);
    tap("Rendirse");
    EXPECT_FALSE(run().continuePanel->activeSelf());
    EXPECT_TRUE(run().endPanel->activeSelf());
    EXPECT_EQ(sceneController::timeLeft, 10);
    EXPECT_EQ(prefs->getInt("VecesPerdido", 0), 2);
}

TEST_F(RunFlowTest, ContinuarBringsTheRunnerBackFiveMetresOnImmuneAndRunning) {
    begin(1, 1);
    untilRunning();
    seconds(2);
    const int speed = pc().velocidad;
    die();
    const engine::Vec3 at = runner().position();
    run().ErrorMessage(4);
    seconds(2);
    ASSERT_TRUE(run().errorPanel->activeSelf());

    run().Continuar();
    EXPECT_FALSE(run().errorPanel->activeSelf());
    EXPECT_FALSE(run().continuePanel->activeSelf());
    EXPECT_TRUE(run().inGameGUI->activeSelf());
    EXPECT_FALSE(sceneController::pausa);
    EXPECT_EQ(sceneController::timeLeft, 10);
    EXPECT_TRUE(runner().activeSelf());
    EXPECT_TRUE(playerController::inmune);
    EXPECT_NEAR(runner().position().x, at.x + 5, 1e-4);
    EXPECT_NEAR(runner().position().y, kStandY, 1e-4);
    EXPECT_EQ(run().transicion->alpha, 1) << "black at once";

    frames(1);
    EXPECT_GT(runner().position().x, at.x + 5) << "no countdown";
    EXPECT_LT(run().transicion->alpha, 1);
    EXPECT_GT(run().transicion->alpha, 0.5f);
    EXPECT_EQ(run().puntos, std::floor(runner().position().x));
    seconds(2);
    EXPECT_NEAR(run().transicion->alpha, 0, 1e-3);
    EXPECT_EQ(pc().velocidad, speed);
    EXPECT_TRUE(runner().activeSelf());

    die();
    EXPECT_TRUE(run().continuePanel->activeSelf()) << "the next death is offered again";
}

TEST_F(RunFlowTest, ErrorMessagesShowTheirNumberedText) {
    begin(1, 1);
    frames(1);
    const std::pair<int, const char*> messages[] = {
        {1, "ERROR #1 - The ad couldn't load"},
        {2, "ERROR #2 - The ad was skipped before reaching the end"},
        {3, "ERROR #3 - The ad didn't finish playing"},
        {4, "ERROR #4 - Ad not ready"},
    };
    for (const auto& [n, text] : messages) {
        run().ErrorMessage(n);
        EXPECT_TRUE(run().errorPanel->activeSelf()) << n;
        EXPECT_EQ(run().errorText->text, text) << n;
        tap("CerrarError");
        EXPECT_FALSE(run().errorPanel->activeSelf()) << n;
    }
    run().ErrorMessage(2);
    run().ErrorMessage(2);
    EXPECT_TRUE(run().errorPanel->activeSelf());
    EXPECT_EQ(run().errorText->text, messages[1].second);
    run().CerrarError();
    run().CerrarError();
    EXPECT_FALSE(run().errorPanel->activeSelf());
    run().ErrorMessage(9);
    EXPECT_TRUE(run().errorPanel->activeSelf());
    EXPECT_EQ(run().errorText->text, messages[1].second) << "an unknown number keeps the text";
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
    ASSERT_GT(framesUntil([] { return !sceneController::inNether; }, 90), 0)
        << "the exit portal comes within the flash";
    EXPECT_TRUE(flash.activeSelf());
    // The flash ends 2 s after the first portal, whatever came after it.
    seconds(0.8);
    EXPECT_TRUE(flash.activeSelf());
    const int left = framesUntil([&] { return !flash.activeSelf(); }, 60);
    ASSERT_GT(left, 0);
    seconds(0.15);
    EXPECT_NEAR(run().transicionNether->alpha, 1, 1e-3) << "opaque again for the next flash";
    ASSERT_GT(framesUntil([&] { return flash.activeSelf(); }, 120), 0) << "the next entrance";
    EXPECT_TRUE(sceneController::inNether);
}

TEST_F(RunFlowTest, APortalDuringAFlashStartsNoOtherFlash) {
    begin(1, 1);
    GameObject& flash = run().transicionNether->gameObject();
    frames(1);
    run().TransicionNether();
    EXPECT_TRUE(flash.activeSelf());
    EXPECT_EQ(run().transicionNether->alpha, 1);
    seconds(1.5);
    run().TransicionNether();
    seconds(0.55);
    EXPECT_FALSE(flash.activeSelf()) << "two seconds after the first portal";
    seconds(0.55);
    // A flash of its own, which the ignored portal must not cut short.
    run().TransicionNether();
    EXPECT_TRUE(flash.activeSelf());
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
    frames(1);
    EXPECT_EQ(live(), cam(run().vcamStuck));
    if (freed) {
        seconds(1);
        playerController::stuck = false;
    }
    const int waited = framesUntil([&] { return !runner().activeSelf(); },
                                   static_cast<int>(run().tiempoHastaIntro * 60) + 10);
    if (freed) {
        EXPECT_EQ(waited, -1);
        EXPECT_FALSE(run().perdiste);
        return;
    }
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
    seconds(run().tiempoHastaIntro + 0.1);
    EXPECT_FALSE(runner().activeSelf());
    EXPECT_TRUE(run().continuePanel->activeSelf());
    EXPECT_TRUE(run().pausePanel->activeSelf());
}

// ---- Leaving and restarting ----

class RunLeaveTest;

struct LeaveCase {
    const char* state;
    std::function<void(RunLeaveTest&)> reach;  // brings the run into the state
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.state;
}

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
    seconds(0.9);
    ASSERT_EQ(eng.activeSceneName(), "Run");
    EXPECT_GT(run().transicion->alpha, 0.9f);
    seconds(0.15);
    EXPECT_EQ(eng.activeSceneName(), "Menu");
}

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
    // An ad service that never loads: a requested video waits and the scene stays.
    engine::LocalAdService::Settings never;
    never.behaviour = engine::AdBehaviour::Never;
    ads = engine::LocalAdService(never);
    begin(1, c.vecesPerdido);
    frames(1);
    eng.scene().create("marker");
    constexpr int kCalls = 400;
    int videos = 0;
    for (int i = 0; i < kCalls; ++i) {
        adsController().myPlacementId.clear();
        run().RestartPartida();
        videos += adsController().myPlacementId == "intromision";
    }
    const double share = double(videos) / kCalls;
    EXPECT_GE(share, c.minVideoShare);
    EXPECT_LE(share, c.maxVideoShare);
    // The other calls reload the run scene at the end of the frame, without a fade.
    frames(1);
    EXPECT_EQ(eng.activeSceneName(), "Run");
    EXPECT_EQ(eng.scene().findObject("marker"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(ByRunsLost, RunRestartTest,
                         ::testing::Values(RestartCase{3, 0, 0}, RestartCase{4, 0.5, 0.7},
                                           RestartCase{9, 0.5, 0.7}));

TEST_F(RunFlowTest, RestartWhenTheVideoIsChosenDoesNothingElse) {
    begin(1, 4);
    frames(1);
    eng.scene().create("marker");
    // A draw above 0.4 picks the video.
    uint64_t seed = 1;
    while (engine::Random(seed).value() <= 0.4f)
        ++seed;
    eng.random().setSeed(seed);
    run().RestartPartida();
    EXPECT_EQ(adsController().myPlacementId, "intromision");
    frames(1);
    EXPECT_NE(eng.scene().findObject("marker"), nullptr);
}

}  // namespace
