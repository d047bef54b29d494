// The run's jump as a player makes it: how high, how long and how far a tap, a short hold and a
// full hold carry the runner on flat ground, at the start speed and at the top speed; which
// hazards a tap clears and which need a hold; and the player bot's picture of the jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "dev/Autopilot.h"
#include "engine/physics2d.h"
#include "run_fixture.h"
#include "runner/colisionObstaculo.h"
#include "runner/moverRB.h"
#include "runner/stuck.h"
#include "save/ProcessFlags.h"

namespace {

using scenes::run::kStartSpeed;
using scenes::run::kTopSpeed;

constexpr int kTap = 1;          // frames the finger is down, the take-off frame included
constexpr int kShortHold = 12;   // 0.2 s
constexpr int kUntilTheTop = 0;  // down until the runner starts to fall

struct Jump {
    float peak = 0;      // metres above where the runner stood
    float riseTime = 0;  // seconds from take-off to the highest point
    float airTime = 0;   // seconds from take-off to landing
    float distance = 0;  // metres run meanwhile
};

class JumpTest : public testsupport::RunTest {
protected:
    // A run on flat ground at a speed that stays.
    void runAt(int speed, bool autopilot = false) {
        loadRun(onlyBlock(1), autopilot);
        pc().velocidad = speed;
        pc().segundoHastaIncremento = 1e6f;
        untilRunning();
        ASSERT_FALSE(sceneController::pausa);
    }
    float velocityY() { return runner().GetComponent<engine::Body2D>()->velocity().y; }
    void settle() {
        for (int i = 0; i < 120 && !(pc().isOnGround() && std::abs(velocityY()) < 0.01f); ++i)
            frames(1);
        ASSERT_TRUE(pc().isOnGround());
    }
    // One jump from standing, with the finger down for `holdFrames` frames.
    Jump jump(int holdFrames) {
        settle();
        const float ground = runner().position().y;
        eng.pushKey(engine::Key::Space, true);
        frames(1);
        EXPECT_TRUE(pc().hasJumped()) << "took off in the frame of the press";
        const float x0 = runner().position().x;
        Jump j;
        int air = 0;
        bool held = true;
        while (pc().hasJumped() && air < 300) {
            bool lift = holdFrames == kUntilTheTop ? velocityY() < 0 : air + 1 >= holdFrames;
            if (held && lift) {
                eng.pushKey(engine::Key::Space, false);
                held = false;
            }
            frames(1);
            ++air;
            if (runner().position().y - ground > j.peak) {
                j.peak = runner().position().y - ground;
                j.riseTime = air / 60.0f;
            }
        }
        EXPECT_FALSE(pc().hasJumped()) << "landed";
        EXPECT_FALSE(held) << "the finger was lifted in the air";
        j.airTime = air / 60.0f;
        j.distance = runner().position().x - x0;
        return j;
    }
};

struct JumpCase {
    int speed;
    int holdFrames;
    const char* what;
    float peak, airTime, distance;
    // A tap lifts before the first physics step and a full hold lasts past the top; a hold in
    // between may span a step more or less, by how the frames fall on the steps.
    float peakWithin;
};

class TunedJump : public JumpTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(TunedJump, PeaksLastsAndCarriesAsTuned) {
    const JumpCase& c = GetParam();
    runAt(c.speed);
    Jump j = jump(c.holdFrames);
    EXPECT_NEAR(j.peak, c.peak, c.peakWithin);
    EXPECT_NEAR(j.airTime, c.airTime, 0.05f);
    EXPECT_NEAR(j.distance, c.distance, 0.05f * c.speed);
}

// Heights do not depend on the speed; air time hardly does (a frame either way).
INSTANTIATE_TEST_SUITE_P(
    FlatGround, TunedJump,
    ::testing::Values(JumpCase{kStartSpeed, kTap, "tap", 1.34f, 0.58f, 4.06f, 0.02f},
                      JumpCase{kStartSpeed, kShortHold, "hold", 2.07f, 0.73f, 5.18f, 0.08f},
                      JumpCase{kStartSpeed, kUntilTheTop, "full", 2.78f, 1.02f, 7.14f, 0.02f},
                      JumpCase{kTopSpeed, kTap, "tap", 1.34f, 0.58f, 5.80f, 0.02f},
                      JumpCase{kTopSpeed, kShortHold, "hold", 2.07f, 0.73f, 7.40f, 0.08f},
                      JumpCase{kTopSpeed, kUntilTheTop, "full", 2.78f, 1.02f, 10.20f, 0.02f}),
    [](const auto& info) {
        return std::string(info.param.what) + "_speed" + std::to_string(info.param.speed);
    });

TEST_F(JumpTest, HoldingIsWorthTwiceTheTapAndTheFallIsQuickerThanTheRise) {
    runAt(kStartSpeed);
    Jump tap = jump(kTap), hold = jump(kShortHold), full = jump(kUntilTheTop);
    EXPECT_GE(full.peak / tap.peak, 1.9f) << "tap " << tap.peak << " m, full " << full.peak;
    EXPECT_LE(full.peak / tap.peak, 2.2f) << "tap " << tap.peak << " m, full " << full.peak;
    EXPECT_GT(hold.peak, tap.peak + 0.5f);
    EXPECT_LT(hold.peak, full.peak - 0.5f);
    EXPECT_LT(full.airTime - full.riseTime, 0.8f * full.riseTime);
}

TEST_F(JumpTest, NoJumpGoesOverAPortal) {
    // A runner that passed over a portal would miss the way into or out of the underworld.
    float portalHeight = 0;
    for (const content::BlockMap& b : shippedBlocks())
        for (const content::BlockObject& o : b.objects)
            if (o.kind == content::BlockObject::Kind::Portal)
                portalHeight = o.area.h;
    ASSERT_GT(portalHeight, 0);
    runAt(kTopSpeed);
    EXPECT_LT(jump(kUntilTheTop).peak, portalHeight - 0.15f);
}

TEST_F(JumpTest, TheAutopilotSeesTheJumpTheRunnerMakes) {
    runAt(kStartSpeed, true);
    auto* bot = eng.scene().findFirst<dev::Autopilot>();
    ASSERT_NE(bot, nullptr);
    ASSERT_FALSE(bot->arcs().empty());
    for (const dev::Autopilot::Arc& arc : bot->arcs()) {
        SCOPED_TRACE("held " + std::to_string(arc.hold) + " s");
        const bool full = &arc == &bot->arcs().back();
        // The bot keeps the finger down a frame longer than the hold: its press reaches the
        // runner a frame later.
        Jump real = jump(full ? kUntilTheTop : static_cast<int>(std::lround(arc.hold * 60)) + 1);
        float peak = *std::max_element(arc.height.begin(), arc.height.end());
        EXPECT_NEAR(peak, real.peak, 0.1f);
        EXPECT_NEAR(arc.airTime(), real.airTime, 0.05f);
    }
    EXPECT_FLOAT_EQ(bot->airTime(), bot->arcs().back().airTime()) << "the full jump";
}

// ---- What a tap clears and what needs a hold ----

using Kind = content::BlockObject::Kind;

// One hazard as the blocks hold it: the objects of one shipped block of the given kind, the
// first of them reshaped when `size` is given (to the size of an obstacle of another block).
struct HazardCase {
    const char* what;
    int block;
    Kind kind;
    engine::Vec2 size = {0, 0};
    const char* look = "";
    bool solid = false;
    bool tapClears[2] = {};  // at the start speed, at the top speed
};

class TapOrHold : public JumpTest,
                  public ::testing::WithParamInterface<std::tuple<HazardCase, int>> {
protected:
    // The start block, then the hazard's block again and again.
    std::vector<content::BlockMap> course(const HazardCase& c) {
        std::vector<content::BlockMap> blocks = onlyBlock(c.block);
        for (content::BlockMap& b : blocks) {
            if (b.index == 1)
                continue;
            std::erase_if(b.objects,
                          [&](const content::BlockObject& o) { return o.kind != c.kind; });
            if (c.size.x > 0) {
                content::BlockObject& o = b.objects.front();
                o.area.w = c.size.x;
                o.area.h = c.size.y;
                o.look = c.look;
                o.solid = c.solid;
            }
        }
        return blocks;
    }
    // The collider of the first hazard ahead of the runner.
    engine::Collider2D* firstHazard() {
        engine::Collider2D* first = nullptr;
        for (engine::Component* c : eng.scene().components()) {
            if (!dynamic_cast<colisionObstaculo*>(c) && !dynamic_cast<moverRB*>(c) &&
                !dynamic_cast<stuck*>(c))
                continue;
            for (auto& other : c->gameObject().components()) {
                auto* col = dynamic_cast<engine::Collider2D*>(other.get());
                if (!col || !col->gameObject().activeInHierarchy() ||
                    col->bounds().x < runner().position().x)
                    continue;
                if (!first || col->bounds().x < first->bounds().x)
                    first = col;
            }
        }
        return first;
    }
    // Whether a jump pressed `k` frames after the runner came within `window` seconds of the
    // first hazard gets it past alive.
    bool survives(const std::vector<content::BlockMap>& blocks, int speed, int holdFrames,
                  float window, int k) {
        // Each trial is a run of its own, whatever the last one left behind (a frozen world, a
        // stuck runner). A run under way is replaced at the end of its frame.
        save::flags = {};
        loadRun(blocks, false);
        if (std::exchange(replacing_, true))
            frames(1);
        pc().velocidad = speed;
        pc().segundoHastaIncremento = 1e6f;
        untilRunning();
        engine::Collider2D* hazard = firstHazard();
        if (!hazard) {
            ADD_FAILURE() << "no hazard ahead";
            return false;
        }
        const float closing = speed + std::max(0.0f, -hazardSpeed(*hazard));
        const float ground = runner().position().y;
        int near = 0, held = -1;
        bool lifted = false, intoAPit = false;
        for (int frame = 0; frame < 60 * 30; ++frame) {
            float front = runner().position().x + scenes::run::kRunnerWidth / 2;
            if (held < 0 && hazard->bounds().x - front < closing * window && near++ == k) {
                eng.pushKey(engine::Key::Space, true);
                held = 0;
            }
            frames(1);
            if (held >= 0 && !lifted) {
                ++held;
                if (holdFrames == kUntilTheTop ? velocityY() < 0 : held >= holdFrames) {
                    eng.pushKey(engine::Key::Space, false);
                    lifted = true;
                }
            }
            if (!runner().activeSelf() || playerController::stuck)
                return false;
            // Coming down against the far side of a pit, the runner climbs out over its edge:
            // that is not clearing it.
            intoAPit |= runner().position().y < ground - 0.05f;
            engine::Rect b = hazard->bounds();
            if (runner().position().x - scenes::run::kRunnerWidth / 2 > b.x + b.w + 0.5f &&
                pc().isOnGround() && !pc().hasJumped())
                return held >= 0 && !intoAPit;
        }
        return false;
    }
    static float hazardSpeed(engine::Collider2D& c) {
        auto* walker = c.gameObject().GetComponent<moverRB>();
        return walker ? walker->velocidad : 0;
    }
    // Whether a jump with the finger down `holdFrames` frames, pressed at the best moment,
    // clears the hazard.
    bool clearable(const std::vector<content::BlockMap>& blocks, int speed, int holdFrames,
                   float window) {
        for (int k = 0; k < window * 60; ++k)
            if (survives(blocks, speed, holdFrames, window, k))
                return true;
        return false;
    }

    bool replacing_ = false;
};

TEST_P(TapOrHold, ATapClearsOnlyTheLowHazardsAndAFullHoldClearsThemAll) {
    const auto& [c, speedIndex] = GetParam();
    const int speed = speedIndex == 0 ? kStartSpeed : kTopSpeed;
    const auto blocks = course(c);
    EXPECT_EQ(clearable(blocks, speed, kTap, 0.8f), c.tapClears[speedIndex]);
    EXPECT_TRUE(clearable(blocks, speed, kUntilTheTop, 1.3f));
}

INSTANTIATE_TEST_SUITE_P(
    ShippedHazards, TapOrHold,
    ::testing::Combine(
        ::testing::Values(
            HazardCase{"spikes_1m", 2, Kind::Obstacle, {}, "", false, {true, true}},
            HazardCase{"spikes_2m", 2, Kind::Obstacle, {2, 0.8f}, "spikes", false, {true, true}},
            // A well-timed tap gets over the widest spikes only at the top speed.
            HazardCase{"spikes_3m", 2, Kind::Obstacle, {3, 0.8f}, "spikes", false, {false, true}},
            HazardCase{"crate_1m", 3, Kind::Obstacle, {}, "", false, {true, true}},
            HazardCase{"solid_crate_1m", 2, Kind::Obstacle, {1, 1}, "crate", true, {true, true}},
            HazardCase{"solid_crate_1_5m", 2, Kind::Obstacle, {1.5f, 1.5f}, "crate", true},
            HazardCase{"cactus", 2, Kind::Obstacle, {0.6f, 1.5f}, "cactus"},
            HazardCase{"creeper", 7, Kind::Walker}, HazardCase{"skeleton", 24, Kind::Walker},
            HazardCase{"lava_2m", 4, Kind::Lava, {}, "", false, {true, true}},
            HazardCase{"lava_3m", 12, Kind::Lava, {}, "", false, {true, true}},
            HazardCase{"stuck_pit", 10, Kind::Stuck, {}, "", false, {true, true}}),
        ::testing::Values(0, 1)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).what) +
               (std::get<1>(info.param) == 0 ? "_startSpeed" : "_topSpeed");
    });

}  // namespace
