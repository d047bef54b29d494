// Losing the player's attention pauses a running run through its pause panel; the music holds
// while the window is hidden.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ScriptPlayer.h"
#include "app/script.h"
#include "engine/cameras.h"
#include "engine/timeline.h"
#include "engine/ui.h"
#include "run_fixture.h"

namespace {

using engine::PlatformEvent;

// These tests drive a whole run through window events and check three things: whether the run
// pauses, which panel is up and whether the music plays. The plain tests push an event straight
// into the engine and look two frames later. The parameterised test brings the run to a given
// state, sends the focus change through a script, and then requires either a pause that the player
// ends with the countdown or a continue offer whose time stands still.
class FocusTest : public testsupport::RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        // The builder is empty, so loading this scene by name gives a scene with nothing in it.
        eng.registerScene("Menu", [](engine::Scene&) {});
    }
};

TEST_F(FocusTest, LosingFocusWhileRunningPausesThroughThePausePanel) {
    loadRun(onlyBlock(1), false);
    untilRunning();
    frames(10);
    // Without this check, a run that was still paused would satisfy the expectations below before
    // any focus was lost.
    ASSERT_FALSE(sceneController::pausa);
    eng.pushWindowEvent(PlatformEvent::Type::FocusLost);
    frames(2);
    EXPECT_TRUE(sceneController::pausa);
    EXPECT_TRUE(run().pausePanel->activeSelf());
    EXPECT_EQ(engine::log::count("Pausado"), 1);
    // Coming back leaves the run paused: the player resumes it with the countdown.
    eng.pushWindowEvent(PlatformEvent::Type::FocusGained);
    // Half a second is long enough for an unwanted resume or a second pause to show up in the flag
    // or the log count.
    frames(30);
    EXPECT_TRUE(sceneController::pausa);
    EXPECT_EQ(engine::log::count("Pausado"), 1);
}

TEST_F(FocusTest, LosingFocusOutsideARunningRunChangesNothing) {
    loadRun(onlyBlock(1), false, /*played=*/false);  // the instructions are up
    frames(5);
    eng.pushWindowEvent(PlatformEvent::Type::FocusLost);
    frames(2);
    EXPECT_FALSE(run().pausePanel->activeSelf());
    EXPECT_TRUE(run().infoPanel->activeSelf());
    EXPECT_EQ(engine::log::count("Pausado"), 0);
}

TEST_F(FocusTest, TheMusicHoldsWhileTheWindowIsHidden) {
    loadRun(onlyBlock(1), false);
    untilRunning();
    frames(5);
    ASSERT_TRUE(run().musica->isPlaying());
    eng.pushWindowEvent(PlatformEvent::Type::Hidden);
    frames(2);
    EXPECT_FALSE(run().musica->isPlaying());
    EXPECT_TRUE(sceneController::pausa) << "a hidden window pauses the run too";
    eng.pushWindowEvent(PlatformEvent::Type::Shown);
    frames(2);
    EXPECT_FALSE(run().musica->isPlaying()) << "the paused run keeps its music paused";
}

// The counterpart of the test above: no pause came between hiding and showing, so the music has to
// return by itself.
TEST_F(FocusTest, TheInstructionsMusicComesBackWithTheWindow) {
    loadRun(onlyBlock(1), false, /*played=*/false);  // the first run's instructions are up
    frames(5);
    ASSERT_TRUE(run().infoPanel->activeSelf());
    ASSERT_TRUE(run().musica->isPlaying());
    eng.pushWindowEvent(PlatformEvent::Type::Hidden);
    frames(2);
    EXPECT_FALSE(run().musica->isPlaying());
    eng.pushWindowEvent(PlatformEvent::Type::Shown);
    frames(2);
    EXPECT_TRUE(run().musica->isPlaying()) << "nothing was paused: the music plays on";
    EXPECT_TRUE(run().infoPanel->activeSelf());
}

// Every state in which the world moves, or is about to without the player's say, pauses when
// the window loses focus and stays still until the player resumes through the countdown; the
// continue offer instead holds its time and goes on when the window comes back.
class FocusStateTest;

// One state to lose focus in. The test loads the run, calls reach to get there, and uses offer to
// choose which panel must be up and whether a resume through the countdown follows.
struct UnwatchedCase {
    const char* name;
    int vecesPerdido;  // 0: the intro camera first; 1: the intro sequence at once
    std::function<void(FocusStateTest&)> reach;
    bool offer;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UnwatchedCase; failures then show the case's name.
void PrintTo(const UnwatchedCase& c, std::ostream* os) {
    *os << c.name;
}

// The reach functions are lambdas outside the class, so the protected helpers they call are made
// public here by using-declarations.
class FocusStateTest : public FocusTest, public ::testing::WithParamInterface<UnwatchedCase> {
public:
    // Loses and regains focus through the script actions, the frame after the current one.
    void scriptFocus(const char* change) {
        std::vector<app::ScriptAction> actions;
        std::string error;
        std::string line = "f";
        line += std::to_string(eng.time().frameCount + 1);
        // With frameCount at 30, the finished line reads "f31 focus lost", which is due in the
        // single frame run below.
        line += " focus ";
        line += change;
        ASSERT_TRUE(app::parseScript(line, "s", actions, error)) << error;
        script_ = std::make_unique<app::ScriptPlayer>(std::move(actions), "s");
        // The hook looks up script_ on each call, so the second scriptFocus can replace the player
        // without leaving the hook on the old one.
        eng.beforeInput = [this](engine::Engine& e) { script_->beforeFrame(e); };
        frames(1);
        ASSERT_TRUE(script_->error().empty()) << script_->error();
    }
    using FocusTest::frames;
    using FocusTest::run;
    using FocusTest::runAndDie;
    using FocusTest::seconds;
    using FocusTest::untilRunning;

private:
    std::unique_ptr<app::ScriptPlayer> script_;
};

TEST_P(FocusStateTest, TheRunHoldsUnseenAndResumesThroughTheCountdown) {
    const UnwatchedCase& c = GetParam();
    // Both values must be stored before the scene loads, because they decide how the run opens; a
    // first run would open with the instructions.
    prefs->setInt("HasPlayed", 1);
    prefs->setInt("VecesPerdido", c.vecesPerdido);
    loadRun(onlyBlock(1), false, /*played=*/false);
    c.reach(*this);
    // The Countdown case pauses once while getting to its state, so the final check counts from
    // here instead of from zero.
    const int pauses = engine::log::count("Pausado");

    scriptFocus("lost");
    frames(1);
    ASSERT_FALSE(eng.focused());
    // From the frame the focus went, nothing moves.
    const bool alive = runner().activeSelf();
    const float x = runner().position().x;
    const float left = sceneController::timeLeft;
    // That is 720 frames, or 12 s. Checking every frame catches a brief movement that a look at
    // the end would miss, and ASSERT stops at the first bad frame.
    for (int i = 0; i < 12 * 60; ++i) {
        frames(1);
        ASSERT_TRUE(sceneController::pausa) << "frame " << i;
        ASSERT_EQ(runner().activeSelf(), alive) << "frame " << i;
        ASSERT_FLOAT_EQ(runner().position().x, x) << "frame " << i;
    }
    EXPECT_EQ(run().continuePanel->activeSelf(), c.offer);
    EXPECT_FALSE(run().endPanel->activeSelf()) << "the offer did not run out unseen";
    EXPECT_FLOAT_EQ(sceneController::timeLeft, left);
    EXPECT_EQ(run().pausePanel->activeSelf(), !c.offer);
    // Pausing partway through either sequence must also switch off the objects its tracks had
    // turned on.
    for (engine::Timeline* t : {run().introTimeline, run().countdownTimeline})
        for (const engine::Timeline::ActivationTrack& track : t->tracks)
            EXPECT_FALSE(track.target->activeSelf())
                << track.target->name << " is not left over the pause";

    scriptFocus("gained");
    seconds(1);
    if (c.offer) {
        EXPECT_TRUE(run().continuePanel->activeSelf());
        // The gained frame and the 60 after it make at most 61/60 s, about 1.017 s, which is
        // within the 0.05 tolerance.
        EXPECT_NEAR(sceneController::timeLeft, left - 1, 0.05) << "the offer counts on";
        EXPECT_FALSE(run().pausePanel->activeSelf());
        // The offer has no pause panel to leave, so the resume steps below don't apply to it.
        return;
    }
    EXPECT_TRUE(sceneController::pausa) << "coming back leaves the run to the player";
    EXPECT_FLOAT_EQ(runner().position().x, x);
    tap("QuitarPausa");
    EXPECT_TRUE(run().countdownTimeline->playing());
    // The tap only starts the countdown; the world stays paused until it ends.
    EXPECT_TRUE(sceneController::pausa);
    untilRunning();
    ASSERT_FALSE(sceneController::pausa);
    seconds(1);
    EXPECT_TRUE(runner().activeSelf());
    EXPECT_GT(runner().position().x, x + 1) << "the run goes on from where it was";
    // Matters most for IntroCamera, where focus goes while the run is still in its intro.
    EXPECT_EQ(eng.cameras().live(), run().vcam1->GetComponent<engine::VirtualCamera>())
        << "on the main camera";
    // Exactly one new pause: neither the long wait nor the return of focus may add another.
    EXPECT_EQ(engine::log::count("Pausado"), pauses + 1);
}

// The last argument makes each case's name part of its test name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    States, FocusStateTest,
    ::testing::Values(UnwatchedCase{"IntroCamera", 0, [](FocusStateTest& t) { t.frames(30); },
                                    false},
                      UnwatchedCase{"Intro", 1, [](FocusStateTest& t) { t.frames(30); }, false},
                      UnwatchedCase{"Countdown", 1,
                                    [](FocusStateTest& self) {
                                        self.untilRunning();
                                        self.run().Pausa();
                                        // Resuming at once starts a countdown, and 30 frames later
                                        // the run is half a second into it.
                                        self.run().QuitarPausa();
                                        self.frames(30);
                                    },
                                    false},
                      UnwatchedCase{"CountdownsLastHalfSecond", 1,
                                    [](FocusStateTest& self) {
                                        // Steps frame by frame, for at most 10 s, to stop where
                                        // the countdown is flagged as over but the world is still
                                        // paused; untilRunning would go past that gap.
                                        for (int i = 0; i < 600 && !self.run().yaAcaboCountdown;
                                             ++i)
                                            self.frames(1);
                                        ASSERT_TRUE(self.run().yaAcaboCountdown);
                                        ASSERT_TRUE(sceneController::pausa);
                                    },
                                    false},
                      UnwatchedCase{"Running", 1,
                                    [](FocusStateTest& self) {
                                        self.untilRunning();
                                        self.seconds(0.5);
                                    },
                                    false},
                      UnwatchedCase{"ShieldAfterASecondChance", 1,
                                    [](FocusStateTest& self) {
                                        self.runAndDie();
                                        self.run().Continuar();
                                        self.seconds(0.5);
                                        // Proves that focus is lost while the shield is on and the
                                        // world is moving.
                                        ASSERT_TRUE(playerController::inmune);
                                        ASSERT_FALSE(sceneController::pausa);
                                    },
                                    false},
                      UnwatchedCase{"ContinueOffer", 1,
                                    [](FocusStateTest& self) {
                                        self.runAndDie();
                                        // Lets part of the offer's time go by, so the test holds a
                                        // count already under way.
                                        self.seconds(2);
                                        ASSERT_TRUE(self.run().continuePanel->activeSelf());
                                    },
                                    true}),
    [](const ::testing::TestParamInfo<UnwatchedCase>& info) { return info.param.name; });

}  // namespace
