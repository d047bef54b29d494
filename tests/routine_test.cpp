// Timed routines: eager start, scaled waits, dying with their object.
#include <gtest/gtest.h>

#include "engine/routine.h"
#include "engine_fixture.h"

using engine::GameObject;
using engine::NextFrame;
using engine::Routine;
using engine::Scene;
using engine::Wait;
using testsupport::EngineTest;

namespace {

// Routines under test write to `steps` before and after each wait, so the tests can read from its
// order and length how far each one got and when it resumed.
struct Sequencer : engine::ComponentOf<Sequencer> {
    std::vector<std::string> steps;
    GameObject* switchOff = nullptr;

    // `name` is taken by value so that the coroutine keeps its own copy. A reference to the
    // caller's temporary string would dangle once the routine resumes after the wait.
    Routine Steps(std::string name, double wait) {
        steps.push_back(name + ":begin");
        co_await Wait(wait);
        steps.push_back(name + ":end");
    }
    Routine Frames() {
        steps.push_back("f0");
        co_await NextFrame();
        steps.push_back("f1");
        co_await NextFrame();
        steps.push_back("f2");
    }
    // The object goes inactive while this routine is itself running, so the code up to the next
    // co_await still runs; "never" must not be recorded.
    Routine SwitchOwnObjectOff() {
        co_await Wait(0.1);
        gameObject().SetActive(false);
        steps.push_back("still running until the next wait");
        co_await Wait(0.1);
        steps.push_back("never");
    }
    Routine EndsAtOnce() {
        steps.push_back("guard");
        // The co_return is what makes this function a coroutine, as it has no co_await.
        co_return;
    }
};

class RoutineTest : public EngineTest {
protected:
    Sequencer* seq = nullptr;
    GameObject* obj = nullptr;
    // Runs one frame after loading, so each test starts its routines on an object already in a
    // running scene.
    void SetUp() override {
        load([&](Scene& s) {
            obj = &s.create("controller");
            seq = &obj->AddComponent<Sequencer>();
        });
        frames(1);
    }
    double now() { return eng.time().time; }
};

TEST_F(RoutineTest, RunsUpToItsFirstWaitInsideTheStartingCall) {
    seq->StartRoutine(seq->Steps("intro", 2.0));
    EXPECT_EQ(seq->steps, (std::vector<std::string>{"intro:begin"}));
    seq->StartRoutine(seq->EndsAtOnce());
    EXPECT_EQ(seq->steps.back(), "guard");
    // The one left is "intro", still in its 2-second wait.
    EXPECT_EQ(eng.routines().alive(), 1u) << "a routine that ended at once leaves nothing behind";
}

TEST_F(RoutineTest, WaitsScaledGameTime) {
    double started = now();
    seq->StartRoutine(seq->Steps("w", 0.5));
    // The limit of 5 game seconds keeps a routine that never resumes from hanging the test.
    while (seq->steps.size() < 2 && now() - started < 5)
        frames(1);
    // Routines resume on frames, so the wait may run over by up to one frame of 1/60 s; 1e-9
    // absorbs rounding.
    EXPECT_NEAR(now() - started, 0.5, 1.0 / 60 + 1e-9);

    // Half speed: the same wait takes twice the frames.
    eng.time().timeScale = 0.5f;
    // Without this the two old steps would end the next loop before it ran a frame.
    seq->steps.clear();
    int n = 0;
    seq->StartRoutine(seq->Steps("slow", 0.5));
    // Frames are counted because now() is scaled too and would still show about 0.5 s. Each frame
    // adds 0.5/60 s, so 0.5 s takes 60 frames.
    while (seq->steps.size() < 2 && n < 600) {
        frames(1);
        ++n;
    }
    EXPECT_NEAR(n, 60, 1);
}

TEST_F(RoutineTest, NextFrameWaitsExactlyOneFrame) {
    seq->StartRoutine(seq->Frames());
    EXPECT_EQ(seq->steps.size(), 1u);
    frames(1);
    EXPECT_EQ(seq->steps.size(), 2u);
    frames(1);
    EXPECT_EQ(seq->steps.size(), 3u);
}

TEST_F(RoutineTest, SeveralInstancesRunSideBySideAndResumeInStartOrder) {
    seq->StartRoutine(seq->Steps("a", 0.1));
    seq->StartRoutine(seq->Steps("b", 0.1));
    // Ten frames are about 0.17 s, enough for both waits of 0.1 s, which fall due together.
    frames(10);
    EXPECT_EQ(seq->steps, (std::vector<std::string>{"a:begin", "b:begin", "a:end", "b:end"}));
}

TEST_F(RoutineTest, DiesWhenItsObjectIsDeactivatedAndNeverResumes) {
    seq->StartRoutine(seq->Steps("x", 0.2));
    obj->SetActive(false);
    // Checked before any frame runs: deactivating ends the routine at once.
    EXPECT_EQ(eng.routines().alive(), 0u);
    obj->SetActive(true);
    // Half a second, well past the 0.2 s wait, so a routine revived by switching the object back
    // on would show its end.
    frames(30);
    EXPECT_EQ(seq->steps, (std::vector<std::string>{"x:begin"}));
}

TEST_F(RoutineTest, ARoutineSwitchingItsOwnObjectOffStopsAtItsNextWait) {
    seq->StartRoutine(seq->SwitchOwnObjectOff());
    frames(30);
    obj->SetActive(true);
    frames(30);
    EXPECT_EQ(seq->steps, (std::vector<std::string>{"still running until the next wait"}));
}

TEST_F(RoutineTest, DiesWithItsDestroyedObjectAndWithTheScene) {
    seq->StartRoutine(seq->Steps("x", 0.2));
    eng.scene().destroy(*obj);
    frames(1);
    EXPECT_EQ(eng.routines().alive(), 0u);

    GameObject& other = eng.scene().create("other");
    auto& s2 = other.AddComponent<Sequencer>();
    // A wait of 5 s cannot run out in the single frame below, so only the scene change can end
    // this routine.
    s2.StartRoutine(s2.Steps("y", 5));
    eng.registerScene("Next", [](Scene&) {});
    eng.loadScene("Next");
    frames(1);
    EXPECT_EQ(eng.routines().alive(), 0u);
}

}  // namespace
