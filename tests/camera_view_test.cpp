// What the run scene's cameras show on screens of every shape: the course reaching the window's
// edges at the start of a run, and the stuck sequence framing the runner in its pit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

#include "content/Art.h"
#include "engine/cameras.h"
#include "engine/physics2d.h"
#include "engine/render.h"
#include "run_fixture.h"
#include "runner/stuck.h"

namespace {

using engine::GameObject;
using engine::Rect;
using namespace scenes::run;

struct Shape {
    int width, height;
};

std::ostream& operator<<(std::ostream& os, const Shape& s) {
    return os << s.width << "x" << s.height;
}

// World rectangles here: x, y the lower-left corner.
bool inside(const Rect& inner, const Rect& outer, float margin) {
    return inner.x >= outer.x + margin && inner.x + inner.w <= outer.x + outer.w - margin &&
           inner.y >= outer.y + margin && inner.y + inner.h <= outer.y + outer.h - margin;
}

std::string text(const Rect& r) {
    std::ostringstream os;
    os << "[" << r.x << ", " << r.x + r.w << "] x [" << r.y << ", " << r.y + r.h << "]";
    return os.str();
}

class CameraViewTest : public testsupport::RunTest {
protected:
    explicit CameraViewTest(Shape s)
        : RunTest(engine::makeHeadlessPlatform(s.width, s.height)), shape(s) {}

    // What the live camera shows this frame, in metres.
    Rect view() {
        const engine::CameraBrain& c = eng.cameras();
        const float h = c.orthographicSize(), w = h * shape.width / shape.height;
        return {c.position().x - w, c.position().y - h, 2 * w, 2 * h};
    }
    Rect runnerAsDrawn() {
        const engine::Vec3 p = runner().drawnPosition();
        return {p.x - kRunnerWidth / 2, p.y - kRunnerHeight / 2, kRunnerWidth, kRunnerHeight};
    }
    engine::VirtualCamera* live() { return eng.cameras().live(); }
    engine::VirtualCamera* stuckCamera() {
        return run().vcamStuck->GetComponent<engine::VirtualCamera>();
    }

    Shape shape;
};

// ---- The course's left end ----

class CourseStartTest : public CameraViewTest,
                        public ::testing::WithParamInterface<std::tuple<Shape, bool>> {
protected:
    CourseStartTest() : CameraViewTest(std::get<0>(GetParam())) {}

    // Whether this frame's picture has the course's surface reaching the window's left edge.
    bool groundAtLeftEdge() {
        const engine::TextureId grass = content::art::sprite(eng.textures(), "tile_grass").texture;
        engine::DrawList list;
        eng.buildDrawList(list);
        return std::any_of(list.commands.begin(), list.commands.end(), [&](const auto& c) {
            return c.kind == engine::DrawCommand::Kind::Texture && c.texture == grass &&
                   c.dst.x <= 0 && c.dst.x + c.dst.w > 0;
        });
    }
};

TEST_P(CourseStartTest, TheGroundReachesTheWindowsLeftEdgeFromTheFirstFrameIntoTheRun) {
    const bool returning = std::get<1>(GetParam());
    loadRun(onlyBlock(1), false, returning);
    int frame = 0;
    auto check = [&] {
        ++frame;
        frames(1);
        EXPECT_TRUE(groundAtLeftEdge()) << "frame " << frame << ", view " << text(view())
                                        << ", the runner at " << runner().drawnPosition().x;
    };
    if (!returning) {
        for (int i = 0; i < 30; ++i)
            check();
        tap("CerrarInfo");
    }
    for (int i = 0; i < 900 && sceneController::pausa; ++i)
        check();
    ASSERT_FALSE(sceneController::pausa) << "the runner was let go";
    for (int i = 0; i < 60; ++i)
        check();
}

INSTANTIATE_TEST_SUITE_P(WidestShapesFirstOrReturning, CourseStartTest,
                         ::testing::Combine(::testing::Values(Shape{1366, 768}, Shape{2400, 1080},
                                                              Shape{2520, 1080}, Shape{2560, 1080}),
                                            ::testing::Bool()));

// ---- The run's view at every shape ----

class RunViewTest : public CameraViewTest, public ::testing::WithParamInterface<Shape> {
protected:
    RunViewTest() : CameraViewTest(GetParam()) {}
};

TEST_P(RunViewTest, TheViewHoldsTheRunnerAMetreBehindEightAheadAndTheGround) {
    loadRun(onlyBlock(1), false);
    untilRunning();
    const bool wide = int64_t(shape.width) * 9 >= int64_t(shape.height) * 16;
    for (int frame = 0; frame < 120; ++frame) {
        frames(1);
        const Rect v = view(), r = runnerAsDrawn();
        EXPECT_TRUE(inside(r, v, 0))
            << "frame " << frame << ": runner " << text(r) << ", view " << text(v);
        EXPECT_LE(v.x, r.x - 1) << "frame " << frame << ": a metre behind the runner";
        EXPECT_GE(v.x + v.w, r.x + r.w + 8) << "frame " << frame << ": eight metres ahead";
        EXPECT_LT(v.y, kGroundTop - 1) << "frame " << frame << ": the ground it runs on";
        // At least the width of world a 16:9 window shows; wide windows exactly as they were.
        EXPECT_GE(v.w, 2 * kViewHalfHeight * 16 / 9 - 1e-3f);
        if (wide) {
            EXPECT_EQ(eng.cameras().orthographicSize(), kViewHalfHeight);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RunViewTest,
                         ::testing::Values(Shape{1280, 720}, Shape{1280, 800}, Shape{2560, 1080},
                                           Shape{720, 1280}, Shape{1080, 2400}, Shape{768, 1024},
                                           Shape{1024, 768}));

// ---- The stuck sequence ----

class StuckViewTest : public CameraViewTest, public ::testing::WithParamInterface<Shape> {
protected:
    StuckViewTest() : CameraViewTest(GetParam()) {}

    // The stuck area nearest the runner, with the pit's walls about it: its top at the
    // surface, its bottom under the stuck area.
    Rect pitAround(float x) {
        const stuck* nearest = nullptr;
        for (engine::Component* c : eng.scene().components()) {
            const auto* s = dynamic_cast<const stuck*>(c);
            if (s && s->gameObject().activeInHierarchy() &&
                (!nearest || std::abs(s->gameObject().position().x - x) <
                                 std::abs(nearest->gameObject().position().x - x)))
                nearest = s;
        }
        if (!nearest) {
            ADD_FAILURE() << "no stuck area";
            return {};
        }
        const engine::Vec3 p = nearest->gameObject().position();
        const engine::Vec2 size = nearest->gameObject().GetComponent<engine::Collider2D>()->size;
        const float bottom = p.y - size.y / 2;
        return {p.x - size.x / 2, bottom, size.x, kGroundTop - bottom};
    }
    // Frames until the runner is held by a stuck area; the number it took, or -1.
    int framesUntilStuck() {
        for (int i = 1; i <= 600; ++i) {
            frames(1);
            if (playerController::stuck)
                return i;
        }
        return -1;
    }
};

TEST_P(StuckViewTest, TheStuckCameraShowsTheRunnerInItsPitUntilItIsRemoved) {
    // Every block after the start holds a stuck pit, 3 m deep, which a runner left alone falls in.
    loadRun(onlyBlock(8), false);
    untilRunning();
    ASSERT_GE(framesUntilStuck(), 0) << "the runner fell in and got stuck";
    const Rect pit = pitAround(runner().position().x);
    // Nothing is drawn below the ground that goes on under the course's bottom row.
    const float courseBottom = kMapTop - kMapRows - kEarthBelow;
    const int blendFrames = static_cast<int>(kCameraBlendSeconds * 60);
    int frame = 0;
    for (; frame < 600 && runner().activeSelf(); ++frame) {
        frames(1);
        ASSERT_EQ(live(), stuckCamera());
        const Rect v = view();
        EXPECT_GE(v.y, courseBottom) << "frame " << frame << ": below the course, view " << text(v);
        if (frame < blendFrames) {
            EXPECT_TRUE(inside(runnerAsDrawn(), v, 0))
                << "frame " << frame << " of the blend: runner " << text(runnerAsDrawn())
                << ", view " << text(v);
            continue;
        }
        EXPECT_TRUE(inside(runnerAsDrawn(), v, 0.5f))
            << "frame " << frame << ": runner " << text(runnerAsDrawn()) << ", view " << text(v);
        EXPECT_TRUE(inside(pit, v, 0.5f))
            << "frame " << frame << ": pit " << text(pit) << ", view " << text(v);
        // Framed on the runner, not far to one side.
        EXPECT_LT(std::abs(runner().drawnPosition().x - eng.cameras().position().x), 1.5f)
            << "frame " << frame;
    }
    EXPECT_GT(frame, blendFrames) << "the sequence outlasted the blend";
    EXPECT_FALSE(runner().activeSelf()) << "a still-stuck runner is removed";
}

TEST_P(StuckViewTest, ARunnerThatIsNotHeldKeepsTheStuckCameraOnIt) {
    // An immune runner passing a stuck area gets the stuck camera but runs on.
    loadRun(onlyBlock(1), false);
    untilRunning();
    seconds(1);
    run().Atascado();
    for (int frame = 0; frame < 150; ++frame) {
        frames(1);
        ASSERT_EQ(live(), stuckCamera());
        if (frame < kCameraBlendSeconds * 60)
            continue;
        EXPECT_TRUE(inside(runnerAsDrawn(), view(), 0.5f))
            << "frame " << frame << ": runner " << text(runnerAsDrawn()) << ", view "
            << text(view());
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, StuckViewTest,
                         ::testing::Values(Shape{1024, 768}, Shape{1280, 720}, Shape{1366, 768},
                                           Shape{2400, 1080}, Shape{2560, 1080}));

}  // namespace
