// Moving the world's origin: everything moves together, in one go, invisibly; the run's distance
// counts on across shifts.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>

#include "dev/Autopilot.h"
#include "engine/cameras.h"
#include "engine/physics2d.h"
#include "engine/render.h"
#include "engine/text.h"
#include "engine_fixture.h"
#include "run_fixture.h"
#include "save/ProcessFlags.h"

using engine::Body2D;
using engine::Collider2D;
using engine::GameObject;
using engine::Scene;
using engine::Vec3;
using testsupport::EngineTest;
using testsupport::only;
using testsupport::Probe;

namespace {

// One line per command, floats in hex: two lists are the same picture when their texts match.
std::string describe(const engine::DrawList& list) {
    std::string out;
    for (const engine::DrawCommand& c : list.commands)
        out += fmt::format(
            "{} {:a} {:a} {:a} {:a} t{} {:a} {:a} {:a} {:a} {} {} {} {} {:a} {} {}\n", int(c.kind),
            c.dst.x, c.dst.y, c.dst.w, c.dst.h, c.texture, c.uvOffset.x, c.uvOffset.y, c.uvScale.x,
            c.uvScale.y, c.color.r, c.color.g, c.color.a, c.flipX, c.rotation, c.source.x, c.text);
    return out;
}

// Holds on to the shifts it is told of, as a component keeping a world x of its own would.
struct Keeper : engine::ComponentOf<Keeper> {
    float worldX = 0;
    int told = 0;
    void OnOriginShift(engine::Vec2 by) override {
        worldX += by.x;
        ++told;
    }
};

class OriginShiftTest : public EngineTest {
protected:
    GameObject* ground = nullptr;
    GameObject* crate = nullptr;
    GameObject* glider = nullptr;
    GameObject* spark = nullptr;
    GameObject* gate = nullptr;
    GameObject* cameraObject = nullptr;
    Keeper* keeper = nullptr;

    // Far out along x, as a long run's world is: ground with a crate resting on it, a glider
    // (interpolated, moving, with a sprite on a child) inside a trigger, and a camera following it.
    void build() {
        load([&](Scene& s) {
            ground = &s.create("ground");
            ground->setPosition({3000, 0, 0});
            ground->AddComponent<Collider2D>().size = {60, 1};
            ground->AddComponent<Probe>(log, "ground");
            crate = &s.create("crate");
            crate->setPosition({2990, 1, 0});
            crate->AddComponent<Body2D>().fixedRotation = true;
            crate->AddComponent<Collider2D>().size = {1, 1};
            crate->AddComponent<Probe>(log, "crate");
            glider = &s.create("glider");
            glider->setPosition({3000, 3, 0});
            auto& b = glider->AddComponent<Body2D>();
            b.gravityScale = 0;
            b.fixedRotation = true;
            b.interpolate = true;
            glider->AddComponent<Collider2D>().size = {1, 1};
            glider->AddComponent<Probe>(log, "glider");
            spark = &s.create("spark", glider);
            spark->setLocalPosition({0.5f, 1, 0});
            auto& r = spark->AddComponent<engine::SpriteRenderer>();
            r.shape = engine::SpriteRenderer::Shape::Rect;
            r.size = {0.2f, 0.2f};
            gate = &s.create("gate");
            gate->setPosition({3005, 3, 0});
            auto& g = gate->AddComponent<Collider2D>();
            g.size = {40, 4};
            g.isTrigger = true;
            cameraObject = &s.create("vcam");
            auto& cam = cameraObject->AddComponent<engine::VirtualCamera>();
            cam.follow = glider;
            cam.followOffset = {2, 0, 0};
            keeper = &s.create("keeper").AddComponent<Keeper>();
            keeper->worldX = 3000;
        });
        glider->GetComponent<Body2D>()->setVelocity({10, 0});
    }
};

TEST_F(OriginShiftTest, EverythingMovesTogetherAndTheFrameLooksTheSame) {
    build();
    seconds(1.5);  // the crate comes to rest and sleeps; the glider is inside the gate
    const Body2D& crateBody = *crate->GetComponent<Body2D>();
    ASSERT_FALSE(crateBody.isAwake());
    const std::vector<std::string> reports = only(log, ":");
    ASSERT_EQ(only(log, "crate.Collision"), (std::vector<std::string>{"crate.Collision:ground"}));
    ASSERT_EQ(only(log, "glider.Trigger"), (std::vector<std::string>{"glider.Trigger:gate"}));

    std::vector<GameObject*> all{ground, crate, glider, spark, gate, cameraObject};
    std::vector<Vec3> at, drawn;
    for (GameObject* o : all) {
        at.push_back(o->position());
        drawn.push_back(o->drawnPosition());
    }
    const engine::Vec2 view = eng.cameras().position();
    engine::DrawList before, after;
    eng.buildDrawList(before);
    ASSERT_EQ(before.commands.size(), 1u) << "the spark is in view";

    eng.scene().shiftOrigin({-1920, 0});

    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i]->name);
        EXPECT_EQ(all[i]->position().x, at[i].x - 1920);
        EXPECT_EQ(all[i]->position().y, at[i].y);
        EXPECT_EQ(all[i]->drawnPosition().x, drawn[i].x - 1920) << "drawn as far behind its step";
    }
    EXPECT_EQ(eng.cameras().position().x, view.x - 1920);
    EXPECT_EQ(keeper->worldX, 3000 - 1920);
    EXPECT_EQ(keeper->told, 1);
    eng.buildDrawList(after);
    EXPECT_EQ(describe(after), describe(before));

    // The next frames go on as before: the glider at its pace on screen, the crate asleep where
    // it lay, and no contact or trigger begins again.
    const float left = after.commands[0].dst.x;
    const float crateY = crate->position().y;
    for (int i = 0; i < 6; ++i) {
        frames(1);
        EXPECT_LE(glider->drawnPosition().x, glider->position().x) << "frame " << i;
        EXPECT_GE(glider->drawnPosition().x, glider->position().x - 10 * 0.02f)
            << "drawn between its last two steps, frame " << i;
        eng.buildDrawList(after);
        EXPECT_NEAR(after.commands[0].dst.x, left, 0.01f) << "the camera and the glider as one";
    }
    const float gliderX = glider->position().x;
    seconds(1);
    EXPECT_NEAR(glider->position().x - gliderX, 10, 0.21f);
    EXPECT_FALSE(crateBody.isAwake());
    EXPECT_EQ(crate->position().y, crateY);
    EXPECT_EQ(crate->position().x, at[1].x - 1920);
    EXPECT_EQ(only(log, ":"), reports);
}

// The run scene at its real settings: the frames around the first shift are the same pictures
// as those of the same run with the origin left where it was, at any frame rate.
TEST(OriginShiftRunTest, TheFirstShiftOfARunCannotBeSeen) {
    struct Played {
        std::vector<std::string> pictures;
        float x = 0;
        int64_t moved = 0;
        uint64_t shiftFrame = 0;
    };
    // Plays seed 1 with the bot; keeps the pictures of frames [from, to), or plays up to the
    // first shift when `to` is 0.
    auto play = [](int hz, bool shift, uint64_t from, uint64_t to) {
        save::flags = {};
        auto platform = engine::makeHeadlessPlatform(2400, 1080);
        auto prefs = engine::Prefs::open(":memory:");
        prefs->setInt("HasPlayed", 1);
        prefs->setInt("VecesPerdido", 1);
        engine::LocalAdService ads;
        engine::Engine eng(*platform, *prefs, ads, 1);
        eng.fixFrameRate(hz);
        const auto blocks = content::loadAllBlocks(std::string(UNDERRUN_ASSET_DIR) + "/blocks",
                                                   scenes::run::kBlockWidth);
        scenes::RunSceneOptions o;
        o.bot = dev::addAutopilot;
        o.blocks = &blocks;
        eng.registerScene("Run", [o](Scene& s) { scenes::buildRunScene(s, o); });
        eng.loadScene("Run");
        auto& run = *eng.scene().findFirst<sceneController>();
        if (!shift)
            run.originShiftBy = 0;
        Played p;
        engine::DrawList list;
        while ((to == 0 || eng.time().frameCount < to) && !run.perdiste) {
            eng.frame();
            if (run.originMetres > 0 && !p.shiftFrame)
                p.shiftFrame = eng.time().frameCount;
            if (eng.time().frameCount >= from && eng.time().frameCount < to) {
                eng.buildDrawList(list);
                p.pictures.push_back(describe(list));
            }
            if (!to && p.shiftFrame)
                break;
        }
        p.x = run.jugador->position().x;
        p.moved = run.originMetres;
        save::flags = {};
        return p;
    };
    for (int hz : {30, 60, 144}) {
        SCOPED_TRACE(hz);
        const uint64_t shiftFrame = play(hz, true, UINT64_MAX, 0).shiftFrame;
        ASSERT_GT(shiftFrame, 0u) << "the run reached the first shift";
        // A second before it to eight after, while the unshifted run's runner is short of 4096 m.
        const uint64_t from = shiftFrame - hz, to = shiftFrame + 8 * hz;
        const Played shifted = play(hz, true, from, to), still = play(hz, false, from, to);
        ASSERT_EQ(shifted.moved, scenes::run::kOriginShiftBy);
        ASSERT_EQ(still.moved, 0);
        ASSERT_LT(still.x, 4096);
        EXPECT_EQ(shifted.x + float(scenes::run::kOriginShiftBy), still.x);
        ASSERT_EQ(shifted.pictures.size(), to - from);
        ASSERT_EQ(still.pictures.size(), to - from);
        for (size_t i = 0; i < shifted.pictures.size(); ++i)
            ASSERT_EQ(shifted.pictures[i], still.pictures[i]) << "frame " << from + i;
    }
}

class OriginShiftDistanceTest : public testsupport::RunTest {};

// Shifts every 25 blocks: the distance is where the runner is plus what the world moved back,
// and matches the runner's speed over the steps it ran.
TEST_F(OriginShiftDistanceTest, TheDistanceCountsOnAcrossManyShifts) {
    loadRun(shippedBlocks(), true);
    run().originShiftAt = 1000;
    run().originShiftBy = 500;
    double bySpeed = 0;
    auto& steps = eng.scene().create("steps").AddComponent<Probe>();
    steps.onFixed = [&](Probe&) {
        if (!sceneController::pausa && runner().activeSelf())
            bySpeed += pc().velocidad * eng.time().fixedDeltaTime;
    };
    untilRunning();
    int shifts = 0;
    int64_t moved = 0;
    float lastX = runner().position().x;
    for (int i = 0; i < 60 * 600 && !run().perdiste; ++i) {
        frames(1);
        const float x = runner().position().x;
        if (run().originMetres != moved) {
            ++shifts;
            EXPECT_EQ(run().originMetres - moved, 500);
            EXPECT_NEAR(x + 500 - lastX, 10 / 60.0, 0.25) << "no jump at frame " << i;
            moved = run().originMetres;
        } else {
            EXPECT_NEAR(x - lastX, 10 / 60.0, 0.25) << "frame " << i;
        }
        EXPECT_LT(x, 1001);
        lastX = x;
    }
    ASSERT_FALSE(run().perdiste);
    EXPECT_GE(shifts, 10);
    EXPECT_EQ(run().puntos, std::floor(double(moved) + runner().position().x));
    EXPECT_NEAR(run().puntos, bySpeed, 1 + bySpeed * 1e-3);
    EXPECT_EQ(run().puntuacionInGame->text, sceneController::textoDistancia(int(run().puntos)));
}

}  // namespace
