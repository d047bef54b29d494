// No block is unfair: the bot, seeing only what a player sees, clears every block at every speed
// from the start speed to the top speed, each block followed by itself.
#include <gtest/gtest.h>

#include <sstream>

#include <map>

#include "course/ObjectPooler.h"
#include "dev/Autopilot.h"
#include "run_fixture.h"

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
                         ::testing::Combine(::testing::ValuesIn(content::courseBlockIndices()),
                                            ::testing::Values(7, 8, 9, 10)),
                         [](const auto& info) {
                             return "block" + std::to_string(std::get<0>(info.param)) + "_speed" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace

namespace {

class PoolReuseTest : public testsupport::RunTest {};

// At the top speed, on the shipped course, a block copy is only ever taken back once it has
// gone out of view behind the runner, even on a 20:9 screen.
TEST_F(PoolReuseTest, NoCopyIsTakenBackWhileInViewOrAhead) {
    loadRun(shippedBlocks(), true);
    pc().velocidad = scenes::run::kTopSpeed;
    untilRunning();
    const float halfWidth = 6.0f * 20 / 9;  // the widest screen shape, at the view's height
    const float lead = 5;                   // the camera looks ahead of the runner
    int reused = 0;
    for (int frame = 0; frame < 60 * 400 && runner().activeSelf(); ++frame) {
        std::map<engine::GameObject*, std::pair<float, bool>> before;
        for (auto& [tag, queue] : ObjectPooler::instance->poolDictionary)
            for (engine::GameObject* copy : queue)
                before[copy] = {copy->position().x, copy->activeSelf()};
        float viewLeft = runner().position().x + lead - halfWidth;
        frames(1);
        for (auto& [copy, was] : before) {
            if (!was.second || copy->position().x == was.first)
                continue;
            ++reused;
            EXPECT_LT(was.first + scenes::run::kBlockWidth / 2.0f, viewLeft)
                << "a copy was taken back from x " << was.first << " while the view began at "
                << viewLeft;
        }
    }
    EXPECT_TRUE(runner().activeSelf()) << "the run ended at x " << runner().position().x;
    EXPECT_GT(reused, 50) << "the run was too short to reuse copies";
}

}  // namespace
