// The run scene, headless, on a course of the test's choosing.
#pragma once

#include "ads/anuncios.h"
#include "content/BlockMaps.h"
#include "dev/Autopilot.h"
#include "engine/ui.h"
#include "engine_fixture.h"
#include "run/sceneController.h"
#include "runner/playerController.h"
#include "save/ProcessFlags.h"
#include "scenes/RunScene.h"
#include "scenes/RunSettings.h"
#include "scenes/scenes.h"

namespace testsupport {

class RunTest : public EngineTest {
protected:
    using EngineTest::EngineTest;
    // The shipped course.
    static const std::vector<content::BlockMap>& shippedBlocks() {
        static const auto blocks = content::loadAllBlocks(
            std::string(UNDERRUN_ASSET_DIR) + "/blocks", scenes::run::kBlockWidth);
        return blocks;
    }
    // A course where every index the generator can ask for holds the same layout.
    static std::vector<content::BlockMap> onlyBlock(int index) {
        const content::BlockMap* pick = nullptr;
        for (const auto& b : shippedBlocks())
            if (b.index == index)
                pick = &b;
        std::vector<content::BlockMap> out;
        for (const auto& b : shippedBlocks()) {
            content::BlockMap copy = b.index == 1 ? b : *pick;
            copy.index = b.index;
            out.push_back(copy);
        }
        return out;
    }

    void SetUp() override { save::flags = {}; }

    // Loads the run scene. `played` skips the first-run instructions.
    engine::Scene& loadRun(const std::vector<content::BlockMap>& blocks, bool autopilot,
                           bool played = true) {
        if (played) {
            prefs->setInt("HasPlayed", 1);
            prefs->setInt("VecesPerdido", 1);
        }
        blocks_ = blocks;
        scenes::RunSceneOptions o;
        if (autopilot)
            o.bot = dev::addAutopilot;
        o.blocks = &blocks_;
        return load([o](engine::Scene& s) { scenes::buildRunScene(s, o); }, "Run");
    }
    sceneController& run() { return *eng.scene().findFirst<sceneController>(); }
    engine::GameObject& runner() { return *run().jugador; }
    playerController& pc() { return *runner().GetComponent<playerController>(); }
    // Taps the active control with this name as a finger would: down over its centre in one
    // frame, up in the next (the click).
    void tap(const std::string& name) {
        engine::Selectable* control = eng.ui().findControl(name);
        if (!control) {
            ADD_FAILURE() << "no active control named " << name;
            return;
        }
        engine::Rect r = control->gameObject().GetComponent<engine::RectTransform>()->rect();
        engine::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
        eng.pushPointer(engine::PlatformEvent::Type::PointerDown, 2, centre);
        frames(1);
        eng.pushPointer(engine::PlatformEvent::Type::PointerUp, 2, centre);
        frames(1);
    }
    // Frames until the countdown has let the runner go.
    void untilRunning(int maxFrames = 600) {
        frames(1);
        for (int i = 0; i < maxFrames && sceneController::pausa; ++i)
            frames(1);
    }
    // Runs until the countdown has let the runner go, then switches it off as a hazard does.
    void runAndDie() {
        untilRunning();
        seconds(0.5);
        pc().ChocaConObstaculo();
        frames(1);
        ASSERT_TRUE(run().perdiste);
    }

    std::vector<content::BlockMap> blocks_;
};

}  // namespace testsupport
