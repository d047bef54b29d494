// Interpolated bodies: drawn between their last two stepped poses, with whatever follows them;
// never across a teleport; the rules' stepped poses untouched.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/cameras.h"
#include "engine/physics2d.h"
#include "engine/render.h"
#include "engine_fixture.h"
#include "runner/movimientoFondo.h"
#include "runner/movimientoLimites.h"
#include "save/ProcessFlags.h"
#include "scenes/scenes.h"

using engine::Body2D;
using engine::Collider2D;
using engine::GameObject;
using engine::Scene;
using engine::Vec3;
using testsupport::EngineTest;
using testsupport::Probe;

namespace {

// The expected values below rest on a physics step of 0.02 s, 50 a second. At kSpeed a body covers
// 0.2 m in one step, which is the furthest a drawn pose may lag.
constexpr float kStep = 0.02f;
constexpr float kSpeed = 10;

class InterpolationTest : public EngineTest {
protected:
    // Both pointers lead into the loaded scene, so a test that loads another must set them again
    // before using them.
    GameObject* runner = nullptr;
    Body2D* body = nullptr;
    double loadedAt = 0;

    // Loads a scene anew (a second load takes effect at the end of a frame of the old scene).
    void reload(std::function<void(Scene&)> build) {
        // Read before load(), because only a scene already running delays the swap. Without the
        // extra frame, loadGlider would go on to use the runner of the old scene.
        const bool swap = eng.hasActiveScene();
        load(std::move(build));
        if (swap)
            frames(1);
        // Taken after the swap frame, so that oneStepAgo counts only time spent in the new scene.
        loadedAt = eng.time().time;
    }

    // A body gliding right at kSpeed with nothing in its way, interpolated or not.
    GameObject& glider(Scene& s, const std::string& name, Vec3 at, bool interpolate,
                       GameObject* parent = nullptr) {
        GameObject& o = s.create(name, parent);
        o.setPosition(at);
        auto& b = o.AddComponent<Body2D>();
        b.type = Body2D::Type::Kinematic;
        b.interpolate = interpolate;
        o.AddComponent<Collider2D>().size = {1, 2};
        return o;
    }
    void loadGlider(bool interpolate = true) {
        // The build captures the parameter by reference, which holds because reload has run it by
        // the time it returns.
        reload([&](Scene& s) { runner = &glider(s, "runner", {0, 0, 0}, interpolate); });
        body = runner->GetComponent<Body2D>();
        // Set once the scene is in place, so the glide starts at x = 0 at loadedAt and distance is
        // simply speed times elapsed time.
        body->setVelocity({kSpeed, 0});
    }
    // Where a body moving at kSpeed since the load was one step ago: the drawn pose runs a step
    // behind the stepped one, always between the last two steps.
    double oneStepAgo() { return kSpeed * (eng.time().time - loadedAt - kStep); }
};

TEST_F(InterpolationTest, DrawnPoseMovesEvenlyBetweenTheLastTwoStepsAtAnyFrameRate) {
    for (int hz : {30, 60, 120, 144, 240}) {
        SCOPED_TRACE(hz);
        eng.fixFrameRate(hz);
        loadGlider();
        // Integer division gives 1 frame at 30 Hz, 2 at 60, 3 at 120 and 144, and 5 at 240. Each
        // of these lasts longer than 0.02 s: at 240 Hz, 5 / 240 = 0.0208 s.
        frames(hz / 50 + 1);  // past the first step
        // As many frames as the rate, so each rate is watched for one second, or 50 steps.
        for (int i = 0; i < hz; ++i) {
            frames(1);
            const float drawn = runner->drawnPosition().x, stepped = runner->position().x;
            EXPECT_NEAR(drawn, oneStepAgo(), 1e-3);
            EXPECT_LE(drawn, stepped + 1e-4f);
            // The lower bound is one step's travel, 0.2 m, behind the stepped pose; the 1e-4 on
            // both bounds only absorbs float rounding.
            EXPECT_GE(drawn, stepped - kSpeed * kStep - 1e-4f);
            EXPECT_FLOAT_EQ(runner->drawnPosition().y, 0);
        }
    }
}

TEST_F(InterpolationTest, WithoutInterpolationTheDrawnPoseIsTheSteppedOne) {
    loadGlider(false);
    int stillFrames = 0;
    for (int i = 0; i < 60; ++i) {
        const float before = runner->drawnPosition().x;
        frames(1);
        EXPECT_EQ(runner->drawnPosition().x, runner->position().x);
        // Adds 1 for a frame in which no step fell. Exact comparison works because a pose that was
        // not stepped keeps the same value.
        stillFrames += runner->drawnPosition().x == before;
    }
    EXPECT_EQ(stillFrames, 10) << "50 steps in 60 frames: the judder interpolation removes";
}

TEST_F(InterpolationTest, ChildrenAndTheDrawListMoveWithTheDrawnPose) {
    GameObject* spark = nullptr;
    load([&](Scene& s) {
        runner = &glider(s, "runner", {0, 0, 0}, true);
        spark = &s.create("spark", runner);
        spark->setLocalPosition({0.5f, 1, 0});
        auto& r = spark->AddComponent<engine::SpriteRenderer>();
        r.shape = engine::SpriteRenderer::Shape::Rect;
        r.size = {0.2f, 0.2f};
        // A camera standing still, so that the picture's moves are the world's.
        s.create("vcam").AddComponent<engine::VirtualCamera>().orthographicSize = 5;
    });
    runner->GetComponent<Body2D>()->setVelocity({kSpeed, 0});
    // Three frames last 0.05 s, past the first step. Until then the drawn pose has no earlier step
    // to move from and would not yet advance evenly.
    frames(3);
    float lastLeft = 0;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        Vec3 d = spark->drawnPosition();
        // The runner is not turned, so the child's local offset adds directly to the runner's
        // drawn place.
        EXPECT_FLOAT_EQ(d.x, runner->drawnPosition().x + 0.5f);
        EXPECT_FLOAT_EQ(d.y, 1);
        engine::DrawList list;
        eng.buildDrawList(list);
        // Stops the test on failure, since the next line indexes the first command. The spark is
        // the only object here with a renderer.
        ASSERT_EQ(list.commands.size(), 1u);
        const float left = list.commands[0].dst.x;
        // The orthographic size is half the height of the view, so 10 m fill 1080 pixels: 108
        // pixels a metre.
        const float pixelsPerMetre = 1080 / 10.0f;
        if (i > 0) {
            // An even glide moves the picture 10 / 60 * 108 = 18 pixels a frame. Drawn at its
            // stepped pose, it would move 21.6 pixels in some frames and none in others.
            EXPECT_NEAR(left - lastLeft, kSpeed / 60 * pixelsPerMetre, 0.01f) << "frame " << i;
        }
        lastLeft = left;
    }
}

TEST_F(InterpolationTest, ATurningBodyIsDrawnTurnedBetweenItsSteps) {
    GameObject* arm = nullptr;
    load([&](Scene& s) {
        runner = &glider(s, "wheel", {0, 0, 0}, true);
        arm = &s.create("arm", runner);
        arm->setLocalPosition({1, 0, 0});
    });
    // 90 degrees a second.
    runner->GetComponent<Body2D>()->setAngularVelocity(3.14159265f / 2);
    frames(30);
    const float turn = runner->drawnRotation() - runner->rotation();
    // The clock itself serves as the time since the load, this being the test's first scene. After
    // 30 frames, 0.5 s, the wheel is drawn at 90 * 0.48 = 43.2 degrees.
    const double expected = 90 * (eng.time().time - kStep);
    EXPECT_NEAR(runner->drawnRotation(), expected, 0.01);
    EXPECT_LT(turn, 0) << "drawn behind the stepped pose";
    const float rad = runner->drawnRotation() * 3.14159265f / 180;
    // The arm sits 1 m from the hub, so its drawn place must be the cosine and sine of the drawn
    // angle, not of the stepped one.
    EXPECT_NEAR(arm->drawnPosition().x, std::cos(rad), 1e-4);
    EXPECT_NEAR(arm->drawnPosition().y, std::sin(rad), 1e-4);
}

TEST_F(InterpolationTest, ATeleportIsNeverDrawnAcross) {
    struct Case {
        const char* name;
        // Gets both the body and its parent, because a jump may move either one.
        std::function<void(GameObject& runner, GameObject& holder)> jump;
    } cases[] = {
        {"moved from outside the step (a second chance)",
         [](GameObject& r, GameObject&) {
             r.setPosition({100, 0, 0});
         }},
        {"its parent moved (a pool hand-out)",
         [](GameObject&, GameObject& h) {
             h.setPosition({100, 0, 0});
         }},
        {"switched off, moved and on again",
         [](GameObject& r, GameObject&) {
             // The move happens while the object is off, so this case covers a pose changed
             // between switching off and on.
             r.SetActive(false);
             r.setPosition({100, 0, 0});
             r.SetActive(true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* holder = nullptr;
        // Each case gets a fresh scene, as the jump before it left its runner or holder far away.
        reload([&](Scene& s) {
            holder = &s.create("block");
            runner = &glider(s, "walker", {0, 0, 0}, true, holder);
        });
        body = runner->GetComponent<Body2D>();
        body->setVelocity({kSpeed, 0});
        frames(10);
        // Guards the check after the jump: if the two poses were already equal here, finding them
        // equal there would prove nothing. After 10 frames the drawn pose is at about 1.47 m and
        // the stepped one at 1.6 m.
        ASSERT_LT(runner->drawnPosition().x, runner->position().x) << "drawn behind, moving";
        c.jump(*runner, *holder);
        // Given again so that the body moves on in each case, whatever the jump did to its
        // velocity.
        body->setVelocity({kSpeed, 0});
        // Read back rather than taken as 100, because moving the parent lands the runner at 100 m
        // plus what it had already run.
        const float landed = runner->position().x;
        EXPECT_EQ(runner->drawnPosition().x, landed) << "drawn where it landed at once";
        for (int i = 0; i < 10; ++i) {
            frames(1);
            // A blend of the old and new places would show up here as some x between about 1.6 and
            // 100.
            EXPECT_GE(runner->drawnPosition().x, landed) << "never between the old place and "
                                                            "the new, frame "
                                                         << i;
            EXPECT_LE(runner->drawnPosition().x, runner->position().x);
        }
    }
}

TEST_F(InterpolationTest, ASwitchedOffBodyStaysWhereItWasLastDrawn) {
    loadGlider();
    frames(10);
    const float drawn = runner->drawnPosition().x;
    // The poses must differ before the switch-off, or the last check could not tell staying put
    // from snapping to the stepped pose.
    ASSERT_LT(drawn, runner->position().x);
    runner->SetActive(false);
    frames(5);
    EXPECT_EQ(runner->drawnPosition().x, drawn);
}

TEST_F(InterpolationTest, TheCameraAndTheBackgroundsFollowTheDrawnPoseAndTheLimitsThePlayedOne) {
    GameObject *cam = nullptr, *background = nullptr, *limits = nullptr;
    // The flags are global and outlive a test, so they are reset before the scene is built.
    save::flags = {};  // not stuck: the backgrounds follow
    load([&](Scene& s) {
        runner = &glider(s, "runner", {0, 0, 0}, true);
        cam = &s.create("vcam1");
        cam->setPosition({5, 1, 0});
        auto& v = cam->AddComponent<engine::VirtualCamera>();
        v.follow = runner;
        v.followOffset = {5, 0, 0};
        // With following in y off, the camera must keep its own height, which the check on y = 1
        // below relies on.
        v.followY = false;
        background = &s.create("fondo");
        background->setLocalPosition({5, 1, 0});
        auto& follow = background->AddComponent<movimientoFondo>();
        follow.jugador = runner;
        follow.overWorld = &s.create("overWorld", background);
        follow.nether = &s.create("nether", background);
        follow.nether->SetActive(false);
        limits = &s.create("limites");
        limits->AddComponent<movimientoLimites>().camara = cam;
    });
    runner->GetComponent<Body2D>()->setVelocity({kSpeed, 0});
    frames(2);
    int apart = 0;
    for (int i = 0; i < 60; ++i) {
        // Kept from before the frame because the limits are compared with the camera's place then,
        // not with where this frame takes it.
        const float camBefore = cam->position().x;
        frames(1);
        const float drawn = runner->drawnPosition().x, stepped = runner->position().x;
        EXPECT_NEAR(eng.cameras().position().x, drawn + 5, 1e-4) << "the view, as drawn";
        EXPECT_FLOAT_EQ(eng.cameras().position().y, 1);
        EXPECT_FLOAT_EQ(cam->position().x, stepped + 5) << "the camera's object, as played";
        EXPECT_FLOAT_EQ(background->position().x, drawn + 5);
        // The limits carry the floor of the world, a trigger, which is play: they keep to the
        // camera's object as it stood when they moved (before this frame's cameras).
        EXPECT_EQ(limits->position().x, camBefore);
        // Counts frames where the poses differ. If they were always equal, the checks above could
        // not tell which of the two each follower uses.
        apart += drawn != stepped;
    }
    EXPECT_GE(apart, 40) << "drawn and stepped poses differ on most frames";
}

TEST_F(InterpolationTest, SteppedPosesContactsAndTriggersAreTheSameWithOrWithout) {
    // A ball thrown over a trigger onto a floor, its pose logged at every step and frame.
    auto play = [&](bool interpolate) {
        reload([&](Scene& s) {
            GameObject& floor = s.create("floor");
            floor.setPosition({10, -1, 0});
            floor.AddComponent<Collider2D>().size = {30, 1};
            floor.AddComponent<Probe>(log, "floor");
            GameObject& lava = s.create("lava");
            lava.setPosition({7, 1, 0});
            auto& t = lava.AddComponent<Collider2D>();
            t.size = {1, 1};
            t.isTrigger = true;
            lava.AddComponent<Probe>(log, "lava");
            GameObject& ball = s.create("ball");
            ball.setPosition({0, 3, 0});
            auto& b = ball.AddComponent<Body2D>();
            // The only difference between the two plays.
            b.interpolate = interpolate;
            ball.AddComponent<Collider2D>().shape = Collider2D::Shape::Circle;
            auto& p = ball.AddComponent<Probe>(log, "ball");
            // Called long after the build has returned, so it uses only its argument and the
            // fixture's log, never the build's locals. Steps share one log with contacts and
            // triggers, so their order is compared too.
            p.onFixed = [&](Probe& self) {
                Vec3 at = self.gameObject().position();
                log.push_back("step " + std::to_string(at.x) + " " + std::to_string(at.y) + " " +
                              std::to_string(self.gameObject().rotation()));
            };
            runner = &ball;
        });
        runner->GetComponent<Body2D>()->setVelocity({6, 4});
        // Cleared after the load, since the second play's swap frame still runs the first play's
        // scene, whose probes write to the same log.
        log.clear();
        frames(150);
        // Returned as a copy, so the first play's record survives the clearing in the second.
        return log;
    };
    const auto plain = play(false);
    const auto smooth = play(true);
    EXPECT_EQ(smooth, plain);
    // Equal logs would mean little if nothing had happened, so this and the next check make sure
    // that the ball really met the trigger and the floor.
    EXPECT_EQ(testsupport::only(plain, "Trigger").size(), 2u) << "the ball crossed the lava";
    EXPECT_GE(testsupport::only(plain, "Collision").size(), 2u) << "and landed";
}

}  // namespace
