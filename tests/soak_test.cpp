// A short soak: half an hour of game time with random input over several launches, checked as it
// plays (the long one is `underrun_soak --hours 24`).
#include <gtest/gtest.h>

#include "dev/Soak.h"
#include "temp_dir.h"

using Soak = testsupport::TempDirTest;

TEST_F(Soak, HalfAnHourOfRandomPlayKeepsEveryPromise) {
    dev::soak::Config config;
    config.gameSeconds = 30 * 60;
    config.launchSeconds = 4 * 60;
    config.seed = 7;
    config.prefsPath = path("prefs.db");
    const dev::soak::Result r = dev::soak::run(config);

    EXPECT_EQ(r.faults, std::vector<std::string>{}) << dev::soak::toJson(r);
    // It did what a soak is for: every scene, deaths, offers taken and refused, end screens.
    EXPECT_GE(r.gameSeconds, config.gameSeconds - 1);
    EXPECT_GE(r.launches, 3);
    EXPECT_GT(r.menuVisits, 3);
    EXPECT_GT(r.runs, 10);
    EXPECT_GT(r.endScreens, 5);
    EXPECT_GT(r.secondChances, 0);
    EXPECT_GT(r.refusedOffers, 0);
    EXPECT_GT(r.restarts, 0);
    EXPECT_GT(r.blocksChecked, 1000);
    EXPECT_GT(r.highScore, 0);
}
