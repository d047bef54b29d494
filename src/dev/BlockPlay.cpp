/*
 * Turns one map file into a whole course and makes a run scene replay itself. BlockCourse::read
 * loads the file afresh on each call and keeps the last good course to fall back on. addBlockTry
 * needs a scene that already holds a sceneController and a runner with a playerController, since
 * it writes to both at once; the component it attaches then watches for the end of the run and
 * reloads the scene.
 */
#include "dev/BlockPlay.h"

#include <filesystem>

#include "dev/BlockReport.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "run/sceneController.h"
#include "runner/playerController.h"
#include "scenes/RunSettings.h"

namespace dev {
namespace {

namespace fs = std::filesystem;

// A second after the run ends (the death seen), the next try.
constexpr double kNextTryAfter = 1;

class BlockTry : public engine::ComponentOf<BlockTry> {
public:
    sceneController* run = nullptr;

    void Update() override {
        if (!run->perdiste || reloading_)
            return;
        // The first update that sees the run over stamps the time, and -1 means not stamped yet:
        // an end seen at 12.0 reloads at the first update from 13.0 on.
        if (endedAt_ < 0)
            endedAt_ = engine().time().time;
        if (engine().time().time - endedAt_ >= kNextTryAfter) {
            reloading_ = true;
            engine().loadScene("Run");
        }
    }

private:
    double endedAt_ = -1;
    bool reloading_ = false;
};

content::BlockMap startBlock(const std::string& file) {
    const fs::path beside = fs::path(file).parent_path() / "block_01.json";
    std::error_code ec;
    if (fs::is_regular_file(beside, ec)) {
        try {
            return content::loadBlockMap(beside.string(), scenes::run::kBlockWidth, 1);
        } catch (const content::BlockMapError&) {
            // A broken start block beside it is not the map being tried: the shipped one serves.
        }
    }
    return content::loadBlockMap(std::string(UNDERRUN_ASSET_DIR) + "/blocks/block_01.json",
                                 scenes::run::kBlockWidth, 1);
}

}  // namespace

std::shared_ptr<const std::vector<content::BlockMap>> BlockCourse::read() {
    try {
        const content::BlockMap map = loadBlockFile(file_);
        auto course = std::make_shared<std::vector<content::BlockMap>>();
        for (int index : content::courseBlockIndices()) {
            // Each copy takes the index it stands in for, whatever number the file itself carries.
            content::BlockMap b = index == 1 ? startBlock(file_) : map;
            b.index = index;
            course->push_back(std::move(b));
        }
        // Replaced only once the whole course is built, so a throw halfway leaves the earlier one
        // intact.
        last_ = course;
    } catch (const content::BlockMapError& e) {
        if (!last_)
            throw;
        engine::log::warn(std::string(e.what()) + " (the last good read plays)");
    }
    return last_;
}

void addBlockTry(engine::Scene& scene, engine::GameObject& runner, int speed) {
    auto* pc = runner.GetComponent<playerController>();
    pc->velocidad = speed;
    pc->segundoHastaIncremento = 1e6f;  // the speed stays
    auto* run = scene.findFirst<sceneController>();
    run->nextScene = "Run";  // Escape: the next try
    scene.create("blockTry").AddComponent<BlockTry>().run = run;
}

}  // namespace dev
