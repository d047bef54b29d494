// The game, headless, for the benchmarks: the engine with the shipped scenes on a store in a
// temporary folder, and the ways to the states that are measured.
//
// The game keeps process-wide state (the run flags, the pooler of the run scene loaded last), so
// only one game may be alive at a time: benchmarks reach theirs through use<T>(), which ends the
// game of another kind before it makes its own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/BlockMaps.h"
#include "engine/ads.h"
#include "engine/engine.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "scenes/RunScene.h"

class playerController;
class sceneController;

namespace bench {

// A folder of this process's own, removed when the process ends.
const std::string& tempDir();

// The shipped course, read once.
const std::vector<content::BlockMap>& shippedBlocks();

// A 1920x1080 headless engine with the scenes "Empty" (nothing in it), "Run" and "Menu".
class Game {
public:
    // `beforeRun` adds to the run scene before the game builds it, so what it adds comes first.
    explicit Game(bool autopilot, std::function<void(engine::Scene&)> beforeRun = {});
    virtual ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Loads the run scene as a player who has played before (no instructions panel) and runs
    // frames until the countdown has let the runner go.
    void startRun();
    sceneController& run();
    engine::GameObject& runner();
    playerController& pc();

    // Declared in this order so the engine, and the scene in it, ends before what it uses.
    std::unique_ptr<engine::Platform> platform;
    std::unique_ptr<engine::Prefs> prefs;
    engine::LocalAdService ads;
    engine::Engine eng;

private:
    scenes::RunSceneOptions options_;
    std::function<void(engine::Scene&)> beforeRun_;
};

// A run at steady state: top speed held, the bot playing, and far enough along (3000 m) that
// every pool has handed out copies.
class SteadyRun : public Game {
public:
    static constexpr float kWarmDistance = 3000;
    // Far beyond the warm distance the run is started again, before positions lose precision.
    static constexpr float kRestartDistance = 20000;

    explicit SteadyRun(std::function<void(engine::Scene&)> beforeRun = {});
    // One frame. Returns false when the runner died or went too far: call restart() (untimed).
    bool frame();
    // A new run, warmed up to the steady state.
    void restart();
    // Runs started by restart(), the first one included.
    int runs = 0;
};

// The one game alive.
std::unique_ptr<Game>& currentGame();

// The game of kind T, made (after ending any game of another kind) if need be.
template <class T>
T& use() {
    std::unique_ptr<Game>& current = currentGame();
    if (!dynamic_cast<T*>(current.get())) {
        current.reset();
        current = std::make_unique<T>();
    }
    return static_cast<T&>(*current);
}

}  // namespace bench
