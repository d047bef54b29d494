// The runner on a strip of ground, against what can end its run: immunity and death, and the
// hazards, walkers, stuck areas and portals that act on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/physics2d.h"
#include "engine/text.h"
#include "engine/ui.h"
#include "run/sceneController.h"
#include "runner/colisionObstaculo.h"
#include "runner/desactivarColliders.h"
#include "runner/moverRB.h"
#include "runner/playerController.h"
#include "runner/stuck.h"
#include "runner/transicionNether.h"
#include "runner_fixture.h"

using engine::Body2D;
using engine::Collider2D;
using engine::GameObject;
using engine::Scene;
using engine::Vec3;
using testsupport::box;
using testsupport::crate;
using testsupport::kGroundTop;
using testsupport::Probe;
using testsupport::RunnerTest;

namespace {

// ---- Immunity and death ----

TEST_F(RunnerTest, AnImmunityRunsItsTimeWithItsDisplayAndFreesAStuckRunner) {
    loadStrip();
    // Set after the load but before any immunity begins, so the whole countdown uses it. At 60
    // frames a second 1.2 s is 72 frames, and the frame counts below are measured against that.
    pc->tiempoInmunidad = 1.2f;
    settle();
    EXPECT_FALSE(immuneUi->activeSelf());
    EXPECT_FALSE(sparks->activeSelf());
    EXPECT_FALSE(hint->activeSelf());
    // Both flags are static and can be set by hand, so no stuck area or run controller is needed
    // to get a stuck, immune runner.
    playerController::stuck = true;
    playerController::inmune = true;
    frames(1);
    EXPECT_FALSE(playerController::stuck) << "freed in the first immune frame";
    EXPECT_TRUE(immuneUi->activeSelf());
    EXPECT_TRUE(sparks->activeSelf());
    EXPECT_TRUE(anim->GetBool("isInmune"));
    EXPECT_FALSE(pauseButton->interactable);
    EXPECT_EQ(immuneText->text, "1.2");
    // Ten immune frames have now run, two short of the twelve that make a sixth of 72.
    frames(9);
    EXPECT_FALSE(hint->activeSelf()) << "the hint waits for a sixth of the time";
    // Frame 36 is half of 72, so half of 1.2 s is left to show.
    frames(26);
    EXPECT_EQ(immuneText->text, "0.6");
    EXPECT_TRUE(hint->activeSelf());
    // Checks at 70 and 74 frames bracket the expected end at 72, leaving two frames either way for
    // the rounding of summed frame times.
    frames(34);
    EXPECT_TRUE(playerController::inmune) << "70 frames in";
    frames(4);
    EXPECT_FALSE(playerController::inmune) << "74 frames in";
    EXPECT_FALSE(immuneUi->activeSelf());
    EXPECT_FALSE(sparks->activeSelf());
    EXPECT_FALSE(anim->GetBool("isInmune"));
    EXPECT_TRUE(pauseButton->interactable);
    // The remaining time is back at its full value once the immunity ends, so the next one does
    // not start from what this one left.
    EXPECT_FLOAT_EQ(pc->tiempoRestante(), 1.2f);
    EXPECT_TRUE(hint->activeSelf()) << "the end of an immunity leaves the hint alone";
}

// Holds a finger down from the start of an immunity and counts the frames until the jump is let
// through, then checks that the jump cuts the immunity short and that a second immunity runs its
// full time.
TEST_F(RunnerTest, AJumpEndsAnImmunityOnlyAfterItsFirstSixthAndTheNextOneIsWhole) {
    loadStrip();
    pc->tiempoInmunidad = 1.2f;
    settle();
    // The touch is queued before the flag is set and no frame runs in between, so the runner is
    // already immune when the press reaches it. The finger stays down until the jump, which makes
    // the wait depend on the immunity alone.
    touch();
    playerController::inmune = true;
    // The count is capped so that a jump that never comes fails the assertion after the loop
    // instead of hanging the test.
    int frame = 0;
    while (!pc->hasJumped() && frame < 60) {
        frames(1);
        ++frame;
    }
    ASSERT_TRUE(pc->hasJumped());
    EXPECT_GE(frame, 13) << "no jump before a sixth of 1.2 s has passed";
    EXPECT_LE(frame, 14) << "the frame after the hint the jump goes";
    EXPECT_TRUE(hint->activeSelf());
    lift();
    // A tenth of a second is six frames: five after the jump the runner is still immune, and seven
    // after it no longer is.
    frames(5);
    EXPECT_TRUE(playerController::inmune);
    frames(2);
    EXPECT_FALSE(playerController::inmune) << "over a tenth of a second after the jump";
    EXPECT_FALSE(immuneUi->activeSelf());

    frames(70);  // past the end of the first wait as well
    settle();
    // The first immunity used only about 20 of its 72 frames. Time carried over from it, or a wait
    // of its own still running, would make this one miss the 72 checked below.
    playerController::inmune = true;
    int lasted = 0;
    while (playerController::inmune && lasted < 200) {
        frames(1);
        ++lasted;
    }
    EXPECT_NEAR(lasted, 72, 2) << "the next immunity lasts the editor's time";
}

// Lets a stuck area catch the runner and waits for the run controller to remove it. Missions 2 and
// 14, which a death in a deadly area or on a walker raises by one, must stay at zero.
TEST_F(RunnerTest, AStuckRunnerIsRemovedWithoutCountingADeath) {
    loadStripWithRun([](Scene& s) {
        box(s, "atasco", {4, -1.4f, 0}, {1, 1.2f}, true).AddComponent<stuck>();
    });
    for (int i = 0; i < 60 && !playerController::stuck; ++i)
        frames(1);
    ASSERT_TRUE(playerController::stuck);
    // The delay is in seconds, so it is turned into frames at 60 a second, with two more for
    // rounding and for the frame that acts on it.
    frames(static_cast<int>(sc->tiempoHastaIntro * 60) + 2);
    EXPECT_FALSE(runner->activeSelf());
    EXPECT_EQ(progress(2), 0);
    EXPECT_EQ(progress(14), 0);
}

// Follows four obstacles through an immunity: with and without tieneHijos, each both present
// before it starts and switched on during it. There is no runner in this scene, so the static
// flags change only when the test sets them.
TEST_F(RunnerTest, ObstacleCollidersAreOffWhileTheRunnerIsImmuneEvenWhilePaused) {
    struct Obstacle {
        GameObject* root;
        // The two middle states matter most: disabledBefore is a second collider on the root that
        // is off from the start, and inactiveChild is an enabled collider on an inactive object.
        Collider2D *own, *disabledBefore, *child, *inactiveChild;
    };
    auto make = [](Scene& s, const std::string& name, bool tieneHijos) {
        GameObject& root = box(s, name, {0, 0, 0}, {1, 1}, false);
        // The braces fix the order of evaluation from left to right, so GetComponent finds the
        // box's own collider before the second one is added to the same object.
        Obstacle o{&root, root.GetComponent<Collider2D>(), &root.AddComponent<Collider2D>(),
                   box(s, "hijo", {0, 1, 0}, {1, 1}, false, &root).GetComponent<Collider2D>(),
                   box(s, "apagado", {0, 2, 0}, {1, 1}, false, &root).GetComponent<Collider2D>()};
        o.disabledBefore->setEnabled(false);
        o.inactiveChild->gameObject().SetActive(false);
        root.AddComponent<desactivarColliders>().tieneHijos = tieneHijos;
        return o;
    };
    struct Case {
        const char* what;
        Obstacle o;
        bool tieneHijos;
    };
    std::vector<Case> cases;
    // What the late obstacles' colliders are in the first frame step after they come on,
    // before their own frame step: the start alone must have switched them off.
    std::vector<bool> lateOnesFirstSeen;
    load([&](Scene& s) {
        s.create("primero").AddComponent<Probe>().onUpdate = [&](Probe&) {
            // The empty check keeps only the first sighting; later frames would also show what the
            // obstacles' own frame step did.
            if (lateOnesFirstSeen.empty() && cases[2].o.root->activeSelf())
                lateOnesFirstSeen = {cases[2].o.own->enabled(), cases[3].o.own->enabled(),
                                     cases[3].o.child->enabled()};
        };
        cases.push_back({"own colliders, present before", make(s, "a", false), false});
        cases.push_back({"with children, present before", make(s, "b", true), true});
        cases.push_back({"own colliders, switched on later", make(s, "c", false), false});
        cases.push_back({"with children, switched on later", make(s, "d", true), true});
    });
    // The late pair goes off before the next frame runs, so the probe records nothing until they
    // are switched back on during the immunity.
    cases[2].o.root->SetActive(false);
    cases[3].o.root->SetActive(false);
    frames(1);
    for (const auto& c : cases) {
        if (c.o.root->activeSelf()) {
            EXPECT_TRUE(c.o.own->enabled()) << c.what << ": left as it was";
            EXPECT_FALSE(c.o.disabledBefore->enabled()) << c.what << ": left as it was";
        }
    }

    playerController::inmune = true;
    // The immunity is a frame old before the late pair comes on, so those two never see it begin
    // and must read the flag as they start.
    frames(1);
    cases[2].o.root->SetActive(true);
    cases[3].o.root->SetActive(true);
    frames(1);
    EXPECT_EQ(lateOnesFirstSeen, (std::vector<bool>{false, false, false}));
    for (const auto& c : cases) {
        EXPECT_FALSE(c.o.own->enabled()) << c.what;
        EXPECT_FALSE(c.o.disabledBefore->enabled()) << c.what;
        // Only with tieneHijos does the switch reach the active child; without it the child keeps
        // its collider on.
        EXPECT_EQ(c.o.child->enabled(), !c.tieneHijos) << c.what;
        EXPECT_TRUE(c.o.inactiveChild->enabled())
            << c.what << ": inactive children are not touched";
    }

    // Pause and the end of the immunity fall in the same frame, so the colliders can come back
    // only if the obstacle keeps watching the flag while paused.
    sceneController::pausa = true;
    playerController::inmune = false;
    frames(1);
    for (const auto& c : cases) {
        EXPECT_TRUE(c.o.own->enabled()) << c.what;
        EXPECT_TRUE(c.o.disabledBefore->enabled()) << c.what << ": every collider comes back";
        EXPECT_TRUE(c.o.child->enabled()) << c.what;
    }
}

// ---- Hazards ----

struct HazardCase {
    // Used as the suffix of the generated test's name, where GoogleTest accepts only letters,
    // digits and underscores; it must also be unique in the suite.
    const char* name;
    bool inmune;
    bool runnerTouches;  // otherwise another body does
    bool dies;
};

class DeadlyAreaTest : public RunnerTest, public ::testing::WithParamInterface<HazardCase> {};

// Runs one body against the same area three times: a runner, an immune runner and a crate.
// Survival and the two death missions must agree in each case.
TEST_P(DeadlyAreaTest, KillsTheRunnerUnlessImmune) {
    const HazardCase c = GetParam();
    loadStrip([&](Scene& s) {
        // The area reaches from -2 to -0.8 and a standing runner from -2 to -0.86, so a runner on
        // the ground cannot cross x = 4 without touching it.
        box(s, "lava", {4, -1.4f, 0}, {1, 1.2f}, true).AddComponent<colisionObstaculo>();
        if (!c.runnerTouches)
            crate(s, {4, 1, 0});
    });
    // The runner stays near x = 0, short of the area's edge at 3.5, so the falling crate is the
    // only body that enters.
    if (!c.runnerTouches)
        pc->velocidad = 0;
    hint->SetActive(true);
    frames(1);
    playerController::inmune = c.inmune;
    frames(90);
    EXPECT_EQ(runner->activeSelf(), !c.dies);
    EXPECT_EQ(progress(2), c.dies ? 1 : 0);
    EXPECT_EQ(progress(14), c.dies ? 1 : 0);
    if (c.dies) {
        EXPECT_FALSE(hint->activeSelf()) << "a death hides the cancel hint";
    } else if (c.runnerTouches) {
        // The area ends at 4.5 and the runner is 0.35 wide on each side of its centre, so from
        // 4.85 on it is clear of the area; 5 leaves a margin.
        EXPECT_GT(runner->position().x, 5) << "passed through";
    }
}

INSTANTIATE_TEST_SUITE_P(Who, DeadlyAreaTest,
                         ::testing::Values(HazardCase{"runner", false, true, true},
                                           HazardCase{"immuneRunner", true, true, false},
                                           HazardCase{"anotherBody", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The area covers the ground from x = 3 to 15 and rises to -0.9, so a runner coming down meets it
// 1.1 above the ground. Death must come first, with no landing dust or sound.
TEST_F(RunnerTest, AJumpEndingInADeadlyAreaDiesWithoutLanding) {
    loadStrip([](Scene& s) {
        box(s, "lava", {9, -1.45f, 0}, {12, 1.1f}, true).AddComponent<colisionObstaculo>();
    });
    settle();
    // The front of the runner would touch the area at a centre of 2.65, so it must still have room
    // to leave the ground.
    ASSERT_LT(runner->position().x, 1.5f);
    touch();
    for (int i = 0; i < 120 && runner->activeSelf(); ++i)
        frames(1);
    ASSERT_FALSE(runner->activeSelf());
    // A runner that never cleared the edge would have died near 2.65.
    EXPECT_GT(runner->position().x, 4) << "it died coming down, not on the way up";
    EXPECT_EQ(copiesOf("polvo"), 0);
    EXPECT_EQ(plays("caida"), 0);
    EXPECT_EQ(progress(7), 0);
    EXPECT_EQ(progress(10), 0);
    EXPECT_EQ(progress(2), 1);
    EXPECT_EQ(progress(14), 1);
}

TEST_F(RunnerTest, AWalkerSleepsWhilePausedAndWalksOnAfter) {
    GameObject* walker = nullptr;
    loadStrip([&](Scene& s) {
        walker = &box(s, "Caminante", {20, kGroundTop + 0.5f, 0}, {1, 1}, false);
        walker->AddComponent<Body2D>().fixedRotation = true;
        walker->AddComponent<moverRB>();
    });
    sceneController::pausa = true;
    // Gives the walker time to fall asleep before its position is taken as the reference.
    frames(2);
    auto* rb = walker->GetComponent<Body2D>();
    Vec3 at = walker->position();
    // Every frame is checked, because a body that woke for a moment and slept again would pass a
    // check made only at the end.
    for (int i = 0; i < 120; ++i) {
        frames(1);
        ASSERT_FALSE(rb->isAwake()) << "frame " << i;
    }
    EXPECT_EQ(walker->position().x, at.x);
    sceneController::pausa = false;
    frames(1);
    EXPECT_TRUE(rb->isAwake());
    EXPECT_FLOAT_EQ(rb->velocity().x, -3);
    frames(60);
    // At 3 units a second 60 frames cover 3 units. The frame that woke it can add 0.05, which the
    // tolerance takes in.
    EXPECT_NEAR(walker->position().x, at.x - 3, 0.1f);
}

struct WalkerCase {
    const char* name;
    bool fromAbove;
    bool inmune;
    // A crate stands in the walker's way at x = 2 while the runner waits far behind it.
    bool crateInstead;
    bool dies;
};

class WalkerTest : public RunnerTest, public ::testing::WithParamInterface<WalkerCase> {};

// Each case sets the scene so that one contact is possible: head on, from above onto a walker that
// stands still, or with a crate.
TEST_P(WalkerTest, TouchingAWalkerFromAnySideKillsUnlessImmune) {
    const WalkerCase c = GetParam();
    // The start must be chosen before the load, since building the scene places the runner there.
    // The walker's top is at -1, so from y = 1 the runner drops onto it.
    if (c.fromAbove)
        runnerAt = {6, 1, 0};
    // The ground begins at -20, so the runner still stands on it here. In two seconds the walker
    // covers about 6 units from x = 6 and stays well away.
    if (c.crateInstead)
        runnerAt = {-15, -1.3f, 0};
    GameObject* walker = nullptr;
    loadStrip([&](Scene& s) {
        walker = &box(s, "Caminante", {6, kGroundTop + 0.5f, 0}, {1, 1}, false);
        walker->AddComponent<Body2D>().fixedRotation = true;
        walker->AddComponent<moverRB>().velocidad = c.fromAbove ? 0 : -3;
        if (c.crateInstead)
            crate(s, {2, kGroundTop + 0.4f, 0});
    });
    if (c.fromAbove || c.crateInstead)
        pc->velocidad = 0;
    frames(1);
    playerController::inmune = c.inmune;
    frames(120);
    EXPECT_EQ(runner->activeSelf(), !c.dies);
    EXPECT_EQ(progress(2), c.dies ? 1 : 0);
    EXPECT_EQ(progress(14), c.dies ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Sides, WalkerTest,
                         ::testing::Values(WalkerCase{"headOn", false, false, false, true},
                                           WalkerCase{"landingOnTop", true, false, false, true},
                                           WalkerCase{"immuneHeadOn", false, true, false, false},
                                           WalkerCase{"immuneOnTop", true, true, false, false},
                                           WalkerCase{"anotherBody", false, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the calls to the run controller by the stuck camera's OnEnable: two from a runner that is
// not immune, a third from an immune one that must stay unmarked, and none from the crate.
TEST_F(RunnerTest, StuckAreasCallTheRunControllerAndMarkTheRunnerUnlessImmune) {
    auto area = [](Scene& s, float x) {
        box(s, "atasco", {x, -1.4f, 0}, {1, 1.2f}, true).AddComponent<stuck>();
    };
    loadStripWithRun([&](Scene& s) {
        area(s, 3);
        area(s, 8);
        area(s, 15);
        // Far enough ahead that the runner does not get there during the test. The crate drops
        // into this area, and a call made for it would push the final count past three.
        area(s, 60);
        crate(s, {60, 1, 0});
    });
    for (int i = 0; i < 60 && heard("stuckCam.OnEnable") < 1; ++i)
        frames(1);
    EXPECT_TRUE(playerController::stuck);
    for (int i = 0; i < 60 && heard("stuckCam.OnEnable") < 2; ++i)
        frames(1);
    EXPECT_EQ(heard("stuckCam.OnEnable"), 2) << "a second area while stuck calls again";
    EXPECT_TRUE(playerController::stuck);

    // One immune frame clears the mark, and the immunity has to last until the runner reaches the
    // area at 15.
    playerController::inmune = true;
    frames(1);
    EXPECT_FALSE(playerController::stuck);
    for (int i = 0; i < 90 && heard("stuckCam.OnEnable") < 3; ++i)
        frames(1);
    EXPECT_EQ(heard("stuckCam.OnEnable"), 3) << "an immune runner still plays the sequence";
    EXPECT_FALSE(playerController::stuck);
    frames(200);  // past every stuck sequence
    EXPECT_TRUE(runner->activeSelf()) << "a runner freed in time is not removed";
    EXPECT_EQ(heard("stuckCam.OnEnable"), 3) << "the crate is not the runner";
}

// Sends the runner through an entrance at 8 and an exit at 30, and checks that each passage
// changes the underworld flag and flashes exactly once.
TEST_F(RunnerTest, PortalsSwitchTheUnderworldAndFlashOnEachPassage) {
    auto portal = [](Scene& s, float x, bool entrada) {
        box(s, "portal", {x, -1, 0}, {0.5f, 2}, true).AddComponent<transicionNether>().entrada =
            entrada;
    };
    loadStripWithRun([&](Scene& s) {
        portal(s, 60, true);
        // The crate's underside starts at 0.1, just above the portal's top at 0, so it falls in
        // while the runner is still short of its first portal.
        crate(s, {60, 0.5f, 0});
        portal(s, 8, true);
        portal(s, 30, false);
    });
    frames(30);
    EXPECT_FALSE(sceneController::inNether) << "the crate is not the runner";
    EXPECT_EQ(heard("flash.OnEnable"), 0);
    for (int i = 0; i < 60 && !sceneController::inNether; ++i)
        frames(1);
    EXPECT_TRUE(sceneController::inNether);
    EXPECT_EQ(heard("flash.OnEnable"), 1);
    for (int i = 0; i < 240 && sceneController::inNether; ++i)
        frames(1);
    EXPECT_FALSE(sceneController::inNether);
    EXPECT_EQ(heard("flash.OnEnable"), 2);
}

}  // namespace
