// The debug overlay: F3 (in the window or a script) switches it; it shows the real frame figures,
// physics bodies and course state; fingers go through it and the game runs the same under it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/ScriptPlayer.h"
#include "app/report.h"
#include "app/script.h"
#include "dev/Autopilot.h"
#include "dev/DebugOverlay.h"
#include "engine/paint/canvas.h"
#include "engine/physics2d.h"
#include "run_fixture.h"
#include "save/ProcessFlags.h"
#include "scenes/MenuScene.h"

using dev::DebugOverlay;
using engine::Key;
using engine::PlatformEvent;
using engine::Vec2;

namespace {

// The panel's middle, in canvas units: left of the screen, under the distance labels.
constexpr Vec2 kInPanel{150, 260};

// Attaches a DebugOverlay to the run fixture's engine and looks at it from two sides: lines()
// gives the panel's text, and the draw list gives what a frame puts on screen. lines() answers
// whether or not the panel is shown, so tests can read the figures without pressing F3.
class OverlayTest : public testsupport::RunTest {
protected:
    OverlayTest() = default;
    // Lets a derived fixture bring its own platform, for example with another screen size.
    explicit OverlayTest(std::unique_ptr<engine::Platform> backend) : RunTest(std::move(backend)) {}
    void SetUp() override {
        RunTest::SetUp();
        overlay = std::make_unique<DebugOverlay>(eng);
    }
    // The flags live outside the fixture, so what a run left in them would carry over into the
    // next test.
    void TearDown() override { save::flags = {}; }

    // A whole press, which takes two frames: one with the key down and one that takes in the
    // release, so that the next press counts as a new one.
    void pressF3() {
        eng.pushKey(Key::F3, true);
        frames(1);
        eng.pushKey(Key::F3, false);
        frames(1);
    }
    // The texts of this frame's drawing.
    std::vector<std::string> drawnTexts() {
        engine::DrawList list;
        eng.buildDrawList(list);
        std::vector<std::string> out;
        for (const auto& c : list.commands)
            if (c.kind == engine::DrawCommand::Kind::Text)
                out.push_back(c.text);
        return out;
    }
    bool drawsPanel() {
        const std::vector<std::string> texts = drawnTexts();
        const std::vector<std::string> panel = overlay->lines();
        // The panel is drawn last, on top of the scene, so its lines must be the final texts of
        // the list, in order. The size test comes first because the iterator would otherwise start
        // before the beginning of texts.
        return texts.size() >= panel.size() &&
               std::equal(panel.begin(), panel.end(), texts.end() - long(panel.size()));
    }
    // The first number in a line, after `label`.
    static double numberAfter(const std::string& line, const std::string& label) {
        // An empty label is found at 0 and so reads the number the line starts with. stod skips
        // leading spaces and stops at the first character that is not part of the number. A
        // missing label fails the test and gives -1; EXPECT is used because ASSERT cannot return
        // from a function that gives a value.
        size_t at = line.find(label);
        EXPECT_NE(at, std::string::npos) << label << " in " << line;
        return at == std::string::npos ? -1 : std::stod(line.substr(at + label.size()));
    }
    // The second line reads "bodies A awake / B", A being the bodies awake and B their total. In a
    // scene without that line, at() throws instead of reading past the end.
    int awake() { return int(numberAfter(overlay->lines().at(1), "bodies ")); }
    int bodies() { return int(numberAfter(overlay->lines().at(1), "awake / ")); }

    std::unique_ptr<DebugOverlay> overlay;  // after the engine: goes first
};

TEST_F(OverlayTest, F3SwitchesThePanelOnAndOffAndAHeldKeyIsOnePress) {
    loadRun(onlyBlock(1), false);
    frames(2);
    EXPECT_FALSE(overlay->shown());
    EXPECT_FALSE(drawsPanel());

    eng.pushKey(Key::F3, true);
    frames(10);  // held: SDL repeats are dropped, the key went down once
    EXPECT_TRUE(overlay->shown());
    EXPECT_TRUE(drawsPanel());
    eng.pushKey(Key::F3, false);
    frames(1);
    EXPECT_TRUE(overlay->shown());

    pressF3();
    EXPECT_FALSE(overlay->shown());
    EXPECT_FALSE(drawsPanel());
}

TEST_F(OverlayTest, AScriptedKeyF3SwitchesItToo) {
    std::vector<app::ScriptAction> actions;
    std::string error;
    ASSERT_TRUE(app::parseScript("f5 key f3\nf20 key f3\n", "s", actions, error)) << error;
    // Each "key f3" line is a complete press, so the second one switches the panel off again
    // without a release in the script.
    app::ScriptPlayer script(std::move(actions), "s");
    eng.beforeInput = [&](engine::Engine& e) { script.beforeFrame(e); };
    loadRun(onlyBlock(1), false);
    // The checks stand on both sides of the scripted frames: after 4 frames nothing has happened,
    // after 6 the key of frame 5 has, and after 21 that of frame 20.
    frames(4);
    EXPECT_FALSE(overlay->shown());
    frames(2);
    EXPECT_TRUE(overlay->shown());
    frames(15);
    EXPECT_FALSE(overlay->shown());
    EXPECT_TRUE(script.error().empty()) << script.error();
}

TEST_F(OverlayTest, ItShowsTheFrameFiguresAndThePhysicsWorldsBodies) {
    loadRun(onlyBlock(1), false);
    untilRunning();
    frames(60);
    pressF3();
    const std::vector<std::string> l = overlay->lines();
    // The frame figures, the bodies, and the three course lines.
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(numberAfter(l[0], ""), 60) << "every headless frame is 1/60 s: " << l[0];
    EXPECT_GT(numberAfter(l[0], "fps  "), 0) << "a frame's work takes time: " << l[0];
    EXPECT_GT(eng.lastFrameCost(), 0);

    EXPECT_EQ(bodies(), eng.physics().bodyCount());
    const int running = awake();
    EXPECT_GE(running, 1) << "the runner moves";
    EXPECT_LE(running, bodies());
    // Pausing puts just the runner to sleep: the awake count drops by one while the total stays,
    // as a sleeping body is still in the world.
    run().Pausa();
    frames(3);
    EXPECT_EQ(awake(), running - 1) << "the paused runner sleeps";
    EXPECT_EQ(bodies(), eng.physics().bodyCount());
}

TEST_F(OverlayTest, TheBandFollowsTheRunnersDistance) {
    loadRun(onlyBlock(1), true);
    untilRunning();
    pressF3();
    // rfind with position 0 asks whether the line starts with the text. The distance is left out
    // because the runner may already have moved.
    EXPECT_EQ(overlay->lines().at(2).rfind("band 0-199 m (at ", 0), 0u) << overlay->lines().at(2);
    // At most 3600 frames, one minute of play, so a bot that gets stuck fails the check below
    // instead of looping forever.
    for (int i = 0; i < 60 * 60 && run().puntos < 210; ++i)
        frames(1);
    ASSERT_GE(run().puntos, 210) << "the bot ran on";
    EXPECT_EQ(overlay->lines().at(2),
              "band 200-599 m (at " + std::to_string(int(run().puntos)) + " m)");
}

TEST_F(OverlayTest, TheCourseLinesNameTheGeneratorsState) {
    loadRun(onlyBlock(1), false);
    frames(1);
    // Bands include their lower end: 199 is still in the first and 200 already in the second.
    // Building and being inside are separate: at 1010 both are named, at 1199 only the runner
    // inside. The count of blocks built shows up in the cases with the runner inside, the cooldown
    // count in those with the cooldown on.
    struct Case {
        float puntos;
        bool spawnNether, inNether;
        int duracionNether;
        bool netherCooldown;
        int bloquesDesdeNether;
        std::vector<std::string> want;
    } cases[] = {
        {0, false, false, 0, false, 0, {"band 0-199 m (at 0 m)", "underworld no", "cooldown off"}},
        {199,
         false,
         false,
         0,
         false,
         0,
         {"band 0-199 m (at 199 m)", "underworld no", "cooldown off"}},
        {200,
         false,
         false,
         0,
         false,
         0,
         {"band 200-599 m (at 200 m)", "underworld no", "cooldown off"}},
        {600,
         false,
         false,
         0,
         false,
         0,
         {"band 600-899 m (at 600 m)", "underworld no", "cooldown off"}},
        {900,
         true,
         false,
         0,
         false,
         0,
         {"band 900-1199 m (at 900 m)", "underworld building", "cooldown off"}},
        {1010,
         true,
         true,
         3,
         false,
         0,
         {"band 900-1199 m (at 1010 m)", "underworld building, runner inside, 3 built inside",
          "cooldown off"}},
        {1199,
         false,
         true,
         1,
         true,
         2,
         {"band 900-1199 m (at 1199 m)", "underworld no, runner inside, 1 built inside",
          "cooldown 2 of 8 blocks"}},
        {1200,
         false,
         false,
         0,
         true,
         7,
         {"band 1200+ m (at 1200 m)", "underworld no", "cooldown 7 of 8 blocks"}},
    };
    // No frame runs between setting the fields and reading the lines, so the scene cannot change
    // the values first. It also shows that lines() reads the state at the moment of the call.
    for (const Case& c : cases) {
        sceneController& r = run();
        r.puntos = c.puntos;
        r.spawnNether = c.spawnNether;
        sceneController::inNether = c.inNether;
        r.duracionNether = c.duracionNether;
        r.netherCooldown = c.netherCooldown;
        r.bloquesDesdeNether = c.bloquesDesdeNether;
        EXPECT_EQ(DebugOverlay::courseLines(r), c.want) << c.puntos;
        // And what the panel shows is these lines.
        std::vector<std::string> shown = overlay->lines();
        EXPECT_EQ(std::vector<std::string>(shown.begin() + 2, shown.end()), c.want);
    }
}

TEST_F(OverlayTest, FingersGoThroughItAndTheRunIsTheSameUnderIt) {
    // One run with the panel on and drawn, one without; the same seed and input.
    auto play = [this](engine::Engine& e, bool withOverlay) {
        // The fixture's engine already has an overlay, and a second one there would answer F3 too.
        // Another engine gets its own, which goes at the end of play, before that engine does.
        std::unique_ptr<DebugOverlay> own =
            &e == &eng ? nullptr : std::make_unique<DebugOverlay>(e);
        DebugOverlay& o = own ? *own : *overlay;
        e.registerScene("Run", [this](engine::Scene& s) {
            scenes::RunSceneOptions opt;
            opt.bot = dev::addAutopilot;
            opt.blocks = &shippedBlocks();
            scenes::buildRunScene(s, opt);
        });
        e.loadScene("Run");
        if (withOverlay) {
            e.pushKey(Key::F3, true);
        }
        engine::DrawList list;
        // Both runs build the draw list every tenth frame, so the panel is the only difference
        // between them.
        for (int i = 0; i < 1500; ++i) {
            e.frame();
            if (i % 10 == 0)
                e.buildDrawList(list);
        }
        EXPECT_EQ(o.shown(), withOverlay);
        return app::buildReport(e);
    };
    prefs->setInt("HasPlayed", 1);
    prefs->setInt("VecesPerdido", 1);
    const nlohmann::json with = play(eng, true);

    // The first run has changed these shared flags; the second must start from the same state, as
    // it does with the same prefs, or the reports could differ for reasons unrelated to the
    // overlay.
    save::flags = {};
    auto platform2 = engine::makeHeadlessPlatform(1920, 1080);
    auto prefs2 = engine::Prefs::open(":memory:");
    prefs2->setInt("HasPlayed", 1);
    prefs2->setInt("VecesPerdido", 1);
    engine::LocalAdService ads2;
    engine::Engine eng2(*platform2, *prefs2, ads2, 42);
    const nlohmann::json without = play(eng2, false);
    EXPECT_EQ(with, without);
    // What the run saved must match as well as its report.
    EXPECT_EQ(prefs->toJson(), prefs2->toJson());
    eng2.loadScene("Run");  // the second run ends before its store and platform
}

TEST_F(OverlayTest, AFingerOnThePanelJumps) {
    loadRun(onlyBlock(1), false);
    untilRunning();
    // A jump needs ground under the runner, so this waits for the landing, two seconds at most.
    for (int i = 0; i < 120 && !pc().isOnGround(); ++i)
        frames(1);
    pressF3();
    ASSERT_TRUE(overlay->shown());
    // No control claims a finger at this point, so the touch is left for the game, which the jump
    // below confirms.
    EXPECT_EQ(eng.ui().hit(kInPanel), nullptr);
    eng.pushPointer(PlatformEvent::Type::PointerDown, 2, kInPanel);
    frames(1);
    EXPECT_TRUE(pc().hasJumped());
    eng.pushPointer(PlatformEvent::Type::PointerUp, 2, kInPanel);
    frames(1);
}

TEST_F(OverlayTest, InTheMenuOnlyTheFrameFigures) {
    load(scenes::buildMenuScene, "Menu");
    frames(2);
    pressF3();
    ASSERT_TRUE(overlay->shown());
    // The menu has no run, so the body and course lines are absent.
    ASSERT_EQ(overlay->lines().size(), 1u);
    EXPECT_NE(overlay->lines()[0].find(" fps  "), std::string::npos);
    EXPECT_TRUE(drawsPanel());
}

// Screenshots at 1280x720: at 1920x1080 SDL's software renderer reads past the wrapped
// background pictures (noise in release builds, a crash under AddressSanitizer).
class OverlayShotTest : public OverlayTest {
protected:
    OverlayShotTest() : OverlayTest(engine::makeHeadlessPlatform(1280, 720)) {}
};

TEST_F(OverlayShotTest, AScreenshotShowsThePanelTopLeft) {
    loadRun(onlyBlock(1), false);
    untilRunning();
    // While the black still fades, the two shots would differ in brightness because of it and not
    // because of the panel.
    for (int i = 0; i < 600 && run().transicion->alpha > 0; ++i)
        frames(1);  // the fade in from black is over
    // Named by process: test runs of other builds may share the folder.
    const std::string dir = ::testing::TempDir() + "/underrun_overlay_" + std::to_string(getpid());
    const std::string off = dir + "_off.png", on = dir + "_on.png";
    // The picture is taken by the next frame, so each request is followed by one. The second shot
    // comes three frames after the first, two of them spent in pressF3.
    eng.requestScreenshot(off);
    frames(1);
    pressF3();
    eng.requestScreenshot(on);
    frames(1);
    ASSERT_TRUE(eng.screenshotError().empty()) << eng.screenshotError();

    // The panel darkens what lies under it; the pause button at the top right is untouched.
    // The mean brightness of a block of pixels.
    auto brightness = [](const engine::Bitmap& s, int x0, int y0, int w, int h) {
        double sum = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const engine::Color c = s.get(x, y);
                sum += c.r + c.g + c.b;
            }
        // Divided by the pixels but not by the three channels, which makes no difference as only
        // such values are compared with each other.
        return sum / (w * h);
    };
    engine::Bitmap a, b;
    std::string error;
    ASSERT_TRUE(engine::readPng(off, a, error)) << error;
    ASSERT_TRUE(engine::readPng(on, b, error)) << error;
    // Inside the panel, right of its shorter lines; and the pause button at the top right
    // (window pixels: two thirds of canvas units).
    EXPECT_LT(brightness(b, 200, 226, 130, 46), brightness(a, 200, 226, 130, 46) * 0.5);
    // Equal to the last bit although the run moves on between the shots, so the block must hold
    // nothing but what stays fixed on screen. Its 66 pixels are 99 canvas units.
    EXPECT_EQ(brightness(b, 1173, 33, 66, 66), brightness(a, 1173, 33, 66, 66));
    // A failed ASSERT returns before this and leaves the pictures in the folder.
    std::remove(off.c_str());
    std::remove(on.c_str());
}

}  // namespace
