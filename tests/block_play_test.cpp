// Playing one block map over and over (underrun --block): the course is that map after the start
// block, the runner keeps the speed asked for, and each try, after Escape or the end of a run,
// reads the file again; a map broken meanwhile is one warning and the last good one plays on.
#include "dev/BlockPlay.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "dev/Autopilot.h"
#include "engine_fixture.h"
#include "run/sceneController.h"
#include "runner/colisionObstaculo.h"
#include "runner/playerController.h"
#include "save/ProcessFlags.h"
#include "scenes/RunSettings.h"
#include "scenes/scenes.h"

namespace {

using nlohmann::json;
namespace run = scenes::run;

const std::string kShipped = UNDERRUN_ASSET_DIR "/blocks";

// Each test edits its own copy of block 12 in a fresh temporary folder, so the shipped map is only
// ever read. Most tests then run the same way: play() loads the run scene, frames are stepped
// until pausa clears, and untilNextTry() follows the change to the next scene.
class BlockPlayTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        save::flags = {};
        std::string pattern =
            (std::filesystem::path(::testing::TempDir()) / "underrun_block.XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer,
        // and pattern holds the real folder name only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        file_ = dir_ + "/block_12.json";
        std::filesystem::copy_file(kShipped + "/block_12.json", file_);
        prefs->setInt("HasPlayed", 1);
        prefs->setInt("VecesPerdido", 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    json map() { return json::parse(std::ifstream(file_)); }
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // anything reads it again.
    void save(const json& m) { std::ofstream(file_) << m.dump(1); }
    void saveText(const std::string& text) { std::ofstream(file_) << text; }

    void play(int speed, bool bot = false) {
        course_ = std::make_shared<dev::BlockCourse>(file_);
        scenes::Settings settings;
        // The lambda holds a shared pointer to one BlockCourse, so every try asks the same object,
        // which can still hand out the last map it read well.
        settings.course = [c = course_] { return c->read(); };
        settings.bot = [speed, bot](engine::Scene& s, engine::GameObject& runner) {
            if (bot)
                dev::addAutopilot(s, runner);
            dev::addBlockTry(s, runner, speed);
        };
        scenes::registerScenes(eng, settings);
        eng.onSceneLoaded = [this](engine::Scene&) { ++loads_; };
        eng.loadScene("Run");
    }
    // Looked up afresh on each call, because a new try is a new scene; a pointer kept from before
    // the load would belong to the old one.
    sceneController* run() { return eng.scene().findFirst<sceneController>(); }
    playerController& pc() { return *run()->jugador->GetComponent<playerController>(); }
    // Frames until a new run scene has been built and its countdown let the runner go.
    void untilNextTry(int most = 60 * 10) {
        // The count is taken before the first frame, so a load during that frame is not missed.
        // The limit applies to each of the two waits separately, 600 frames apiece by default, and
        // only the first one fails the test when it runs out.
        const int before = loads_;
        frames(1);
        for (int i = 0; i < most && loads_ == before; ++i)
            frames(1);
        ASSERT_GT(loads_, before) << "no next try";
        frames(1);
        for (int i = 0; i < most && save::flags.pausa; ++i)
            frames(1);
    }
    int obstacles() {
        int n = 0;
        for (engine::Component* c : eng.scene().components())
            n += dynamic_cast<colisionObstaculo*>(c) != nullptr;
        return n;
    }

    std::string dir_, file_;
    std::shared_ptr<dev::BlockCourse> course_;
    int loads_ = 0;
};

TEST_F(BlockPlayTest, TheCourseIsTheStartBlockThenTheMapUnderEveryIndex) {
    dev::BlockCourse course(file_);
    auto blocks = course.read();
    const auto indices = content::courseBlockIndices();
    ASSERT_EQ(blocks->size(), indices.size());
    // The expected object count comes straight from the shipped file, without going through
    // BlockCourse.
    const content::BlockMap twelve =
        content::loadBlockMap(kShipped + "/block_12.json", run::kBlockWidth, 12);
    for (size_t i = 0; i < indices.size(); ++i) {
        EXPECT_EQ((*blocks)[i].index, indices[i]);
        if (indices[i] == 1)
            EXPECT_TRUE((*blocks)[i].objects.empty()) << "the start block";
        else
            EXPECT_EQ((*blocks)[i].objects.size(), twelve.objects.size());
    }
}

TEST_F(BlockPlayTest, AMapBrokenAtTheStartIsRefusedWithItsFileAndLaterTheLastGoodOnePlays) {
    dev::BlockCourse course(file_);
    auto good = course.read();
    saveText("{\"type\": \"map\",");
    // Clears earlier lines so that only a warning from the second read can satisfy the check.
    engine::log::clearCaptured();
    EXPECT_EQ(course.read(), good);
    bool warned = false;
    for (const engine::log::Line& line : engine::log::captured())
        warned |= line.level == engine::log::Level::Warning &&
                  line.text.find("block_12.json") != std::string::npos;
    EXPECT_TRUE(warned) << "a warning names the file";
    // A new course has no good map to fall back on, so the same broken file must throw here.
    dev::BlockCourse fresh(file_);
    try {
        fresh.read();
        ADD_FAILURE() << "a broken map was read";
    } catch (const content::BlockMapError& e) {
        EXPECT_NE(std::string(e.what()).find(file_), std::string::npos) << e.what();
    }
}

TEST_F(BlockPlayTest, EscapeStartsTheNextTryWithTheMapAsSavedNow) {
    play(9);
    frames(1);
    for (int i = 0; i < 600 && save::flags.pausa; ++i)
        frames(1);
    EXPECT_EQ(pc().velocidad, 9);
    const int before = obstacles();
    ASSERT_GT(before, 0);
    // The crate taken out in the editor and saved.
    json m = map();
    auto& objects = m["layers"][1]["objects"];
    // Erasing shifts the later objects down, so the index steps back: after removing object 2, the
    // old object 3 is looked at next as 2. At index 0 the unsigned value wraps and the loop's
    // increment brings it back to 0.
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i]["name"] == "crate 1")
            objects.erase(i--);
    save(m);
    // The key is down for exactly one frame and released before the wait, so the next try does not
    // begin with it held.
    eng.pushKey(engine::Key::Escape, true);
    frames(1);
    eng.pushKey(engine::Key::Escape, false);
    untilNextTry();
    EXPECT_LT(obstacles(), before);
    EXPECT_EQ(pc().velocidad, 9) << "the speed asked for, every try";
}

TEST_F(BlockPlayTest, TheEndOfARunStartsTheNextTryAndTheSpeedStays) {
    play(run::kStartSpeed, true);
    frames(1);
    for (int i = 0; i < 600 && save::flags.pausa; ++i)
        frames(1);
    // Long past the first speed step of a run, the bot playing.
    for (int i = 0; i < 60 * 20 && run()->jugador->activeSelf(); ++i)
        frames(1);
    // The wait above also stops early if the runner is switched off, so this tells a full 1200
    // frames from a run that ended.
    ASSERT_TRUE(run()->jugador->activeSelf()) << "the bot went past the first speed step";
    EXPECT_EQ(pc().velocidad, run::kStartSpeed);
    // Ends the run by calling the collision handler directly, so the test does not depend on where
    // the bot is.
    pc().ChocaConObstaculo();
    untilNextTry(60 * 3);
    EXPECT_TRUE(run()->jugador->activeSelf());
    EXPECT_FALSE(run()->perdiste);
}

}  // namespace
