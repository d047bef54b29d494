// The block checker: what a tap clears and what needs a hold, a block no jump clears, a seam that
// is unfair though both of its blocks are fair alone, and the pairs the course can lay against
// what the generator really lays.
#include "dev/BlockCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "block_map_fixture.h"
#include "course/ObjectPooler.h"
#include "dev/CoursePairs.h"
#include "run_fixture.h"

namespace {

using content::BlockMap;
using nlohmann::json;
using testsupport::BlockMapFiles;
using testsupport::kBlocksDir;
using testsupport::property;
using testsupport::rectObject;
using testsupport::validMap;
namespace run = scenes::run;

constexpr int kPx = run::kTilePixels;
constexpr int kGroundRow = static_cast<int>(run::kMapTop - run::kGroundTop);

class BlockCheckTest : public BlockMapFiles {
protected:
    static const BlockMap& start() {
        static const BlockMap b =
            content::loadBlockMap(kBlocksDir + "/block_01.json", run::kBlockWidth, 1);
        return b;
    }
    // A flat map with nothing on it.
    static json flat() {
        json map = validMap();
        map["layers"][1]["objects"] = json::array();
        return map;
    }
    // A lava pit dug into `map` from column `from`, `width` wide.
    static void lavaPit(json& map, int from, int width, int id) {
        json& data = testsupport::groundLayer(map)["data"];
        for (int row = kGroundRow; row < run::kMapRows; ++row)
            for (int c = from; c < from + width; ++c)
                data[row * run::kBlockWidth + c] = 0;
        map["layers"][1]["objects"].push_back(rectObject(
            id, "lava " + std::to_string(id), "lava", from * kPx, 9 * kPx, width * kPx, 3 * kPx));
    }
    static json obstacle(const std::string& look, double x, double w, double h, bool solid) {
        json props = {property("look", "string", look)};
        if (solid)
            props.push_back(property("solid", "bool", true));
        return rectObject(1, look, "obstacle", x * kPx, (kGroundRow - h) * kPx, w * kPx, h * kPx,
                          props);
    }
};

struct TapCase {
    const char* what;
    const char* look;
    double width, height;
    bool solid;
    const char* needs;
};

class CheckedTapOrHold : public BlockCheckTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(CheckedTapOrHold, TheCheckTellsWhichJumpClearsIt) {
    const TapCase& c = GetParam();
    json map = flat();
    map["layers"][1]["objects"].push_back(obstacle(c.look, 9, c.width, c.height, c.solid));
    const BlockMap block = load(map);
    for (int speed : {run::kStartSpeed, run::kTopSpeed}) {
        SCOPED_TRACE("speed " + std::to_string(speed));
        dev::SpeedCheck s = dev::checkBlock(block, start(), speed);
        ASSERT_TRUE(s.clears) << s.fault;
        ASSERT_EQ(s.hazards.size(), 1u);
        const dev::HazardCheck& h = s.hazards[0];
        EXPECT_EQ(h.needs, c.needs);
        EXPECT_TRUE(h.hold.clears) << "a full hold clears every shipped kind of obstacle";
        // The earliest take-off is further from the hazard than the latest, and a window of a
        // frame or more.
        EXPECT_GT(h.hold.earliest.metres, h.hold.latest.metres);
        EXPECT_GE(h.hold.ms(), 1000.0f / 60);
        EXPECT_EQ(s.narrowest, h.name);
        EXPECT_FLOAT_EQ(s.narrowestMs, h.roomMs());
    }
}

INSTANTIATE_TEST_SUITE_P(Obstacles, CheckedTapOrHold,
                         ::testing::Values(TapCase{"spikes", "spikes", 1, 0.8, false, "tap"},
                                           TapCase{"crate", "crate", 1, 1, false, "tap"},
                                           TapCase{"solidCrate", "crate", 1.5, 1.5, true, "hold"},
                                           TapCase{"cactus", "cactus", 0.6, 1.5, false, "hold"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(BlockCheckTest, AWideLavaPitCannotBeClearedSlowlyButCanAtTheTopSpeed) {
    // 8 m: beyond a full jump at the start speed (about 7 m), within one at the top speed.
    json map = flat();
    lavaPit(map, 6, 8, 1);
    const BlockMap block = load(map);
    dev::SpeedCheck slow = dev::checkBlock(block, start(), run::kStartSpeed);
    EXPECT_FALSE(slow.clears);
    EXPECT_EQ(slow.fault, "lava 1");
    ASSERT_EQ(slow.hazards.size(), 1u);
    EXPECT_EQ(slow.hazards[0].needs, "none");
    dev::SpeedCheck fast = dev::checkBlock(block, start(), run::kTopSpeed);
    EXPECT_TRUE(fast.clears) << fast.fault;
}

TEST_F(BlockCheckTest, AWallNoJumpGoesOverIsNamed) {
    json map = flat();
    map["layers"][1]["objects"].push_back(obstacle("crate", 9, 1, 4, true));
    dev::SpeedCheck s = dev::checkBlock(load(map), start(), run::kTopSpeed);
    EXPECT_FALSE(s.clears);
    EXPECT_EQ(s.fault, "crate");
}

TEST_F(BlockCheckTest, ASeamCanBeUnfairThoughBothBlocksAreFairAlone) {
    // A pit at the end of one block and another at the start of the next make one 9 m pit.
    json first = flat(), second = flat();
    lavaPit(first, 15, 5, 1);
    lavaPit(second, 0, 4, 2);
    const BlockMap a = load(first), b = load(second);
    const int speed = run::kStartSpeed;
    dev::SpeedCheck aloneA = dev::checkBlock(a, start(), speed);
    dev::SpeedCheck aloneB = dev::checkBlock(b, start(), speed);
    ASSERT_TRUE(aloneA.clears) << aloneA.fault;
    ASSERT_TRUE(aloneB.clears) << aloneB.fault;
    dev::SeamCheck seam = dev::checkSeam(a, aloneA, b, aloneB, start());
    EXPECT_TRUE(seam.played) << "the blocks' own checks cannot tell this seam";
    EXPECT_FALSE(seam.clears);

    // The same pits well apart: told from the blocks' own checks, with the room between.
    json apart = flat();
    lavaPit(apart, 2, 3, 3);
    const BlockMap c = load(apart);
    dev::SpeedCheck aloneC = dev::checkBlock(c, start(), speed);
    ASSERT_TRUE(aloneC.clears);
    json early = flat();
    lavaPit(early, 8, 3, 4);
    const BlockMap d = load(early);
    dev::SpeedCheck aloneD = dev::checkBlock(d, start(), speed);
    dev::SeamCheck far = dev::checkSeam(c, aloneC, d, aloneD, start());
    EXPECT_FALSE(far.played);
    EXPECT_TRUE(far.clears);
    ASSERT_TRUE(far.hasRoom);
    // From the landing past the first pit (about 5 m into its block) to the latest take-off
    // before the second (about 8 m into the next): some 20 m of flat ground.
    EXPECT_GT(far.roomMetres, 15);
    EXPECT_LT(far.roomMetres, 25);
    // Played as a pair it says the same, within a frame's run.
    dev::SpeedCheck pair = dev::playSeam(c, d, start(), speed);
    ASSERT_TRUE(pair.clears);
    ASSERT_FALSE(pair.hazards.empty());
    EXPECT_NEAR(pair.hazards.back().latestTakeOff() - pair.hazards.front().landingX, far.roomMetres,
                speed / 60.0f + 0.01f);
}

// ---- The pairs the course can lay ----

class CoursePairsTest : public testsupport::RunTest {};

TEST_F(CoursePairsTest, EveryPairTheGeneratorLaysIsAmongThem) {
    const auto listed = dev::layablePairs();
    const std::set<std::pair<int, int>> pairs(listed.begin(), listed.end());
    for (auto [a, b] : pairs)
        EXPECT_NE(a, b);
    // Runs long enough to pass every score band and an underworld or two, the bot playing;
    // the blocks laid, by where they were laid.
    std::set<std::pair<int, int>> seen;
    float furthest = 0;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        save::flags = {};
        loadRun(shippedBlocks(), true);
        if (seed > 1)
            frames(1);  // a run under way is replaced at the end of a frame
        eng.random().setSeed(seed);
        std::map<long, int> laid;
        for (int frame = 0; frame < 60 * 240 && runner().activeSelf(); ++frame) {
            frames(1);
            for (auto& [tag, queue] : ObjectPooler::instance->poolDictionary)
                for (engine::GameObject* copy : queue)
                    if (copy->activeSelf())
                        laid[std::lround(copy->position().x)] = std::stoi(tag);
        }
        furthest = std::max(furthest, runner().position().x);
        for (auto it = laid.begin(); std::next(it) != laid.end(); ++it) {
            auto next = std::next(it);
            EXPECT_EQ(next->first - it->first, run::kBlockWidth);
            seen.insert({it->second, next->second});
        }
    }
    EXPECT_GT(furthest, 1300) << "the runs passed every score band";
    for (auto p : seen)
        EXPECT_TRUE(pairs.count(p)) << "the generator laid " << p.second << " after " << p.first;
    // The runs went far: past the first bands into the underworld's order.
    EXPECT_TRUE(seen.count({1, 2}) + seen.count({1, 3}) + seen.count({1, 4}) + seen.count({1, 5}) +
                seen.count({1, 6}));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](auto p) { return p.first == 22; }))
        << "the runs went into the underworld";
    EXPECT_GT(seen.size(), 40u);
}

}  // namespace
