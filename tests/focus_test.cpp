// Losing the player's attention pauses a running run through its pause panel; the music holds
// while the window is hidden.
#include <gtest/gtest.h>

#include "engine/ui.h"
#include "run_fixture.h"

namespace {

using engine::PlatformEvent;

class FocusTest : public testsupport::RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        eng.registerScene("Menu", [](engine::Scene&) {});
    }
};

TEST_F(FocusTest, LosingFocusWhileRunningPausesThroughThePausePanel) {
    loadRun(onlyBlock(1), false);
    untilRunning();
    frames(10);
    ASSERT_FALSE(sceneController::pausa);
    eng.pushWindowEvent(PlatformEvent::Type::FocusLost);
    frames(2);
    EXPECT_TRUE(sceneController::pausa);
    EXPECT_TRUE(run().pausePanel->activeSelf());
    EXPECT_EQ(engine::log::count("Pausado"), 1);
    // Coming back leaves the run paused: the player resumes it with the countdown.
    eng.pushWindowEvent(PlatformEvent::Type::FocusGained);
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

}  // namespace
