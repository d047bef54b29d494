/*
 * Builds the headless game that the benchmarks drive and brings it to the state they measure. The
 * constructor registers the scenes; the run scene's builder reads the options and hook kept in the
 * game object, so each load builds the run afresh from them. startRun() loads that scene and steps
 * frames past the countdown, and restart() repeats this until the bot has carried a runner to the
 * warm distance. The accessors look into the scene now loaded, so references taken from them must
 * be fetched again after a new run.
 */
#include "game_rig.h"
#include "dev/Autopilot.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "engine/log.h"
#include "run/sceneController.h"
#include "runner/playerController.h"
#include "save/ProcessFlags.h"
#include "save/SaveKeys.h"
#include "scenes/MenuScene.h"
#include "scenes/RunSettings.h"
#include "scenes/scenes.h"

namespace bench {
namespace {

// Frames allowed for a countdown, and for warming up, before the bench gives up.
constexpr int kMaxCountdownFrames = 600;
// 36,000 frames, counted afresh for each attempt.
constexpr int kMaxWarmFrames = 60 * 60 * 10;
constexpr int kMaxWarmAttempts = 20;

struct TempDir {
    std::string path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "underrun-bench-XXXXXX");
        // mkdtemp writes the final name over the X's, so it needs the string's own writable
        // buffer.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder for the benchmarks");
        path = pattern;
    }
    ~TempDir() {
        // With an error code, remove_all reports file system errors there instead of throwing out
        // of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& tempDir() {
    static const TempDir dir;
    return dir.path;
}

const std::vector<content::BlockMap>& shippedBlocks() {
    static const auto blocks = content::loadAllBlocks(std::string(UNDERRUN_ASSET_DIR) + "/blocks",
                                                      scenes::run::kBlockWidth);
    return blocks;
}

// Returned by reference so that use() can replace the game and main() can end it before static
// objects, the temporary folder among them, are destroyed.
std::unique_ptr<Game>& currentGame() {
    static std::unique_ptr<Game> game;
    return game;
}

Game::Game(bool autopilot, std::function<void(engine::Scene&)> beforeRun)
    : platform(engine::makeHeadlessPlatform(1920, 1080)),
      prefs(engine::Prefs::open(tempDir() + "/game.db")),
      eng(*platform, *prefs, ads, 42),
      beforeRun_(std::move(beforeRun)) {
    if (autopilot)
        options_.bot = dev::addAutopilot;
    options_.blocks = &shippedBlocks();
    eng.registerScene("Empty", [](engine::Scene&) {});
    // The flags are reset once the old scene is gone, before the new one is built.
    eng.registerScene("Run", [this](engine::Scene& s) {
        save::flags = {};
        if (beforeRun_)
            beforeRun_(s);
        scenes::buildRunScene(s, options_);
    });
    eng.registerScene("Menu", scenes::buildMenuScene);
}

Game::~Game() = default;

void Game::startRun() {
    prefs->setInt(save::HasPlayed.name, 1);
    prefs->setInt(save::VecesPerdido.name, 1);
    // With a scene already active, the load takes effect at the end of its next frame, so one more
    // frame is needed to reach the new scene's first.
    const bool swap = eng.hasActiveScene();
    eng.loadScene("Run");
    if (swap)
        eng.frame();
    eng.frame();
    for (int i = 0; i < kMaxCountdownFrames && sceneController::pausa; ++i)
        eng.frame();
    if (sceneController::pausa)
        throw std::runtime_error("the run's countdown never let the runner go");
    engine::log::clearCaptured();
}

sceneController& Game::run() {
    return *eng.scene().findFirst<sceneController>();
}

engine::GameObject& Game::runner() {
    return *run().jugador;
}

playerController& Game::pc() {
    return *runner().GetComponent<playerController>();
}

SteadyRun::SteadyRun(std::function<void(engine::Scene&)> beforeRun)
    : Game(true, std::move(beforeRun)) {
    restart();
}

bool SteadyRun::frame() {
    eng.frame();
    return runner().activeSelf() && runner().position().x < kRestartDistance;
}

void SteadyRun::restart() {
    // A death before the warm distance costs an attempt, and each attempt counts in runs: two
    // early deaths and a success add 3.
    for (int attempt = 0; attempt < kMaxWarmAttempts; ++attempt) {
        ++runs;
        // The bot may be holding Space for a jump when the run is cut short; a held key outlives
        // the scene, so let go of it first.
        eng.pushKey(engine::Key::Space, false);
        startRun();
        // Set after startRun(), because the load brings a new playerController.
        pc().velocidad = scenes::run::kTopSpeed;
        pc().segundoHastaIncremento = 1e6f;  // no speed step, ever
        for (int i = 0; i < kMaxWarmFrames && runner().activeSelf(); ++i) {
            if (runner().position().x >= kWarmDistance)
                return;
            eng.frame();
        }
    }
    throw std::runtime_error("the bot never reached the steady state of a run");
}

}  // namespace bench
