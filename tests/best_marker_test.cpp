// The best distance on the course: its flag, "NEW BEST!" the first time a run passes it, and the
// report's bestMarker and run.bestMarkerX.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/BestMarker.h"
#include "run_flow_fixture.h"
#include "save/SaveKeys.h"
#include "scenes/scenes.h"

namespace {

using engine::GameObject;
using testsupport::kStandY;
using testsupport::RunFlowTest;

class BestMarkerTest : public RunFlowTest {
protected:
    // The run scene on a store whose best is `best` (no key when it is negative).
    void beginWithBest(int best) {
        if (best >= 0)
            prefs->setInt(save::HighScore.name, best);
        begin(1, 1);
        // A scene asked for while another plays starts in the frame after it is built.
        frames(2);
    }
    BestMarker* marker() { return eng.scene().findFirst<BestMarker>(); }
    // Whether "NEW BEST!" is on show (the run's display is then up too).
    bool showing() { return eng.scene().findObject("newBest") != nullptr; }
    int bestSounds() { return audioCount("playOneShot", "best"); }
    nlohmann::json report() { return *scenes::runReport(eng.scene()); }
    // Runs until the distance is past `metres`; false when it never gets there.
    bool runPast(int metres) {
        return framesUntil([&] { return run().puntos > metres; }, 3600) > 0;
    }
};

TEST_F(BestMarkerTest, NoFlagBeforeAFirstBest) {
    for (int best : {-1, 0}) {
        SCOPED_TRACE(best);
        beginWithBest(best);
        EXPECT_EQ(marker(), nullptr);
        EXPECT_TRUE(scenes::reportedWorldObjects(eng.scene()).empty());
        EXPECT_FALSE(report().contains("bestMarkerX"));
        untilRunning();
        ASSERT_TRUE(runPast(5));
        EXPECT_FALSE(showing());
        EXPECT_EQ(bestSounds(), 0);
    }
}

// The flag stands at the best in the score's metres, on the ground; passing it shows NEW BEST!
// for two seconds with one sound. Run back past it and on again, and it stays said.
TEST_F(BestMarkerTest, PassingTheBestShowsNewBestOnceForTwoSeconds) {
    beginWithBest(30);
    ASSERT_NE(marker(), nullptr);
    EXPECT_FLOAT_EQ(marker()->gameObject().position().x, 30);
    EXPECT_FLOAT_EQ(marker()->gameObject().position().y, scenes::run::kGroundTop);
    EXPECT_EQ(scenes::reportedWorldObjects(eng.scene()), std::vector<std::string>{"bestMarker"});
    EXPECT_EQ(report()["bestMarkerX"], 30);
    untilRunning();
    ASSERT_TRUE(runPast(29));
    EXPECT_FALSE(showing()) << "at the best, not past it";
    ASSERT_TRUE(runPast(30));
    EXPECT_TRUE(showing());
    EXPECT_EQ(bestSounds(), 1);
    seconds(1.9);
    EXPECT_TRUE(showing());
    seconds(0.2);
    EXPECT_FALSE(showing());

    runner().setPosition({20, kStandY, 0});
    frames(2);
    ASSERT_LT(run().puntos, 30);
    ASSERT_TRUE(runPast(31));
    seconds(0.5);
    EXPECT_FALSE(showing()) << "a best passed twice is told once";
    EXPECT_EQ(bestSounds(), 1);
    EXPECT_EQ(report()["bestMarkerX"], 30) << "the flag stays at the best the run began with";
}

// A run that beat its best ends with a new one: the next run's flag stands there, and passing it
// is told again.
TEST_F(BestMarkerTest, TheNextRunsFlagStandsAtTheNewBest) {
    beginWithBest(20);
    untilRunning();
    ASSERT_TRUE(runPast(26));
    EXPECT_EQ(bestSounds(), 1);
    pc().ChocaConObstaculo();
    frames(2);
    run().Rendirse();
    seconds(1);
    const int newBest = save::read(*prefs, save::HighScore);
    ASSERT_GT(newBest, 26);
    run().RestartPartida();
    frames(3);
    ASSERT_NE(marker(), nullptr);
    EXPECT_EQ(marker()->metros(), newBest);
    EXPECT_FLOAT_EQ(marker()->gameObject().position().x, float(newBest));
    EXPECT_FALSE(showing());
    untilRunning();
    ASSERT_TRUE(runPast(newBest));
    EXPECT_TRUE(showing());
    EXPECT_EQ(bestSounds(), 2);
}

// The world's origin moves back under a long run: the flag moves with the world, and stands at
// the same distance, in the score's metres.
TEST_F(BestMarkerTest, TheFlagKeepsItsDistanceWhenTheOriginMoves) {
    beginWithBest(5000);
    untilRunning();
    runner().setPosition({3995, kStandY, 0});
    ASSERT_GT(framesUntil([&] { return run().originMetres > 0; }), 0);
    const float shifted = 5000 - float(run().originMetres);
    EXPECT_FLOAT_EQ(marker()->gameObject().position().x, shifted);
    EXPECT_EQ(report()["bestMarkerX"], 5000);
    EXPECT_FALSE(showing());
    runner().setPosition({shifted - 3, kStandY, 0});
    ASSERT_TRUE(runPast(5000));
    EXPECT_TRUE(showing());
    EXPECT_EQ(bestSounds(), 1);
}

// With sound off the notice shows without its sound; while the run is paused nothing is told,
// however far the runner stands.
TEST_F(BestMarkerTest, SoundOffAndPauseHoldTheSoundAndTheNotice) {
    prefs->setInt(save::Sonido.name, 0);
    beginWithBest(3);
    standAt(10);
    ASSERT_GT(run().puntos, 3);
    frames(5);
    EXPECT_FALSE(showing()) << "paused before the countdown";
    untilRunning();
    frames(1);
    EXPECT_TRUE(showing());
    EXPECT_EQ(bestSounds(), 0);
}

}  // namespace
