// The end of a run in the run scene, headless: the death and its camera shake, the end screen with
// the distance, the records and the challenges it reports, the continue offer and the error panel.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ads/anuncios.h"
#include "engine/cameras.h"
#include "engine/text.h"
#include "engine/ui.h"
#include "run_flow_fixture.h"

namespace {

using testsupport::kStandY;
using testsupport::RunFlowTest;

// ---- The death ----

struct DeathCase {
    // Goes into anuncios::limite before the death: false leads to the continue offer, true
    // straight to the end screen.
    bool limite;
    // Stored as the "Sonido" preference: with 1 the hit is heard, with 0 it is not. The music's
    // stop is expected either way.
    int sonido;
};

// GoogleTest finds PrintTo through the argument's namespace and uses it to describe a failing
// parameter, so it has to stay in the same namespace as the struct.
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
    // The log already holds the sounds of the run so far; searching from this length on finds only
    // those of the death.
    const size_t before = eng.audioLog().size();
    die();

    // No frame is stepped between die() and these checks, so all of this has to be done by the
    // time die() returns.
    EXPECT_TRUE(run().perdiste);
    EXPECT_TRUE(sceneController::pausa);
    EXPECT_FALSE(run().inGameGUI->activeSelf());
    EXPECT_FALSE(ads.bannerShowing());
    EXPECT_FLOAT_EQ(noise().amplitudeGain, run().ShakeAmplitude);
    // One of the two panels is open and the other closed, depending on the limit alone.
    EXPECT_EQ(run().continuePanel->activeSelf(), !c.limite);
    EXPECT_EQ(run().endPanel->activeSelf(), c.limite);
    // This test stores no high score of its own, so a value above 0 comes from the run that has
    // just ended. With the offer open nothing is checked, as the run may still go on.
    if (c.limite) {
        EXPECT_GT(prefs->getInt("HighScore", 0), 0) << "stored in the frame of the death";
    }
    // The hit sound, then the music stops.
    int hit = -1, stop = -1;
    // hit and stop take the log index of the first match after the death and stay -1 when there is
    // none, so comparing the indexes compares the order of the sounds.
    const auto& audio = eng.audioLog();
    for (size_t i = before; i < audio.size(); ++i) {
        if (audio[i].action == "playOneShot" && audio[i].clip == "hit" && hit < 0)
            hit = static_cast<int>(i);
        if (audio[i].action == "stop" && audio[i].clip == "music_run" && stop < 0)
            stop = static_cast<int>(i);
    }
    // Checked before the order, since a stop left at -1 would make the comparison below
    // meaningless.
    ASSERT_GE(stop, 0);
    if (c.sonido == 1) {
        ASSERT_GE(hit, 0);
        EXPECT_LT(hit, stop);
    } else {
        EXPECT_LT(hit, 0);
    }

    // Later frames with the runner still off do none of it again.
    seconds(1);
    // These counts take in the second just played, so a death handled again in a later frame would
    // push them above one.
    EXPECT_EQ(audioCount("playOneShot", "hit"), c.sonido == 1 ? 1 : 0);
    EXPECT_EQ(audioCount("stop", "music_run"), 1);
    EXPECT_EQ(callCount("hideBanner"), 1);
    EXPECT_EQ(run().endPanel->activeSelf(), c.limite);
}

// The offer is tried with sound on and off, the ad limit with sound on.
INSTANTIATE_TEST_SUITE_P(LimitAndSound, RunDeathTest,
                         ::testing::Values(DeathCase{false, 1}, DeathCase{true, 1},
                                           DeathCase{false, 0}));

TEST_F(RunFlowTest, ADeathShakesTheCameraForItsDurationAtTheSetGains) {
    begin(1, 1);
    // Whatever the editor left, there is no shake before a death.
    noise().amplitudeGain = 0.7f;
    // Only the amplitude is cleared at the start; the frequency keeps this 0.5 until a death sets
    // it.
    noise().frequencyGain = 0.5f;
    frames(1);
    EXPECT_EQ(noise().amplitudeGain, 0);
    EXPECT_EQ(noise().frequencyGain, 0.5f);
    untilRunning();
    die();
    // Starts at 1 because the shake is already on when die() returns, before the first frame of
    // the loop.
    int shaking = 1;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        if (noise().amplitudeGain == run().ShakeAmplitude) {
            EXPECT_EQ(noise().frequencyGain, run().ShakeFrequency);
            ++shaking;
        }
    }
    // At 60 frames a second the count should be the duration times 60, give or take the frame at
    // either edge. A duration of 0.5 s, for example, would give about 30. The loop watches one
    // second, so the duration has to stay below that for the amplitude to be back at 0 afterwards.
    EXPECT_NEAR(shaking, run().ShakeDuration * 60, 1.5);
    EXPECT_EQ(noise().amplitudeGain, 0);
    // The shake ends by its amplitude alone; the frequency stays as the death set it.
    EXPECT_EQ(noise().frequencyGain, run().ShakeFrequency);
}

// ---- Distance, high score and the end screen ----

TEST_F(RunFlowTest, TheDistanceLabelShowsWholeMetresInFourDigits) {
    begin(1, 1);
    frames(1);
    // The fraction is cut, not rounded: 9.99 shows 0009 and 999.9 shows 0999. Shorter numbers are
    // filled with zeros up to four digits.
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
    // Where the runner is put before the death, which is also the distance in metres.
    float x;
    int savedHighScore;  // 0: none saved
    int sonido;
    // Whether the record notice appears for a while on the end screen.
    bool newRecord;
    // The greater of the saved high score and the whole metres run.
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
    // With 0 the key is left out of the store, so that case covers a first run with no high score
    // saved.
    if (c.savedHighScore > 0)
        prefs->setInt("HighScore", c.savedHighScore);
    prefs->setInt("Sonido", c.sonido);
    begin(1, 1);
    frames(1);
    // Kept to show that the label in the game still has its starting text after a new record has
    // been stored.
    const std::string highScoreAtStart = run().highScoreInGame->text;
    EXPECT_EQ(highScoreAtStart, sceneController::textoDistancia(c.savedHighScore));
    standAt(c.x);
    die();
    auto& slide = *run().endPanel->GetComponent<engine::RectTransform>();
    // Read before the end screen opens, this is where the panel waits until its slide begins.
    const engine::Vec2 placed = slide.anchoredPosition;
    // The checks up to the next frames() call see what Rendirse does by itself: the panel, the
    // stored high score and both texts are ready without a frame passing.
    run().Rendirse();

    EXPECT_TRUE(run().endPanel->activeSelf());
    EXPECT_EQ(prefs->getInt("HighScore", 0), c.highScoreAfter);
    EXPECT_EQ(run().textoPuntuacion->text, c.distanceText);
    EXPECT_EQ(run().textoHighScore->text, c.highScoreText);
    EXPECT_EQ(run().highScoreInGame->text, highScoreAtStart) << "written once, at the start";

    // Time on the end screen adds up at 60 frames a second. After 16 frames (0.27 s) nothing has
    // moved; after 20 (0.33 s) the swoosh has played, so the slide's wait ends in between.
    frames(16);
    EXPECT_EQ(audioCount("playOneShot", "swoosh"), 0);
    EXPECT_EQ(slide.anchoredPosition.y, placed.y);
    frames(4);
    EXPECT_EQ(audioCount("playOneShot", "swoosh"), c.sonido == 1 ? 1 : 0);
    frames(32);  // 0.87 s
    EXPECT_FALSE(run().newRecordPanel->activeSelf());
    // The panel has to reach its place at the origin before the record notice opens over it.
    EXPECT_NEAR(slide.anchoredPosition.x, 0, 1e-3);
    EXPECT_NEAR(slide.anchoredPosition.y, 0, 1e-3);
    frames(4);  // 0.93 s
    EXPECT_EQ(run().newRecordPanel->activeSelf(), c.newRecord);
    // In all 172 frames: the notice is still up at 2.87 s and gone at 2.93 s, about two seconds
    // after it opened.
    frames(116);  // 2.87 s
    EXPECT_EQ(run().newRecordPanel->activeSelf(), c.newRecord);
    frames(4);  // 2.93 s
    EXPECT_FALSE(run().newRecordPanel->activeSelf());
    EXPECT_EQ(prefs->getInt("HighScore", 0), c.highScoreAfter);
}

// Records are decided in whole metres: 250.5 against 250 counts as 250 and is no record, while
// 251.2 counts as 251 and is one. The last case beats 1499 with the sound off, so the notice
// cannot depend on the sound.
INSTANTIATE_TEST_SUITE_P(
    Records, RunRecordTest,
    ::testing::Values(RecordCase{250.5f, 250, 1, false, 250, "0250 m", "0250 m"},
                      RecordCase{251.2f, 250, 1, true, 251, "0251 m", "0251 m"},
                      RecordCase{41.7f, 0, 1, true, 41, "0041 m", "0041 m"},
                      RecordCase{100.3f, 1234, 0, false, 1234, "0100 m", "1234 m"},
                      RecordCase{1500.5f, 1499, 0, true, 1500, "1500 m", "1500 m"}));

struct DistanceChallengeCase {
    float x;
    // Mision_6 goes up by one, while Mision_4 and Mision_17 jump straight to 100.
    int mision6, mision4, mision17;  // progress after the end screen
};

void PrintTo(const DistanceChallengeCase& c, std::ostream* os) {
    *os << "x " << c.x;
}

class RunDistanceChallengeTest : public RunFlowTest,
                                 public ::testing::WithParamInterface<DistanceChallengeCase> {};

TEST_P(RunDistanceChallengeTest, TheEndScreenReportsTheRunToTheChallenges) {
    const DistanceChallengeCase c = GetParam();
    // A challenge makes progress only when its myList entry is 1, so each one checked here is
    // switched on first.
    for (int n : {4, 5, 6, 10, 16, 17})
        prefs->setInt("myList_" + std::to_string(n), 1);
    // Starting values other than 0 let the checks tell a count that went up (3 to 4) from one that
    // was reset (7 to 0).
    prefs->setInt("Mision_5", 3);
    prefs->setInt("Mision_10", 7);
    // The arguments are HasPlayed and VecesPerdido before the run, so the 2 here becomes the 3
    // expected below.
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
    // 20 frames are 0.33 s, just past the wait of 0.3 s.
    frames(20);
    EXPECT_EQ(prefs->getInt("Mision_5", 0), 4);
    EXPECT_EQ(prefs->getInt("Mision_16", 0), 1);
    // The distance was already reported when the end screen opened; the later step must not report
    // it a second time.
    EXPECT_EQ(prefs->getInt("Mision_6", 0), c.mision6);
}

// The limits are inclusive: 499.9 earns nothing and exactly 500 counts. A longer run also earns
// the shorter ones, so 1500 moves all three.
INSTANTIATE_TEST_SUITE_P(ByDistance, RunDistanceChallengeTest,
                         ::testing::Values(DistanceChallengeCase{499.9f, 0, 0, 0},
                                           DistanceChallengeCase{500, 1, 0, 0},
                                           DistanceChallengeCase{1000, 1, 100, 0},
                                           DistanceChallengeCase{1500, 1, 100, 100}));

class RunCountersTest : public RunFlowTest,
                        public ::testing::WithParamInterface<std::pair<int, int>> {};

// HasPlayed has to end as 1 from either starting value, while VecesPerdido goes up by one whatever
// it was.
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

// The program keeps the ended run's replay when it hears of the end: once per end screen, never
// for the offer of a second chance, and with the run already counted and its record stored.
struct Told {
    std::string name;
    int vecesPerdido, highScore;  // as stored when told
    // Lets the test compare the whole list of calls at once, so an extra or missing call fails as
    // well as a wrong value.
    bool operator==(const Told&) const = default;
};

void PrintTo(const Told& t, std::ostream* os) {
    *os << t.name << " with VecesPerdido " << t.vecesPerdido << ", HighScore " << t.highScore;
}

class RunEndedEventTest : public RunFlowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RunEndedEventTest, TheEndScreenTellsTheProgramOnceWithTheRunCounted) {
    const bool atAdLimit = GetParam();  // the death opens the end screen itself
    // Lower than the 250 m run below, so the run sets a record and the stored value has to change
    // before the program is told.
    prefs->setInt("HighScore", 100);
    begin(1, 4);
    frames(1);
    standAt(250);
    anuncios::limite = atAdLimit;
    std::vector<Told> told;
    // The store is read inside the callback, at the moment of the call. Reading it after the run
    // would not show whether the count and the record were stored first.
    eng.onGameEvent = [&](std::string_view name) {
        told.push_back(
            {std::string(name), prefs->getInt("VecesPerdido", 0), prefs->getInt("HighScore", 0)});
    };
    die();
    if (!atAdLimit) {
        EXPECT_TRUE(told.empty()) << "the offer is not the end";
        // Here the run ends only when the offer is declined; at the ad limit the death has already
        // ended it.
        tap("Rendirse");
    }
    seconds(4);  // the end screen's waits
    // VecesPerdido goes from the 4 given to begin to 5, and the high score from 100 to 250.
    EXPECT_EQ(told, (std::vector<Told>{{"runEnded", 5, 250}}));
}

INSTANTIATE_TEST_SUITE_P(OfferDeclinedOrAtTheAdLimit, RunEndedEventTest, ::testing::Bool());

struct JumpChallengeCase {
    int drawn;       // myList_10
    int countSoFar;  // Mision_10 before the end screen
    // The value of Mision_10 once the end screen is open: 100 when the challenge is complete,
    // otherwise 0.
    int after;
    int highlight;  // questsBrillando after; -1: not checked
};

void PrintTo(const JumpChallengeCase& c, std::ostream* os) {
    *os << "myList_10 " << c.drawn << ", Mision_10 " << c.countSoFar;
}

class RunJumpChallengeTest : public RunFlowTest,
                             public ::testing::WithParamInterface<JumpChallengeCase> {};

// The count is looked at before it is cleared for the next run; in the other order the 40 would be
// lost and the challenge could never complete here.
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

// With the challenge drawn, 40 jumps complete it and 39 start again from 0. Not drawn, even 40 are
// cleared. A challenge already at 100 stays complete instead of being cleared like a count.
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
    // Starts with the text shown at the death and then takes each change, so a number skipped,
    // repeated or out of order shows up in the comparison.
    std::vector<std::string> shown{run().cuentaAtras->text};
    int zeroAt = -1, closedAt = -1;
    // 700 frames are about 11.7 s, enough for the ten seconds of the offer; the bound keeps an
    // offer that never closes from hanging the test.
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
        // The ring is compared with the time left, not with the rounded number on the label, so it
        // shrinks smoothly between two numbers.
        if (t == "5") {
            EXPECT_NEAR(run().timer->fillAmount, sceneController::timeLeft / 10, 1e-6);
        }
    }
    EXPECT_EQ(shown,
              (std::vector<std::string>{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
    // If zero was never shown, zeroAt is still -1 and the next check would compare against a
    // meaningless frame.
    ASSERT_GE(zeroAt, 0);
    EXPECT_EQ(closedAt, zeroAt + 1);
    EXPECT_TRUE(run().endPanel->activeSelf());
    // Giving up puts the full ten seconds back for the next offer.
    EXPECT_EQ(sceneController::timeLeft, 10);
}

TEST_F(RunFlowTest, TimeLeftOfExactlyZeroGivesUpInTheNextFrame) {
    begin(1, 1);
    frames(1);
    die();
    // Set by hand because a countdown in frame-sized steps will hardly land on exactly 0. Zero
    // itself has to count as time up, not only values below it.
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
    // Lets part of the time run off first, so that the 10 expected below shows a reset and not a
    // countdown that never moved.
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
    // The speed after two seconds of running, kept to show further down that continuing does not
    // start it over.
    const int speed = pc().velocidad;
    die();
    const engine::Vec3 at = runner().position();
    // Leaves an error open over the offer, as after a failed ad, so that Continuar has two panels
    // to close.
    run().ErrorMessage(4);
    seconds(2);
    ASSERT_TRUE(run().errorPanel->activeSelf());

    // The checks up to the next frame see the state Continuar leaves at once: both panels closed,
    // the pause lifted, and the runner back on its feet five metres past the place of the death.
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

    // A single frame is enough for the runner to move, and the black has begun to fade but is
    // still more than half there.
    frames(1);
    EXPECT_GT(runner().position().x, at.x + 5) << "no countdown";
    EXPECT_LT(run().transicion->alpha, 1);
    EXPECT_GT(run().transicion->alpha, 0.5f);
    // The score follows the new place, so the five metres skipped count towards the distance.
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
    // Showing an error twice and closing it twice must end the same as doing each once.
    run().ErrorMessage(2);
    run().ErrorMessage(2);
    EXPECT_TRUE(run().errorPanel->activeSelf());
    EXPECT_EQ(run().errorText->text, messages[1].second);
    run().CerrarError();
    run().CerrarError();
    EXPECT_FALSE(run().errorPanel->activeSelf());
    // 9 has no text of its own: the panel still opens, with message 2 left from the calls above.
    run().ErrorMessage(9);
    EXPECT_TRUE(run().errorPanel->activeSelf());
    EXPECT_EQ(run().errorText->text, messages[1].second) << "an unknown number keeps the text";
}

}  // namespace
