// The runner on a strip of ground: running, input, jumps, speed steps and skins, and the scenery
// that follows it. Immunity, death and the hazards and triggers that act on it are in
// runner_hazards_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/animation.h"
#include "engine/physics2d.h"
#include "engine/render.h"
#include "run/sceneController.h"
#include "runner/background_scroll.h"
#include "runner/movimientoFondo.h"
#include "runner/movimientoLimites.h"
#include "runner/playerController.h"
#include "runner_fixture.h"
#include "save/SaveKeys.h"

using engine::GameObject;
using engine::Scene;
using engine::Vec3;
using testsupport::kPauseButton;
using testsupport::kStanding;
using testsupport::Probe;
using testsupport::RunnerTest;

namespace {

// ---- Running, input and jumps ----

TEST_F(RunnerTest, RunsRightAtItsSpeedAndADropIsNoJump) {
    // The runner is built with its centre at y -1.3 and stands at -1.43, so it begins with a drop
    // of 0.13. That is the landing this test wants uncounted, as no jump came before it.
    loadStrip();
    settle();
    EXPECT_FALSE(pc->hasJumped());
    EXPECT_EQ(copiesOf("polvo"), 0) << "landing from a drop makes no dust";
    EXPECT_EQ(plays("caida"), 0);
    EXPECT_EQ(progress(7), 0);
    EXPECT_EQ(progress(10), 0);
    float x = runner->position().x;
    frames(60);
    // Sixty frames make one second, so the distance run is velocidad itself.
    EXPECT_NEAR(runner->position().x - x, pc->velocidad * 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(body->velocity().x, static_cast<float>(pc->velocidad));
    EXPECT_NEAR(runner->position().y, kStanding, 0.02f);
}

TEST_F(RunnerTest, WhilePausedATouchDoesNothingAndTheBodyStaysAsleep) {
    loadStrip();
    settle();
    // The run controller sits on an inactive object here, so the test sets the shared static flag
    // by hand.
    sceneController::pausa = true;
    touch();
    // One frame lets the pause reach the body before its position is taken as the reference.
    frames(1);
    Vec3 at = runner->position();
    for (int i = 0; i < 300; ++i) {
        frames(1);
        ASSERT_FALSE(body->isAwake()) << "frame " << i;
    }
    EXPECT_FALSE(pc->hasJumped());
    EXPECT_EQ(runner->position().x, at.x);
    EXPECT_EQ(runner->position().y, at.y);
    EXPECT_TRUE(anim->GetBool("quieto"));
    EXPECT_EQ(engine::log::count("quieto"), 1) << "written once, when the pose changes";

    // The finger goes up before the world resumes, because a finger still held would be taken as a
    // jump on the first running frame.
    lift();
    sceneController::pausa = false;
    frames(2);
    EXPECT_FALSE(anim->GetBool("quieto"));
    EXPECT_GT(runner->position().x, at.x);
}

TEST_F(RunnerTest, ATouchBeginningOnThePauseButtonDoesNotJumpTheNextOneElsewhereDoes) {
    loadStrip();
    settle();
    touch(kPauseButton);
    frames(10);
    EXPECT_FALSE(pc->hasJumped());
    lift(kPauseButton);
    // Half a second more without a finger shows that the press on the button was dropped, not kept
    // for later.
    frames(30);
    EXPECT_FALSE(pc->hasJumped());
    touch();
    frames(1);
    EXPECT_TRUE(pc->hasJumped());
    EXPECT_EQ(plays("salto"), 1);
}

TEST_F(RunnerTest, AHeldFingerJumpsAgainOnEveryLandingAndEachLandingCounts) {
    loadStrip();
    settle();
    touch();
    int landings = 0;
    bool fell = false;
    for (int i = 0; i < 240; ++i) {
        frames(1);
        fell |= anim->GetBool("cayendo");
        // A landing and the next take-off fall in the same frame.
        if (progress(7) > landings) {
            // At most one landing is counted per frame. If one landing reported twice, the count
            // here would fall behind the copies of dust or the totals checked after the loop.
            ++landings;
            EXPECT_TRUE(fell) << "falling before landing " << landings;
            ASSERT_EQ(copiesOf("polvo"), landings);
            // The newest dust is read as the last root of the scene, so this relies on new roots
            // being added at the end.
            const GameObject& puff = *eng.scene().roots().back();
            // Dust appears alturaPolvo below the runner's standing centre. The margin in x is
            // wider because the runner keeps running during the frame.
            EXPECT_NEAR(puff.position().y, kStanding - pc->alturaPolvo, 0.05f);
            EXPECT_NEAR(puff.position().x, runner->position().x, 0.3f);
            // Cleared so that the next landing has to show a fall of its own.
            fell = false;
        }
    }
    EXPECT_GE(landings, 3);
    EXPECT_EQ(progress(7), landings);
    EXPECT_EQ(progress(10), landings);
    EXPECT_EQ(plays("caida"), landings);
    // The first jump comes before any landing, and the last may still be in the air, so jumps can
    // outnumber landings.
    EXPECT_GE(plays("salto"), landings);
}

// Only ground met from below is a landing: a wall the runner runs into in the air is no floor,
// so a finger held against it jumps only once the runner is down on the ground.
TEST_F(RunnerTest, AWallMetInTheAirIsNoGroundToJumpFrom) {
    // The wall is 1 wide and 4 high around (2.5, 0): its near face is at x 2 and its foot on the
    // ground at y -2. The runner is 0.7 wide, so its centre stops near 1.65.
    loadStrip([](Scene& s) {
        testsupport::box(s, "muro", {2.5f, testsupport::kGroundTop + 2, 0}, {1, 4}, false);
    });
    settle();
    // A touch of one frame starts the jump and is lifted again, so that the touch made against the
    // wall is a new one.
    touch();
    frames(1);
    lift();
    const int landingsBefore = progress(7);
    bool held = false;
    float vy = body->velocity().y;
    for (int i = 0; i < 60; ++i) {
        const float before = runner->position().x;
        frames(1);
        const float y = runner->position().y, nowVy = body->velocity().y;
        // Running freely covers velocidad / 60 in a frame; an advance under 0.01 while clearly
        // above standing height is taken as being held by the wall.
        if (!held && y > kStanding + 0.2f && runner->position().x - before < 0.01f) {
            held = true;  // against the wall, in the air: the finger goes down and stays
            touch();
        }
        if (held && y > kStanding + 0.3f) {
            // In the air gravity only lowers the vertical speed, so a gain of 1 or more within a
            // frame would be a jump. The height limit leaves out the real landing and take-off,
            // where such a gain is right.
            EXPECT_LT(nowVy, vy + 1) << "frame " << i << ": a jump off the wall, at y " << y;
        }
        vy = nowVy;
    }
    ASSERT_TRUE(held) << "the runner ran into the wall while in the air";
    EXPECT_GE(progress(7), landingsBefore + 1) << "it came down on the ground and took off again";
}

TEST_F(RunnerTest, TheArcRisesFreelyWhileHeldAndFallsFasterOtherwise) {
    // Vertical speed and height after each of the runner's physics steps.
    struct Sample {
        float vy, y;
        bool held;
    };
    std::vector<Sample> samples;
    loadStrip([&](Scene& s) {
        s.create("sonda").AddComponent<Probe>().onFixed = [&](Probe&) {
            samples.push_back(
                {body->velocity().y, runner->position().y, eng.input().mouseButtonHeld(0)});
        };
    });
    settle();
    // Makes one jump with the finger down for holdFrames, waits for the landing and returns how
    // far the centre rose above its standing height. It empties samples first, so a caller must
    // copy an arc before asking for the next.
    auto peakOfNextJump = [&](int holdFrames) {
        samples.clear();
        touch();
        frames(holdFrames);
        lift();
        for (int i = 0; i < 120 && (pc->hasJumped() || !pc->isOnGround()); ++i)
            frames(1);
        float peak = kStanding;
        for (const Sample& s : samples)
            peak = std::max(peak, s.y);
        // These frames on the ground also end the arc's samples at standing height, which keeps
        // the two joined arcs apart in the comparison below.
        frames(10);
        return peak - kStanding;
    };
    std::vector<Sample> arcs;
    const float held = peakOfNextJump(40);  // past the top
    arcs.insert(arcs.end(), samples.begin(), samples.end());
    const float lifted = peakOfNextJump(1);
    arcs.insert(arcs.end(), samples.begin(), samples.end());

    const float g = 9.81f, scale = 2.5f, dt = 0.02f;
    // A launch at speed v against a pull a rises v * v / (2a). With the finger held, a is 2.5
    // times gravity, or 24.525; a launch at 10, for example, would rise 100 / 49.05, about 2.04.
    EXPECT_NEAR(held, pc->Salto * pc->Salto / (2 * g * scale), 0.15f);
    // Lifting early adds SaltoBajo - 1 to the body's own gravity scale, which makes a lower peak.
    EXPECT_NEAR(lifted, pc->Salto * pc->Salto / (2 * g * (scale + pc->SaltoBajo - 1)), 0.15f);

    // The pull of gravity in each part of the arc, in multiples of the world's gravity.
    struct Phase {
        const char* what;
        bool rising, held;
        float factor;
        std::vector<float> seen = {};
    } phases[] = {
        {"rising, finger held", true, true, scale},
        {"rising, finger lifted", true, false, scale + pc->SaltoBajo - 1},
        {"falling, finger held", false, true, scale + pc->Caida - 1},
        {"falling, finger lifted", false, false, scale + pc->Caida - 1},
    };
    for (size_t i = 1; i < arcs.size(); ++i) {
        const Sample &a = arcs[i - 1], &b = arcs[i];
        // Pairs across a change of finger mix two pulls, and pairs near the ground include
        // take-off, landing or the seam between the arcs. Neither measures one phase.
        if (a.held != b.held || a.y < kStanding + 0.3f || b.y < kStanding + 0.3f)
            continue;
        // Speeds within 0.5 of zero are skipped, since the pull changes at the top. One step of
        // plain gravity takes 9.81 * 0.02 = 0.1962 off the speed, so a loss of 0.4905 reads as a
        // factor of 2.5.
        for (Phase& p : phases)
            if (p.held == a.held && ((p.rising && a.vy > 0.5f && b.vy > 0.5f) ||
                                     (!p.rising && a.vy < -0.5f && b.vy < -0.5f)))
                p.seen.push_back((a.vy - b.vy) / (g * dt));
    }
    for (const Phase& p : phases) {
        if (p.seen.empty())
            continue;  // the finger is never held while falling here
        for (float f : p.seen)
            EXPECT_NEAR(f, p.factor, 0.02f) << p.what;
    }
    // Without these checks a phase that was never sampled would pass the loop above unnoticed.
    EXPECT_FALSE(phases[0].seen.empty());
    EXPECT_FALSE(phases[1].seen.empty());
    EXPECT_FALSE(phases[3].seen.empty());
}

TEST_F(RunnerTest, WhileStuckTheRunnerCannotJumpStandsAndStillMovesRight) {
    loadStrip();
    settle();
    playerController::stuck = true;
    // The runner gets a frame to take in the flag before its footsteps are counted.
    frames(1);
    const int steps = plays("paso");
    touch();
    float x = runner->position().x;
    frames(60);
    EXPECT_FALSE(pc->hasJumped());
    EXPECT_TRUE(anim->GetBool("quieto"));
    // Being stuck changes the pose, the jumps and the footsteps, but not the speed to the right.
    EXPECT_NEAR(runner->position().x - x, pc->velocidad * 1.0f, 0.05f);
    EXPECT_EQ(plays("paso"), steps) << "no footsteps while stuck";

    playerController::stuck = false;
    frames(1);
    EXPECT_FALSE(anim->GetBool("quieto"));
    EXPECT_TRUE(pc->hasJumped()) << "the finger still on the screen jumps at once";
}

TEST_F(RunnerTest, FootstepsFollowTheirRateOnTheGroundAndOnlyWithSound) {
    loadStrip();
    settle();
    struct Case {
        int sonido;
        int steps;  // in two seconds
    } cases[] = {{1, 5}, {0, 0}, {2, 0}};
    // Only the value 1 turns sound on; 2 is as silent as 0. The log of plays keeps growing, so
    // each case counts from its own start, and the margin of 1 allows for where in the rhythm the
    // two seconds begin.
    for (const auto& c : cases) {
        prefs->setInt(save::Sonido.name, c.sonido);
        int before = plays("paso");
        frames(120);
        EXPECT_NEAR(plays("paso") - before, c.steps, 1) << "Sonido " << c.sonido;
    }
}

// ---- Speed steps ----

struct SpeedCase {
    int velocidad;
    // Speed stops rising at 10: a start at 7 goes 8, 9, 10, 10, while a start at 12 is left at 12.
    int after4Steps;
};

class SpeedStepTest : public RunnerTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedStepTest, StepsComeEveryPeriodOfRunningFramesUpToTheTopSpeed) {
    const SpeedCase c = GetParam();
    // settle() is not called, as it runs a varying number of frames and would upset the exact
    // count below.
    loadStrip();
    pc->velocidad = c.velocidad;
    pc->segundoHastaIncremento = 0.05f;  // three frames, so a step every fourth running frame
    const float rate = pc->footStepRate;
    auto expect = [&](int steps, const char* when) {
        // A start at 10 or more keeps its speed; a lower one gains 1 a step up to 10.
        const int v = c.velocidad > 9 ? c.velocidad : std::min(c.velocidad + steps, 10);
        EXPECT_EQ(pc->velocidad, v) << when;
        // The animation quickens only with speed really gained: from 7, four steps give 0.8 + 0.3
        // = 1.1, and from 10 it stays at 0.8.
        EXPECT_NEAR(anim->GetFloat("runMultiplier"), 0.8f + 0.1f * (v - c.velocidad), 1e-4) << when;
        // The footstep rate rises with every step checked here, even when the speed is already at
        // its top.
        EXPECT_NEAR(pc->footStepRate, rate + 0.3f * steps, 1e-4) << when;
    };
    frames(3);
    expect(0, "three frames");
    frames(1);
    expect(1, "fourth frame");
    sceneController::pausa = true;
    // Twenty frames would bring five steps if the pause were counted.
    frames(20);
    expect(1, "paused frames do not count");
    sceneController::pausa = false;
    frames(3);
    expect(1, "three more running frames");
    frames(1);
    expect(2, "eighth running frame");
    frames(8);
    expect(4, "sixteenth running frame");
    // Two frames let the body take the new speed and still stop short of the fifth step, due on
    // the twentieth running frame.
    frames(2);
    EXPECT_FLOAT_EQ(body->velocity().x, static_cast<float>(c.after4Steps));

    frames(40);
    const float top = pc->footStepRate;
    // The limit is tested before 0.3 is added, so the last step can start just under 4.3 and end
    // just under 4.6.
    EXPECT_GE(top, 4.3f - 1e-4);
    EXPECT_LE(top, 4.6f + 1e-4);
    frames(40);
    EXPECT_EQ(pc->footStepRate, top) << "the footstep rate stops once it has reached 4.3";
}

INSTANTIATE_TEST_SUITE_P(StartSpeeds, SpeedStepTest,
                         ::testing::Values(SpeedCase{7, 10}, SpeedCase{9, 10}, SpeedCase{10, 10},
                                           SpeedCase{12, 12}),
                         [](const auto& info) {
                             return "from" + std::to_string(info.param.velocidad);
                         });

// ---- Skins ----

struct SkinCase {
    const char* name;
    int skin;  // stored under "Skin"; 0 leaves the key out
    const char* controller;
    bool reports;  // completes challenge 11
};

class SkinTest : public RunnerTest, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(SkinTest, TheStoredSkinPicksTheLook) {
    const SkinCase c = GetParam();
    // The skin is stored before the scene loads so that the runner finds it when it starts.
    if (c.skin != 0)
        prefs->setInt(save::Skin.name, c.skin);
    loadStrip();
    frames(1);
    ASSERT_NE(anim->controller(), nullptr);
    // The fixture names the six looks skin1 to skin6 and gives the animator "editor" beforehand,
    // so "editor" means that the stored number matched no skin and nothing was replaced.
    EXPECT_EQ(anim->controller()->name, c.controller);
    EXPECT_EQ(progress(11), c.reports ? 100 : 0);
    EXPECT_EQ(prefs->getInt(save::questsBrillando.name, 0), c.reports ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Skins, SkinTest,
    ::testing::Values(SkinCase{"missing", 0, "skin1", false}, SkinCase{"one", 1, "skin1", false},
                      SkinCase{"two", 2, "skin2", true}, SkinCase{"three", 3, "skin3", true},
                      SkinCase{"four", 4, "skin4", true}, SkinCase{"five", 5, "skin5", true},
                      SkinCase{"six", 6, "skin6", true}, SkinCase{"seven", 7, "editor", false},
                      SkinCase{"negative", -2, "editor", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Scenery ----

TEST_F(RunnerTest, ABackgroundScrollsOnlyWhileTheWorldRunsAndTheRunnerIsFree) {
    engine::Material* material = nullptr;
    load([&](Scene& s) {
        GameObject& bg = s.create("fondo");
        material = &bg.AddComponent<engine::SpriteRenderer>().material();
        auto& scroll = bg.AddComponent<background_scroll>();
        scroll.xVelocity = 3;
        scroll.yVelocity = -1;
    });
    frames(1);
    struct Case {
        bool pausa, stuck, scrolls;
    } cases[] = {
        {false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const auto& c : cases) {
        sceneController::pausa = c.pausa;
        playerController::stuck = c.stuck;
        // Each case starts from the same offset, so what one scrolled does not carry into the
        // next.
        material->mainTextureOffset = {5, 5};
        frames(60);
        const float t = c.scrolls ? 1.0f : 0.0f;
        // The texture moves a tenth of the set velocity per second: 3 takes x from 5 to 5.3, and
        // -1 takes y from 5 to 4.9.
        EXPECT_NEAR(material->mainTextureOffset.x, 5 + 0.3f * t, 1e-4)
            << "pausa " << c.pausa << " stuck " << c.stuck;
        EXPECT_NEAR(material->mainTextureOffset.y, 5 - 0.1f * t, 1e-4)
            << "pausa " << c.pausa << " stuck " << c.stuck;
    }
}

// Hours into a run the offset would have grown into the thousands, where a float cannot hold a
// frame's step: it starts there.
TEST_F(RunnerTest, ABackgroundKeepsItsPaceHoweverFarItHasScrolled) {
    engine::Material* material = nullptr;
    load([&](Scene& s) {
        GameObject& bg = s.create("fondo");
        material = &bg.AddComponent<engine::SpriteRenderer>().material();
        bg.AddComponent<background_scroll>().xVelocity = 6;  // 0.01 of a width a frame
    });
    frames(1);
    // Floats near 5000 lie about 0.0005 apart, so adding 0.01 there would really add about 0.00977
    // and lose some 0.014 over sixty frames, far beyond the tolerance below.
    material->mainTextureOffset = {5000.25f, 0};
    frames(60);
    const float x = material->mainTextureOffset.x;
    EXPECT_LT(x, background_scroll::kWrapAt);
    // Only the fraction is compared, because wrapping takes away whole widths.
    EXPECT_NEAR(x - std::floor(x), 0.85, 1e-5) << "0.6 of a width on from a quarter";
}

TEST_F(RunnerTest, ABackgroundFollowsTheRunnerUnlessStuckAndShowsTheUnderworldArt) {
    GameObject *bg = nullptr, *jugador = nullptr, *surface = nullptr, *underworld = nullptr;
    load([&](Scene& s) {
        jugador = &s.create("Player");
        bg = &s.create("fondo");
        // The background starts 5 to the right of the runner, and that gap is what it must keep.
        bg->setLocalPosition({5, 3, 1});
        surface = &s.create("overWorld", bg);
        underworld = &s.create("nether", bg);  // left showing in the editor
        auto& f = bg->AddComponent<movimientoFondo>();
        f.jugador = jugador;
        f.overWorld = surface;
        f.nether = underworld;
    });
    frames(1);
    EXPECT_TRUE(surface->activeSelf()) << "a run starts on the surface";
    EXPECT_FALSE(underworld->activeSelf());
    // A pause does not stop the following. While stuck, the background stays at 25 though the
    // runner is at 30, yet the art still changes; once free it returns to the gap of 5, at 45.
    struct Case {
        bool pausa, stuck, inNether;
        float runnerX, expectedX;
    } cases[] = {
        {false, false, false, 10, 15},
        {true, false, true, 20, 25},
        {false, true, true, 30, 25},
        {false, false, false, 40, 45},
    };
    for (const auto& c : cases) {
        sceneController::pausa = c.pausa;
        playerController::stuck = c.stuck;
        sceneController::inNether = c.inNether;
        jugador->setPosition({c.runnerX, -1, 0});
        frames(1);
        EXPECT_FLOAT_EQ(bg->position().x, c.expectedX) << "runner at " << c.runnerX;
        // The runner is at y -1 throughout, so the height is not followed.
        EXPECT_FLOAT_EQ(bg->position().y, 3);
        EXPECT_EQ(underworld->activeSelf(), c.inNether) << "runner at " << c.runnerX;
        EXPECT_EQ(surface->activeSelf(), !c.inNether) << "runner at " << c.runnerX;
    }
}

TEST_F(RunnerTest, TheLimitsFollowTheCameraWhateverHappens) {
    GameObject *limits = nullptr, *camera = nullptr;
    load([&](Scene& s) {
        camera = &s.create("vcam1");
        limits = &s.create("limites");
        limits->setPosition({0, -9, 0});
        limits->AddComponent<movimientoLimites>().camara = camera;
    });
    // Unlike the background, the limits must follow in all four combinations of pause and stuck.
    struct Case {
        bool pausa, stuck;
        float cameraX;
    } cases[] = {{false, false, 12}, {true, false, 30}, {false, true, 45}, {true, true, 50}};
    for (const auto& c : cases) {
        sceneController::pausa = c.pausa;
        playerController::stuck = c.stuck;
        camera->setPosition({c.cameraX, 4, 0});
        frames(1);
        EXPECT_FLOAT_EQ(limits->position().x, c.cameraX);
        // Only x comes from the camera, whose y is 4 here; the limits keep their own height.
        EXPECT_FLOAT_EQ(limits->position().y, -9);
    }
}

}  // namespace
