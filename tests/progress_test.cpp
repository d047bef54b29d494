// Challenge progress: the three kinds of report, the challenges highlight, the jump-over triggers
// and the distance challenges judged at the end screen.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "ads/anuncios.h"
#include "challenges/Progress.h"
#include "challenges/questTracker.h"
#include "course/ObjectPooler.h"
#include "engine/physics2d.h"
#include "engine_fixture.h"
#include "run_fixture.h"
#include "save/ProcessFlags.h"
#include "save/SaveKeys.h"
#include "scenes/scenes.h"

using engine::GameObject;
using engine::Scene;
using testsupport::EngineTest;

namespace {

// Stands for an absent key in the tables below. It can't clash with a real value there, since the
// stored counts and flags in the cases are zero or more.
constexpr int kMissing = -1;

class ProgressTest : public EngineTest {
protected:
    // save::flags outlives a single test, so it is reset on both sides: nothing leaks in from an
    // earlier test or out to a later one.
    void SetUp() override { save::flags = {}; }
    void TearDown() override { save::flags = {}; }

    // Points into the loaded scene, which owns the component; it is null until loadController()
    // has run.
    sceneController* sc = nullptr;

    // A run controller that only takes reports, on an object that is off from the start: it
    // never wakes nor starts a run, and the reports need neither.
    void loadController() {
        load([&](Scene& s) {
            GameObject& escena = s.create("escena");
            sc = &escena.AddComponent<sceneController>();
            escena.SetActive(false);
        });
    }
    // Jump-over triggers report to the progress rule itself: a scene of triggers alone, with no
    // run controller, counts.
    void loadTriggers(const std::function<void(Scene&)>& triggers) {
        load([&](Scene& s) { triggers(s); });
    }
    // Storing kMissing deletes the key, so a case can start from true absence even when the case
    // before it left a value there.
    void store(const std::string& key, int value) {
        if (value == kMissing) {
            prefs->deleteKey(key);
        } else {
            prefs->setInt(key, value);
        }
    }
    // Asks hasKey first, because getInt with a default of 0 could not tell an absent key from a
    // stored 0.
    int stored(const std::string& key) const {
        return prefs->hasKey(key) ? prefs->getInt(key, 0) : kMissing;
    }
};

// The table pins three rules. Kinds 1 and 2 work only when the drawn flag is exactly 1, while a
// reset ignores it (37 becomes 0 even if never drawn). A count of 100 is final for all three
// kinds. Only kind 2 raises the highlight: 99 plus one reaches 100 silently, but completing from 4
// gives 100, a highlight of 1 and one log line.
TEST_F(ProgressTest, EachKindOfReportWorksOnTheSavedStateAlone) {
    struct Case {
        const char* what;
        int kind;
        int myList, before, highlight;       // kMissing: the key is absent
        int after, highlightAfter, brillar;  // brillar: "a brillar" lines written
    } cases[] = {
        {"add one", 1, 1, 5, kMissing, 6, kMissing, 0},
        {"add one to a missing count", 1, 1, kMissing, kMissing, 1, kMissing, 0},
        {"add one reaching exactly 100", 1, 1, 99, kMissing, 100, kMissing, 0},
        {"add one to a completed one", 1, 1, 100, kMissing, 100, kMissing, 0},
        {"add one, never drawn", 1, kMissing, 5, kMissing, 5, kMissing, 0},
        {"add one, drawn flag 0", 1, 0, 5, kMissing, 5, kMissing, 0},
        {"add one, drawn flag 2", 1, 2, 5, kMissing, 5, kMissing, 0},
        {"complete", 2, 1, 4, kMissing, 100, 1, 1},
        {"complete, highlight already on", 2, 1, 4, 1, 100, 1, 1},
        {"complete a completed one", 2, 1, 100, 0, 100, 0, 0},
        {"complete, never drawn", 2, kMissing, 4, 0, 4, 0, 0},
        {"complete, drawn flag 0", 2, 0, kMissing, kMissing, kMissing, kMissing, 0},
        {"reset", 3, 1, 37, kMissing, 0, kMissing, 0},
        {"reset a missing count", 3, 1, kMissing, kMissing, 0, kMissing, 0},
        {"reset a completed one", 3, 1, 100, kMissing, 100, kMissing, 0},
        {"reset, never drawn", 3, kMissing, 37, kMissing, 0, kMissing, 0},
        {"kind 0", 0, 1, 5, kMissing, 5, kMissing, 0},
        {"kind 4", 4, 1, 5, kMissing, 5, kMissing, 0},
    };
    loadController();
    const int n = 12;
    // The rule itself, and the run controller's ProgresoMision that forwards to it.
    const std::pair<const char*, std::function<void(int)>> reporters[] = {
        {"rule", [&](int kind) { challenges::ProgresoMision(*prefs, n, kind); }},
        {"run controller", [&](int kind) { sc->ProgresoMision(n, kind); }},
    };
    // Both reporters run over the same prefs. That works because each case first rewrites all
    // three keys it depends on, so the order of cases doesn't matter.
    for (const auto& [who, report] : reporters) {
        for (const auto& c : cases) {
            store(save::myList(n), c.myList);
            store(save::Mision(n), c.before);
            store(std::string(save::questsBrillando.name), c.highlight);
            // The expected number of log lines is per case, so lines from earlier cases must go
            // first.
            engine::log::clearCaptured();
            report(c.kind);
            EXPECT_EQ(stored(save::Mision(n)), c.after) << who << ": " << c.what;
            EXPECT_EQ(stored(std::string(save::questsBrillando.name)), c.highlightAfter)
                << who << ": " << c.what;
            EXPECT_EQ(engine::log::count("a brillar"), c.brillar) << who << ": " << c.what;
            // A report must touch its own challenge alone; even a stored 0 under another number
            // fails here.
            for (int other = 1; other <= save::challengeCount; ++other) {
                if (other != n) {
                    ASSERT_FALSE(prefs->hasKey(save::Mision(other)))
                        << who << ": " << c.what << ": only challenge " << n;
                }
            }
        }
    }
}

TEST_F(ProgressTest, TheHighlightIsRaisedOnceAndLoggedEveryTime) {
    loadController();
    // The first call finds no highlight and raises it to 1; the second finds 1 and leaves it, yet
    // still logs.
    for (int i = 0; i < 2; ++i) {
        sc->BrillarQuests();
        EXPECT_EQ(prefs->getInt(save::questsBrillando.name, 0), 1);
    }
    prefs->setInt(save::questsBrillando.name, 2);
    sc->BrillarQuests();
    EXPECT_EQ(prefs->getInt(save::questsBrillando.name, 0), 2) << "only a 0 is raised";
    // Two calls in the loop and one with the value at 2: the log line is written whether or not
    // the value changes.
    EXPECT_EQ(engine::log::count("a brillar"), 3);
}

// ---- Jump-over triggers ----

struct TriggerCase {
    const char* name;
    int tipoDeObstaculo;
    bool inmune;
    const char* tag;
    // Two passes tell adding from completing. For lavaPit, challenges 1, 9 and 15 go up by one
    // each time and end at 2, while 3 is completed on the first pass and stays at 100.
    std::map<int, int> afterTwoPasses;  // challenge → progress; every other stays absent
    bool highlight;
};

class QuestTriggerTest : public ProgressTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(QuestTriggerTest, EachPassCountsByObstacleType) {
    const TriggerCase c = GetParam();
    // Every challenge is marked as drawn, since adding and completing are ignored otherwise; a
    // trigger that counts towards the wrong challenge then shows up in the map.
    for (int n = 1; n <= save::challengeCount; ++n)
        prefs->setInt(save::myList(n), 1);
    GameObject* ball = nullptr;
    loadTriggers([&](Scene& s) {
        GameObject& over = s.create("sobreObstaculo");
        auto& area = over.AddComponent<engine::Collider2D>();
        area.size = {2, 1};
        // As a trigger the area reports the contact without stopping the ball, which has to fall
        // through it.
        area.isTrigger = true;
        over.AddComponent<questTracker>().tipoDeObstaculo = c.tipoDeObstaculo;
        ball = &s.create("Player");
        ball->tag = c.tag;
        ball->AddComponent<engine::Body2D>();
        ball->AddComponent<engine::Collider2D>().shape = engine::Collider2D::Shape::Circle;
    });
    // A static flag shared by the whole process, so each case sets its own value before the first
    // pass.
    playerController::inmune = c.inmune;
    for (int pass = 0; pass < 2; ++pass) {
        ball->setPosition({0, 2, 0});
        // The ball still has its falling speed from the previous pass; clearing it makes both
        // drops start from rest.
        ball->GetComponent<engine::Body2D>()->setVelocity({0, 0});
        frames(60);
        // Proves that the ball crossed the area, so an empty result for immuneRunner or
        // notTheRunner means the pass was refused, not that it never happened.
        ASSERT_LT(ball->position().y, -2) << "the ball went through";
    }
    // Collects only the keys that exist, so comparing whole maps also checks that no other
    // challenge was written.
    std::map<int, int> progress;
    for (int n = 1; n <= save::challengeCount; ++n)
        if (prefs->hasKey(save::Mision(n)))
            progress[n] = prefs->getInt(save::Mision(n), 0);
    EXPECT_EQ(progress, c.afterTwoPasses);
    EXPECT_EQ(prefs->getInt(save::questsBrillando.name, 0), c.highlight ? 1 : 0);
}

// The case name becomes part of the test name, so it must be unique and made of plain letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Obstacles, QuestTriggerTest,
    ::testing::Values(TriggerCase{"plain", 3, false, "Player", {{1, 2}, {9, 2}}, false},
                      TriggerCase{"creeper", 2, false, "Player", {{1, 2}, {9, 2}, {8, 2}}, false},
                      TriggerCase{
                          "lavaPit", 4, false, "Player", {{1, 2}, {9, 2}, {3, 100}, {15, 2}}, true},
                      TriggerCase{"portal", 5, false, "Player", {{1, 2}, {9, 2}, {12, 100}}, true},
                      TriggerCase{"skeleton", 6, false, "Player", {{1, 2}, {9, 2}, {13, 2}}, false},
                      TriggerCase{"unknownType", 7, false, "Player", {{1, 2}, {9, 2}}, false},
                      TriggerCase{"typeZero", 0, false, "Player", {{1, 2}, {9, 2}}, false},
                      TriggerCase{"immuneRunner", 5, true, "Player", {}, false},
                      TriggerCase{"notTheRunner", 4, false, "Untagged", {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Distance challenges at the end screen ----

struct DistanceCase {
    const char* name;
    float distance;
    // Challenges whose progress is 0 are left out, so an empty map means that none of the three
    // counted.
    std::map<int, int> reported;  // the distance challenges 4, 6 and 17 that count
};

class EndScreenProgressTest : public testsupport::RunTest,
                              public ::testing::WithParamInterface<DistanceCase> {
protected:
    void SetUp() override {
        RunTest::SetUp();
        save::flags = {};
    }
    void TearDown() override { save::flags = {}; }
};

TEST_P(EndScreenProgressTest, TheRunsDistanceJudgesTheDistanceChallenges) {
    const DistanceCase c = GetParam();
    for (int n = 1; n <= save::challengeCount; ++n)
        prefs->setInt(save::myList(n), 1);
    // Starts from a value other than 0, so that the reset at the end of the run can be seen.
    prefs->setInt(save::Mision(10), 7);
    loadRun(shippedBlocks(), false);
    untilRunning();
    ASSERT_FALSE(sceneController::pausa);
    // The extra 0.3 keeps the position clear of the whole-number boundary: x = 499.3 must score
    // 499, not 500.
    runner().setPosition({c.distance + 0.3f, 4, 0});
    frames(1);
    ASSERT_EQ(run().puntos, c.distance);
    runner().SetActive(false);
    frames(1);
    // No frame runs between this call and the reads below, so the distance challenges and the
    // reset of challenge 10 must be settled within the call itself.
    run().Rendirse();
    std::map<int, int> distance;
    for (int n : {4, 6, 17})
        if (int v = prefs->getInt(save::Mision(n), 0); v != 0)
            distance[n] = v;
    EXPECT_EQ(distance, c.reported);
    // The default of -1 makes a deleted key fail; the count has to be stored as 0.
    EXPECT_EQ(prefs->getInt(save::Mision(10), -1), 0) << "the one-run jump count starts again";
    EXPECT_EQ(prefs->getInt(save::Mision(5), 0), 0) << "the run counters wait 0.3 s";
    // Enough frames for the 0.3 s wait to pass, after which challenges 5 and 16 have each gone up
    // by one.
    frames(20);
    EXPECT_EQ(prefs->getInt(save::Mision(5), 0), 1);
    EXPECT_EQ(prefs->getInt(save::Mision(16), 0), 1);
}

// 499 and 500 sit on either side of the limit for challenge 6, which gains one. At 1200 challenge
// 4 is completed but 17 is not; at 1500 all three count.
INSTANTIATE_TEST_SUITE_P(
    Distances, EndScreenProgressTest,
    ::testing::Values(DistanceCase{"m499", 499, {}}, DistanceCase{"m500", 500, {{6, 1}}},
                      DistanceCase{"m1200", 1200, {{6, 1}, {4, 100}}},
                      DistanceCase{"m1500", 1500, {{6, 1}, {4, 100}, {17, 100}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
