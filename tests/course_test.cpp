// The block pools and the choice and placement of the blocks of a course.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "course/Destroy.h"
#include "course/IPooledObject.h"
#include "course/ObjectPooler.h"
#include "course/bloque.h"
#include "engine/physics2d.h"
#include "engine_fixture.h"
#include "run_fixture.h"
#include "save/ProcessFlags.h"
#include "scenes/scenes.h"

using engine::GameObject;
using engine::Scene;
using engine::Vec3;
using testsupport::EngineTest;
using testsupport::Probe;
using Log = std::vector<std::string>;

namespace {

// Counts the hand-outs it is told about.
struct PooledCounter : engine::ComponentOf<PooledCounter>, IPooledObject {
    int spawns = 0;
    void OnObjectSpawn() override { ++spawns; }
};

// save::flags is shared by the whole program and outlives a single test, so it is reset on both
// sides of each test here and no test starts from values another one left.
class PoolerTest : public EngineTest {
protected:
    void SetUp() override { save::flags = {}; }
    void TearDown() override { save::flags = {}; }

    // Set by loadPools while the scene is being built and null before that, so spawn may be called
    // only after loadPools has returned.
    ObjectPooler* pooler = nullptr;

    // A scene with one pooler; `build` makes the templates and fills its pools.
    void loadPools(const std::function<void(Scene&, ObjectPooler&)>& build) {
        load([&](Scene& s) {
            pooler = &s.create("pooler").AddComponent<ObjectPooler>();
            build(s, *pooler);
        });
        frames(1);  // the pooler builds its pools when it starts
    }
    GameObject* spawn(const std::string& tag, Vec3 at) { return pooler->SpawnFromPool(tag, at); }
};

TEST_F(PoolerTest, BuildsInactiveCopiesPoolByPoolAndSkipsATagListedTwice) {
    loadPools([&](Scene& s, ObjectPooler& p) {
        GameObject& t = s.createTemplate("block");
        t.AddComponent<Probe>(log, "copy");
        // The second "3" asks for 5 copies and the first for 2, so a queue of 2 shows that the
        // first entry won; replacing it would give 5 and adding to it 7. Sizes 0 and -1 must still
        // enter their tag, with an empty queue.
        p.pools = {{"3", &t, 2}, {"none", &t, 0}, {"negative", &t, -1},
                   {"4", &t, 1}, {"3", &t, 5},    {"after", &t, 1}};
    });
    std::map<std::string, size_t> sizes;
    for (const auto& [tag, queue] : pooler->poolDictionary) {
        sizes[tag] = queue.size();
        for (GameObject* copy : queue)
            EXPECT_FALSE(copy->activeSelf()) << tag;
    }
    EXPECT_EQ(sizes, (std::map<std::string, size_t>{
                         {"3", 2}, {"none", 0}, {"negative", 0}, {"4", 1}, {"after", 1}}))
        << "the second \"3\" is skipped and the pools after it are built";
    // Only warnings that hold the tag in quotes are counted, so other messages from loading do not
    // disturb the number.
    int warned = 0;
    for (const auto& l : engine::log::captured())
        warned +=
            l.level == engine::log::Level::Warning && l.text.find("\"3\"") != std::string::npos;
    EXPECT_EQ(warned, 1) << "one warning naming the tag";
    EXPECT_TRUE(testsupport::only(log, "copy.Start").empty()) << "no copy runs before it is used";
}

TEST_F(PoolerTest, HandsCopiesOutInRotationWithAFreshActivationEachTime) {
    loadPools([&](Scene& s, ObjectPooler& p) {
        GameObject& t = s.createTemplate("block");
        t.AddComponent<Probe>(log, "copy");
        p.pools = {{"3", &t, 2}};
    });
    // With two copies the hand-outs go a, b, a, b: the third request below comes back to the first
    // copy and the fourth to the second.
    GameObject* a = spawn("3", {10, 0, 0});
    GameObject* b = spawn("3", {30, 0, 0});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    // Lets both copies start now, so that no late start lands in the log once it has been cleared.
    frames(1);

    log.clear();
    GameObject* third = spawn("3", {50, 0, 0});
    EXPECT_EQ(third, a) << "the third request takes back the first copy";
    // Both copies log under the same name, so comparing the whole log also shows that b was left
    // alone and that a did not start a second time.
    EXPECT_EQ(log, (Log{"copy.OnDisable", "copy.OnEnable"}))
        << "a copy still in use goes off and on again";
    EXPECT_FLOAT_EQ(a->position().x, 50);
    EXPECT_FLOAT_EQ(b->position().x, 30);
    EXPECT_EQ(spawn("3", {70, 0, 0}), b);
}

TEST_F(PoolerTest, AnUnknownTagGivesNothingAndLeavesThePoolsAlone) {
    loadPools([&](Scene& s, ObjectPooler& p) { p.pools = {{"3", &s.createTemplate("block"), 2}}; });
    // The copy next in line. Had a failed request turned the queue, the last request of the test
    // would get the other copy.
    GameObject* front = pooler->poolDictionary.at("3").front();
    // Drops what loading logged, so the emptiness check below speaks only of the two failed
    // requests.
    engine::log::clearCaptured();
    EXPECT_EQ(spawn("9", {0, 0, 0}), nullptr);
    EXPECT_EQ(spawn("", {0, 0, 0}), nullptr);
    EXPECT_TRUE(engine::log::captured().empty());
    // A lookup that inserts missing keys would have left empty queues for "9" and "", making the
    // size 3.
    EXPECT_EQ(pooler->poolDictionary.size(), 1u);
    EXPECT_EQ(spawn("3", {0, 0, 0}), front);
}

TEST_F(PoolerTest, TellsTheFirstPooledComponentOfTheRootOnEveryHandOut) {
    loadPools([&](Scene& s, ObjectPooler& p) {
        GameObject& t = s.createTemplate("block");
        t.AddComponent<PooledCounter>();
        t.AddComponent<PooledCounter>();
        s.create("inner", &t).AddComponent<PooledCounter>();
        // A single copy, so both requests return the same object and its counts add up over the
        // two hand-outs.
        p.pools = {{"3", &t, 1}};
    });
    GameObject* copy = spawn("3", {0, 0, 0});
    spawn("3", {20, 0, 0});
    ASSERT_NE(copy, nullptr);
    std::vector<int> heard;
    for (PooledCounter* c : copy->GetComponentsInChildren<PooledCounter>())
        heard.push_back(c->spawns);
    // The root's two components come first and the child's last: the first heard both hand-outs,
    // while the second on the root and the one on the child heard none.
    EXPECT_EQ(heard, (std::vector<int>{2, 0, 0}));
}

TEST_F(PoolerTest, AReusedBlockPutsItsWalkerBackWhereTheTemplateHadIt) {
    // The walker goes back only if the block declares one and it is a direct child named
    // "Caminante". Each row after the first breaks one of these conditions and expects the walker
    // to stay where it walked.
    struct Case {
        const char* what;
        bool tieneCaminante;
        const char* walkerPath;  // where the walker sits below the block
        bool putBack;
    } cases[] = {
        {"walker as a direct child", true, "Caminante", true},
        {"no walker declared", false, "Caminante", false},
        {"walker under another name", true, "Enemigo", false},
        {"walker one level deeper", true, "suelo/Caminante", false},
    };
    // Neither x nor y is zero, so a walker put back at the block's origin would fail the check.
    const Vec3 start{2, 1, 0};
    loadPools([&](Scene& s, ObjectPooler& p) {
        for (const auto& c : cases) {
            GameObject& t = s.createTemplate(c.what);
            t.AddComponent<bloque>().tieneCaminante = c.tieneCaminante;
            GameObject* parent = &t;
            std::string path = c.walkerPath;
            // A path with a slash needs its middle object first: "suelo/Caminante" makes suelo
            // below the block and then Caminante below suelo.
            if (auto slash = path.find('/'); slash != std::string::npos) {
                parent = &s.create(path.substr(0, slash), &t);
                path = path.substr(slash + 1);
            }
            s.create(path, parent).setLocalPosition(start);
            p.pools.push_back({c.what, &t, 1});
        }
    });
    for (const auto& c : cases) {
        GameObject* block = spawn(c.what, {10, 0, 0});
        ASSERT_NE(block, nullptr);
        GameObject* walker = block->find(c.walkerPath);
        ASSERT_NE(walker, nullptr);
        EXPECT_FLOAT_EQ(walker->localPosition().x, start.x) << c.what << ": first hand-out";
        frames(1);  // the block starts and notes where its walker stands
        walker->setLocalPosition({-4, 1.5f, 0});  // it walked
        // The pool holds one copy, so this must be the same block. No frame runs before the
        // checks, so the walker has to be back by the time the hand-out returns.
        EXPECT_EQ(spawn(c.what, {40, 0, 0}), block);
        const float expected = c.putBack ? start.x : -4;
        EXPECT_FLOAT_EQ(walker->localPosition().x, expected) << c.what;
        EXPECT_FLOAT_EQ(walker->localPosition().y, c.putBack ? start.y : 1.5f) << c.what;
    }
}

TEST_F(PoolerTest, EachRunScenePublishesItsPoolerWhenItIsCreated) {
    auto withPooler = [](Scene& s) { s.create("pooler").AddComponent<ObjectPooler>(); };
    load(withPooler, "Run");
    ObjectPooler* first = eng.scene().findFirst<ObjectPooler>();
    EXPECT_EQ(ObjectPooler::instance, first) << "published before it starts";
    eng.registerScene("Again", withPooler);
    eng.loadScene("Again");
    frames(1);
    // Without this check the comparison below could pass against the first scene, if that one were
    // still active.
    ASSERT_EQ(eng.activeSceneName(), "Again");
    EXPECT_EQ(ObjectPooler::instance, eng.scene().findFirst<ObjectPooler>());
    // The comparison above would also hold with null on both sides; this rules that out.
    EXPECT_NE(ObjectPooler::instance, nullptr);
}

TEST_F(PoolerTest, DestroyRemovesItsObjectAndChildrenASecondAfterItFirstBecomesActive) {
    GameObject* puff = nullptr;
    load([&](Scene& s) {
        puff = &s.create("polvo");
        puff->AddComponent<Destroy>();
        s.create("mota", puff);
        puff->SetActive(false);
    });
    frames(120);  // a second of its life is counted from its activation, not from the load
    ASSERT_EQ(eng.scene().roots().size(), 1u);
    puff->SetActive(true);
    // 54 frames after activation the object is still there and 10 frames later it is gone, so its
    // second runs out in between. The 120 frames spent inactive are longer than both together and
    // must not count.
    frames(54);
    EXPECT_NE(eng.scene().findObject("polvo"), nullptr);
    frames(10);
    EXPECT_TRUE(eng.scene().roots().empty());
    EXPECT_EQ(eng.scene().objectCount(), 0u) << "its child goes with it";
}

// ---- Block choice and placement, on the run scene ----

// Notes each time the pool hands its block out: the tag and where the block was put.
struct Placement {
    std::string tag;
    float x;
};
// One hand-out gives one entry: switching on arms the recorder, and the first move after that
// writes the entry and disarms it. Later moves of a block in use, and moves while it is off, are
// therefore not noted.
struct Recorder : engine::ComponentOf<Recorder>, engine::TransformListener {
    // Points to the fixture's list and is not owned. While it is null nothing is recorded.
    std::vector<Placement>* out = nullptr;
    std::string tag;
    bool handedOut = false;
    void OnEnable() override { handedOut = true; }
    void OnDisable() override { handedOut = false; }
    // Offers the recorder itself as the listener, which is how moves of its object reach
    // onTransformChanged.
    engine::TransformListener* transformListener() override { return this; }
    // A hand-out switches the copy on and then places it.
    void onTransformChanged() override {
        if (handedOut && out) {
            out->push_back({tag, gameObject().position().x});
            handedOut = false;
        }
    }
};

class CourseTest : public testsupport::RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        // The pointer is static and may still hold the pooler of an earlier scene. Once cleared,
        // the check in loadCourse proves that the new scene published its own.
        ObjectPooler::instance = nullptr;
    }
    void TearDown() override { save::flags = {}; }

    // In order of hand-out and never cleared during a test, so a test that cares about one step
    // remembers the size before it.
    std::vector<Placement> placed;

    // The run scene on the shipped course, each block template noting its hand-outs.
    void loadCourse() {
        loadRun(shippedBlocks(), false);
        // The runner is put at a distance by its world x: the origin stays where it is.
        run().originShiftBy = 0;
        ASSERT_NE(ObjectPooler::instance, nullptr);
        for (ObjectPooler::Pool& p : ObjectPooler::instance->pools) {
            // Added to the templates before the first frame, because the pooler makes its copies
            // when it starts and copies made earlier would carry no recorder.
            auto& r = p.prefab->AddComponent<Recorder>();
            r.out = &placed;
            r.tag = p.tag;
        }
    }
    // How far ahead of the runner the course is laid. Building goes on while the pointer is short
    // of the runner's x plus this distance.
    float horizon() { return run().distanciaDeGeneracion + run().zonaSegura; }
    // One frame in which the runner stands still at x and `count` blocks are built.
    void buildAt(float x, int count = 1) {
        runner().setPosition({x, 0, 0});
        // Puts the pointer exactly `count` widths short of the horizon. With a width of 20 and one
        // block, it starts 20 short, the block brings it level, and building stops there.
        run().puntero = x + horizon() - static_cast<float>(count * run().tamañoBloque);
        sceneController::pausa = true;  // the runner holds still
        size_t before = placed.size();
        frames(1);
        // Shows that the run took the new position as its distance, so the block belongs to the
        // band the caller asked for. A failed ASSERT ends only this helper, not the test that
        // called it.
        ASSERT_EQ(run().puntos, std::floor(x));
        ASSERT_EQ(placed.size(), before + static_cast<size_t>(count));
    }
    // Needs at least one placement, since back() on an empty vector is undefined.
    const std::string& last() const { return placed.back().tag; }
    // buildAt sets the runner down among blocks already laid; with its collider off it cannot
    // touch them.
    void loseTheRunnerCollider() { runner().GetComponent<engine::Collider2D>()->setEnabled(false); }
};

std::set<std::string> tags(std::initializer_list<int> indices) {
    std::set<std::string> out;
    for (int i : indices)
        out.insert(std::to_string(i));
    return out;
}

TEST_F(CourseTest, TheFirstFrameLaysTheCourseFromMinus7ToTheHorizon) {
    loadCourse();
    frames(1);
    const float width = static_cast<float>(run().tamañoBloque);
    const float reach = runner().position().x + horizon();
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(placed[0].tag, "1");
    // This is a float half, while the placement rounds down, so the two agree only for an even
    // width. With 20 the first block would stand at -7 + 10 = 3.
    EXPECT_FLOAT_EQ(placed[0].x, -7 + width / 2);
    for (size_t i = 1; i < placed.size(); ++i) {
        EXPECT_FLOAT_EQ(placed[i].x, placed[i - 1].x + width);
        EXPECT_TRUE(tags({2, 3, 4, 5, 6}).count(placed[i].tag)) << placed[i].tag;
        EXPECT_NE(placed[i].tag, placed[i - 1].tag);
    }
    EXPECT_FLOAT_EQ(run().puntero, -7 + width * static_cast<float>(placed.size()));
    EXPECT_GE(run().puntero, reach);
    // Taking one width off gives the pointer before the last block. It must have been short of the
    // horizon then, or that block was not needed.
    EXPECT_LT(run().puntero - width, reach) << "no block beyond the horizon";
    for (int index : content::courseBlockIndices()) {
        auto it = ObjectPooler::instance->poolDictionary.find(std::to_string(index));
        ASSERT_NE(it, ObjectPooler::instance->poolDictionary.end()) << index;
        EXPECT_FALSE(it->second.empty()) << "block " << index << " has copies";
    }
    size_t laid = placed.size();
    frames(1);
    EXPECT_EQ(placed.size(), laid) << "nothing more while the runner has not moved";
}

TEST_F(CourseTest, ABlockIsPlacedHalfItsWidthRoundedDownRightOfThePointer) {
    loadCourse();
    frames(1);
    loseTheRunnerCollider();
    // The odd widths show the rounding: 15 places the block 7 right of the pointer, 5 places it 2
    // right and 1 places it on the pointer itself, while the pointer still moves on by the full
    // width.
    for (int width : {20, 15, 5, 4, 1}) {
        run().tamañoBloque = width;
        buildAt(300);
        const float pointer = 300 + horizon() - static_cast<float>(width);
        EXPECT_FLOAT_EQ(placed.back().x, pointer + static_cast<float>(width / 2)) << width;
        EXPECT_FLOAT_EQ(run().puntero, pointer + static_cast<float>(width)) << width;
    }
}

TEST_F(CourseTest, AStartThatEndsLeftOfZeroIsFollowedByADrawnBlock) {
    loadCourse();
    // Set before the first frame so that it already applies to the start. The first block covers
    // -7 to -2 and stands at -7 + 2 = -5. The pointer is then -2, still left of zero, yet the
    // second block, at 0, must be a drawn one.
    run().tamañoBloque = 5;
    frames(1);
    ASSERT_GE(placed.size(), 3u);
    EXPECT_EQ(placed[0].tag, "1");
    EXPECT_FLOAT_EQ(placed[0].x, -5);
    EXPECT_FLOAT_EQ(placed[1].x, 0);
    for (size_t i = 1; i < placed.size(); ++i)
        EXPECT_TRUE(tags({2, 3, 4, 5, 6}).count(placed[i].tag)) << i << ": " << placed[i].tag;
}

// The rows stand on both sides of each limit: 199 and 200, 599 and 600, 899 and 900, 1199 and
// 1200. A cooldown changes nothing at 650, where 22 is not drawn anyway; at 1000 it gives the wide
// choice that otherwise begins at 1200, without 22.
TEST_F(CourseTest, TheDistanceBandAndTheUnderworldStateDecideWhatIsDrawn) {
    struct Case {
        const char* what;
        float x;
        bool cooldown;
        bool underworld;
        // Exactly the tags that must turn up: one that is missing fails the row just as an
        // unexpected one does.
        std::set<std::string> drawn;
    } cases[] = {
        {"start of the run", 0, false, false, tags({2, 3, 4, 5, 6})},
        {"199", 199, false, false, tags({2, 3, 4, 5, 6})},
        {"200", 200, false, false, tags({7, 8, 9, 10, 11})},
        {"599", 599, false, false, tags({7, 8, 9, 10, 11})},
        {"600, 16 placing 8", 600, false, false, tags({8, 12, 13, 14, 15})},
        {"899", 899, false, false, tags({8, 12, 13, 14, 15})},
        {"650 in a cooldown", 650, true, false, tags({8, 12, 13, 14, 15})},
        {"900, 18 placing 8", 900, false, false, tags({8, 17, 19, 20, 21, 22})},
        {"1199", 1199, false, false, tags({8, 17, 19, 20, 21, 22})},
        {"1200", 1200, false, false, tags({8, 10, 11, 12, 13, 14, 15, 17, 19, 20, 21, 22})},
        {"5000", 5000, false, false, tags({8, 10, 11, 12, 13, 14, 15, 17, 19, 20, 21, 22})},
        {"1000 in a cooldown", 1000, true, false,
         tags({8, 10, 11, 12, 13, 14, 15, 17, 19, 20, 21})},
        {"1500 in a cooldown", 1500, true, false,
         tags({8, 10, 11, 12, 13, 14, 15, 17, 19, 20, 21})},
        {"underworld, 27 placing 26", 1000, false, true, tags({23, 24, 25, 26})},
    };
    loadCourse();
    frames(1);
    loseTheRunnerCollider();
    for (const auto& c : cases) {
        size_t from = placed.size();
        // Enough draws to see every tag: if twelve were drawn evenly, a given one would be missed
        // with a chance of (11/12)^150, about 2 in a million.
        for (int i = 0; i < 150; ++i) {
            // Every block drawn afresh in the same state. After an entrance the next draw would
            // come from the underworld, so the entrance is taken as never placed.
            if (run().anteriorIndice == 22)
                run().anteriorIndice = run().indiceBloque = 0;
            // Set again before every block because building changes this state: an entrance turns
            // the underworld on, and the counters would end a cooldown or force an exit after some
            // blocks.
            run().spawnNether = c.underworld;
            run().netherCooldown = c.cooldown;
            run().bloquesDesdeNether = 0;
            run().duracionNether = 0;
            buildAt(c.x);
        }
        std::set<std::string> seen;
        for (size_t i = from; i < placed.size(); ++i)
            seen.insert(placed[i].tag);
        EXPECT_EQ(seen, c.drawn) << c.what;
    }
    for (size_t i = 1; i < placed.size(); ++i) {
        // After an entrance the loop above wiped the memory of the previous block, so only there
        // may the same tag follow itself.
        if (placed[i - 1].tag == "22")
            continue;
        ASSERT_NE(placed[i].tag, placed[i - 1].tag) << "block " << i << " repeats the one before";
    }
}

TEST_F(CourseTest, AnUnderworldStretchEndsAfterFiveBlocksInsideAndIsFollowedByACooldown) {
    loadCourse();
    frames(1);
    loseTheRunnerCollider();
    const std::set<std::string> underworld = tags({23, 24, 25, 26});
    // The wide choice without 22, so no new entrance can come up during the cooldown.
    const std::set<std::string> cooled = tags({8, 10, 11, 12, 13, 14, 15, 17, 19, 20, 21});
    auto untilEntrance = [&] {
        // Entrances are drawn by chance, so blocks are built until one comes, with a limit of 300
        // so that the test ends even if none does.
        for (int i = 0; i < 300 && (placed.empty() || last() != "22"); ++i)
            buildAt(1000);
        ASSERT_EQ(last(), "22");
        EXPECT_TRUE(run().spawnNether);
    };

    untilEntrance();
    // Two blocks are built before the runner reaches the entrance portal: they do not count.
    for (int i = 0; i < 2; ++i) {
        buildAt(1000);
        EXPECT_TRUE(underworld.count(last())) << last();
    }
    // Set by hand, because the runner stands still and never passes through the portal.
    sceneController::inNether = true;
    for (int i = 0; i < 5; ++i) {
        buildAt(1000);
        EXPECT_TRUE(underworld.count(last())) << "block " << i << " inside: " << last();
    }
    buildAt(1000);
    EXPECT_EQ(last(), "28") << "the exit is forced after five blocks inside";
    EXPECT_TRUE(run().netherCooldown);
    EXPECT_FALSE(run().spawnNether);

    // The exit block and the next seven placements make the cooldown; the runner is still
    // inside for the exit block and two more, which count towards the next stretch.
    for (int i = 1; i <= 7; ++i) {
        if (i == 3)
            sceneController::inNether = false;
        buildAt(1000);
        EXPECT_TRUE(cooled.count(last())) << "placement " << i << " after the exit: " << last();
        EXPECT_EQ(run().netherCooldown, i < 7) << "placement " << i << " after the exit";
    }
    EXPECT_EQ(run().bloquesDesdeNether, 0);
    // The count began again at the exit: the exit block and placements 1 and 2 were built with the
    // runner inside, and from placement 3 on nothing is added.
    EXPECT_EQ(run().duracionNether, 3);

    untilEntrance();
    // The runner was outside while the entrance was awaited, so the count is still 3. Two more
    // blocks bring it to five and the one after them is the exit.
    sceneController::inNether = true;
    for (int i = 0; i < 2; ++i) {
        buildAt(1000);
        EXPECT_TRUE(underworld.count(last())) << last();
    }
    buildAt(1000);
    EXPECT_EQ(last(), "28") << "three blocks were already counted";
    for (size_t i = 1; i < placed.size(); ++i)
        EXPECT_NE(placed[i].tag, placed[i - 1].tag) << "block " << i << " repeats the one before";
}

class LeftBehindTest : public testsupport::RunTest {};

// A walker far enough behind the runner to be out of every view leaves the simulation; one in
// view or ahead walks on; a copy handed out again walks again.
TEST_F(LeftBehindTest, WalkersFarBehindRestAndWalkAgainWhenTheirBlockComesBack) {
    // With block 7 alone every block comes from the same pool, so a walker left behind soon comes
    // round again ahead of the runner.
    loadRun(onlyBlock(7), /*autopilot=*/true);
    untilRunning();
    std::set<const GameObject*> restedOnce, backAgain;
    int checks = 0;
    // The limit of 400 checks of 30 frames, 12000 frames in all, ends the test even if the runner
    // gets stuck before 600.
    while (runner().position().x < 600 && checks < 400) {
        frames(30);
        ++checks;
        ASSERT_TRUE(runner().activeInHierarchy()) << "the bot died on a plain course";
        std::vector<engine::Body2D*> bodies;
        for (const auto& root : eng.scene().roots())
            for (engine::Body2D* b : root->GetComponentsInChildren<engine::Body2D>())
                bodies.push_back(b);
        for (engine::Body2D* b : bodies) {
            const GameObject& w = b->gameObject();
            if (w.name != "Caminante" || w.position().y < -100)
                continue;
            float behind = runner().position().x - w.position().x;
            // Within one metre of the limit on either side nothing is asserted, so the test does
            // not depend on the exact frame in which a walker is switched off.
            if (behind > scenes::run::kLeaveBehindDistance + 1) {
                EXPECT_FALSE(b->simulated()) << "a walker " << behind << " m behind";
                restedOnce.insert(&w);
            } else if (behind < scenes::run::kLeaveBehindDistance - 1) {
                EXPECT_TRUE(b->simulated()) << "a walker " << behind << " m behind";
                // A negative distance means ahead of the runner. A walker that once rested and now
                // moves there got there by a new hand-out of its block.
                if (restedOnce.count(&w) && behind < 0)
                    backAgain.insert(&w);
            }
        }
    }
    // Without these two checks the test would also pass if no walker had ever been left behind or
    // come back.
    EXPECT_FALSE(restedOnce.empty());
    EXPECT_FALSE(backAgain.empty()) << "no rested walker's block was handed out again";
}

}  // namespace
