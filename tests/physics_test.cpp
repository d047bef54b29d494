// Bodies, colliders and the reports of a step, delivered after it.
#include <gtest/gtest.h>

#include "engine/physics2d.h"
#include "engine_fixture.h"

using engine::Body2D;
using engine::Collider2D;
using engine::GameObject;
using engine::Scene;
using testsupport::EngineTest;
using testsupport::only;
using testsupport::Probe;
using Log = std::vector<std::string>;

namespace {

// A test sets these pointers inside its load callback, to objects the scene made, and uses them
// once load has returned.
class PhysicsTest : public EngineTest {
protected:
    GameObject* ground = nullptr;
    GameObject* ball = nullptr;

    // Adds a collider but no Body2D, so the box stays where it is put, or joins the body of a
    // parent. A ball at rest on a box of height 1 at y 0 is expected at y 1.0: half the height,
    // 0.5, plus a ball radius of 0.5.
    GameObject& box(Scene& s, const std::string& name, engine::Vec3 at, engine::Vec2 size,
                    bool trigger) {
        GameObject& o = s.create(name);
        o.setPosition(at);
        auto& c = o.AddComponent<Collider2D>();
        c.size = size;
        c.isTrigger = trigger;
        // The probe bears the object's name, so a log entry reads "ground.Collision:ball": first
        // who heard it, then the other party.
        o.AddComponent<Probe>(log, name).logFixed = true;
        return o;
    }
    // The name is fixed, since the tests look for "ball" in the log; a second body in the same
    // scene needs a name of its own.
    GameObject& dynamicBall(Scene& s, engine::Vec3 at) {
        GameObject& o = s.create("ball");
        o.setPosition(at);
        o.AddComponent<Body2D>().fixedRotation = true;
        o.AddComponent<Collider2D>().shape = Collider2D::Shape::Circle;
        o.AddComponent<Probe>(log, "ball").logFixed = true;
        return o;
    }
    // Frames until the ball has a report or a second has passed.
    void settle(int maxFrames = 120) {
        // Runs the full count. At the 60 frames a second that the ticker test counts on, 120
        // frames are two seconds.
        for (int i = 0; i < maxFrames; ++i)
            frames(1);
    }
};

TEST_F(PhysicsTest, ContactBeginIsReportedToBothObjectsAfterTheStep) {
    // Stands at x 50, clear of the ground's span of -10 to 10, so it touches nothing and is there
    // just to be switched off from the callback.
    GameObject* crate = nullptr;
    load([&](Scene& s) {
        ground = &box(s, "ground", {0, 0, 0}, {20, 1}, false);
        ball = &dynamicBall(s, {0, 2, 0});
        crate = &box(s, "crate", {50, 0, 0}, {1, 1}, false);
    });
    auto& probe = *ball->GetComponent<Probe>();
    probe.onCollision = [&](Probe&, GameObject&) {
        // The world is unlocked here: taking bodies out of it must be safe.
        crate->SetActive(false);
    };
    settle();
    EXPECT_FALSE(crate->activeSelf());
    EXPECT_EQ(only(log, "Collision"), (Log{"ground.Collision:ball", "ball.Collision:ground"}));
    // The reports follow the FixedUpdates of their step, before any frame step.
    auto hit = std::find(log.begin(), log.end(), "ground.Collision:ball");
    // Guards the step back to hit - 1 below.
    ASSERT_NE(hit, log.begin());
    // The crate was created last, so its FixedUpdate closes the round; finding it right before the
    // report shows that all three objects had theirs first.
    EXPECT_EQ(*(hit - 1), "crate.FixedUpdate");
    EXPECT_NEAR(ball->position().y, 1.0, 0.05) << "the ball rests on the ground";
}

TEST_F(PhysicsTest, TriggerEntryReachesTriggerAndEnteringObject) {
    load([&](Scene& s) {
        box(s, "lava", {0, 0, 0}, {4, 1}, true);
        ball = &dynamicBall(s, {0, 2, 0});
    });
    settle(60);
    // The exact list also rules out repeated reports while the ball is still inside the lava.
    EXPECT_EQ(only(log, "Trigger"), (Log{"lava.Trigger:ball", "ball.Trigger:lava"}));
    EXPECT_LT(ball->position().y, 0) << "a trigger does not hold anything up";
}

TEST_F(PhysicsTest, ReceiverSwitchedOffByAnEarlierReportHearsNoMore) {
    load([&](Scene& s) {
        box(s, "first", {0, 0, 0}, {4, 1}, true);
        // Lies exactly over the first trigger, so the ball enters both in the same step and has
        // two reports due when the first one switches it off.
        box(s, "second", {0, 0, 0}, {4, 1}, true);
        ball = &dynamicBall(s, {0, 2, 0});
    });
    ball->GetComponent<Probe>()->onTrigger = [](Probe& p, GameObject&) {
        p.gameObject().SetActive(false);
    };
    settle(60);
    auto heardByBall = only(log, "ball.Trigger");
    ASSERT_EQ(heardByBall.size(), 1u);
    EXPECT_EQ(only(log, "first.Trigger").size() + only(log, "second.Trigger").size(), 2u)
        << "the triggers are still active and each hears its entry";
}

TEST_F(PhysicsTest, StaticBodyGathersChildCollidersAndMovesThemTogether) {
    GameObject* group = nullptr;
    GameObject* stone = nullptr;
    load([&](Scene& s) {
        group = &s.create("group");
        group->AddComponent<Body2D>().type = Body2D::Type::Static;
        group->AddComponent<Probe>(log, "group");
        // The box has no body of its own, so its collider goes to the group's static body. The
        // group is still at the origin here.
        box(s, "floor", {0, 0, 0}, {4, 1}, false).setParent(group);
        box(s, "lava", {10, 0, 0}, {4, 1}, true).setParent(group);
        ball = &dynamicBall(s, {30, 2, 0});
        stone = &s.create("stone");
        stone->setPosition({40, 2, 0});
        stone->AddComponent<Body2D>();
        stone->AddComponent<Collider2D>().shape = Collider2D::Shape::Circle;
        stone->AddComponent<Probe>(log, "stone");
    });
    EXPECT_EQ(eng.scene().physics().bodyCount(), 3) << "one body for the group, one per ball";
    // Moving the group moves every fixture in it: the floor under the ball, the lava under the
    // stone.
    group->setPosition({30, 0, 0});
    // The shift by 30 has taken the floor from x 0 to 30, under the ball, and the lava from 10 to
    // 40, under the stone.
    settle();
    EXPECT_NEAR(ball->position().y, 1.0, 0.05) << "the ball rests on the moved floor";
    EXPECT_LT(stone->position().y, 0) << "the stone fell through the lava";
    EXPECT_EQ(only(log, "Collision"), (Log{"floor.Collision:ball", "ball.Collision:floor"}));
    EXPECT_EQ(only(log, "Trigger"), (Log{"lava.Trigger:stone", "stone.Trigger:lava"}))
        << "the group's own object does not hear its children's reports";
}

TEST_F(PhysicsTest, SettingVelocityWakesASleepingBody) {
    load([&](Scene& s) { ball = &dynamicBall(s, {0, 2, 0}); });
    frames(1);
    auto* body = ball->GetComponent<Body2D>();
    body->Sleep();
    EXPECT_FALSE(body->isAwake());
    float y = ball->position().y;
    frames(10);
    EXPECT_FLOAT_EQ(ball->position().y, y) << "a sleeping body does not fall";
    body->setVelocity({3, 0});
    EXPECT_TRUE(body->isAwake());
    frames(10);
    // At speed 3, ten frames (a sixth of a second) cover about 0.5, so 0.2 leaves room for a fixed
    // step that falls outside them.
    EXPECT_GT(ball->position().x, 0.2f);
}

TEST_F(PhysicsTest, DisabledColliderLeavesContactsAndComesBack) {
    load([&](Scene& s) {
        ground = &box(s, "ground", {0, 0, 0}, {20, 1}, false);
        ball = &dynamicBall(s, {0, 2, 0});
    });
    ground->GetComponent<Collider2D>()->setEnabled(false);
    settle(60);
    EXPECT_TRUE(only(log, "Collision").empty());
    EXPECT_LT(ball->position().y, 0.5f) << "fell through the disabled ground";

    ball->setPosition({0, 3, 0});
    // Without this the ball would keep the speed of its first fall.
    ball->GetComponent<Body2D>()->setVelocity({0, 0});
    ground->GetComponent<Collider2D>()->setEnabled(true);
    settle();
    EXPECT_EQ(only(log, "ball.Collision").size(), 1u);
}

TEST_F(PhysicsTest, InactiveObjectsLeaveTheWorldAndMovingATransformMovesItsBodies) {
    load([&](Scene& s) {
        GameObject& block = s.create("block");
        GameObject& floor = s.create("floor", &block);
        floor.AddComponent<Collider2D>().size = {4, 1};
        ball = &dynamicBall(s, {10, 2, 0});
        // The parent has neither collider nor body, so moving it and switching it off must both
        // reach the child.
        ground = &block;
    });
    frames(1);
    // The block's floor (a child collider with its own static body) moves with the block.
    ground->setPosition({10, 0, 0});
    settle();
    EXPECT_NEAR(ball->position().y, 1.0, 0.05);
    ground->SetActive(false);
    settle(30);
    // The ball had come to rest, so losing the floor must also set it moving again.
    EXPECT_LT(ball->position().y, 0.5f);
}

TEST_F(PhysicsTest, PausedPhysicsStepsFollowScaledTime) {
    load([&](Scene& s) { s.create("ticker").AddComponent<Probe>(log, "T").logFixed = true; });
    frames(60);
    // 50 fixed steps in one second of 60 frames.
    EXPECT_NEAR(static_cast<double>(only(log, "FixedUpdate").size()), 50, 1);
    log.clear();
    // With no scaled time passing, no fixed step falls due although frames still run.
    eng.time().timeScale = 0;
    frames(60);
    EXPECT_TRUE(only(log, "FixedUpdate").empty());
}

}  // namespace

namespace {

class FallTest : public testsupport::EngineTest {};

TEST_F(FallTest, ABodyFallingOffTheWorldLeavesTheSimulationUntilSwitchedOnAgain) {
    GameObject* rock = nullptr;
    load([&](Scene& s) {
        rock = &s.create("rock");
        rock->AddComponent<Body2D>();
        rock->AddComponent<Collider2D>();
    });
    eng.physics().fallLimit = -20;
    // Four seconds, enough to pass the limit; the further second below shows that the height no
    // longer changes.
    frames(240);
    float y = rock->position().y;
    EXPECT_LT(y, -20);
    EXPECT_GT(y, -40) << "it stopped soon after passing the limit";
    frames(60);
    EXPECT_FLOAT_EQ(rock->position().y, y);
    rock->SetActive(false);
    // Moved while inactive, so that it is back above the limit when it rejoins the simulation.
    rock->setPosition({0, 0, 0});
    rock->SetActive(true);
    frames(10);
    EXPECT_LT(rock->position().y, 0) << "switched on again it falls once more";
}

}  // namespace
