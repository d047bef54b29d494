// No block is unfair: the bot, seeing only what a player sees, clears every block at every speed
// from the start speed to the top speed, each block followed by itself.
#include <gtest/gtest.h>

#include <sstream>

#include "run_fixture.h"
#include "scenes/Autopilot.h"

namespace {

class AutopilotTest : public testsupport::RunTest,
                      public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(AutopilotTest, ClearsTheBlockAtThisSpeed) {
    auto [index, speed] = GetParam();
    loadRun(onlyBlock(index), true);
    pc().velocidad = speed;
    pc().segundoHastaIncremento = 1e6f;  // hold the speed
    untilRunning();
    ASSERT_FALSE(sceneController::pausa);
    // Six blocks of the layout after the start block.
    float goal = -7 + scenes::run::kBlockWidth * 7.0f;
    int frame = 0;
    while (runner().activeSelf() && runner().position().x < goal && frame < 60 * 60) {
        frames(1);
        ++frame;
    }
    std::ostringstream why;
    why << "block " << index << " at speed " << speed << ": runner stopped at x "
        << runner().position().x << " y " << runner().position().y << " (block-relative x "
        << std::fmod(runner().position().x + 7, float(scenes::run::kBlockWidth)) << ")";
    EXPECT_TRUE(runner().activeSelf()) << why.str();
    EXPECT_GE(runner().position().x, goal) << why.str();
    EXPECT_FALSE(playerController::stuck) << why.str();
}

INSTANTIATE_TEST_SUITE_P(EveryBlockEverySpeed, AutopilotTest,
                         ::testing::Combine(::testing::ValuesIn(scenes::courseBlockIndices()),
                                            ::testing::Values(7, 8, 9, 10)),
                         [](const auto& info) {
                             return "block" + std::to_string(std::get<0>(info.param)) + "_speed" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
