// Course generation: the run controller's frame step with the runner one block width further on,
// which chooses one block and takes its copy from the pools.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/engine.h"
#include "engine/physics2d.h"
#include "game_rig.h"
#include "run/sceneController.h"

namespace {

using Clock = std::chrono::steady_clock;

// A run under way with the bot off and the runner's collider off, so that the runner, moved on
// by the bench, touches nothing: it stands where a runner stands when the next block is made,
// which is out of reach of that block.
class CourseRun : public bench::Game {
public:
    // Far enough that every difficulty band has been passed, short of any loss of precision.
    static constexpr float kRestartDistance = 100000;
    CourseRun() : Game(false) { restart(); }
    void restart() {
        startRun();
        runner().GetComponent<engine::Collider2D>()->setEnabled(false);
        // Moved on by hand, block by block: the world's origin stays where it is.
        run().originShiftBy = 0;
    }
    // The runner one block width further on, at rest.
    void moveRunner(float width) {
        const engine::Vec3 at = runner().position();
        runner().setPosition({at.x + width, at.y, at.z});
        runner().GetComponent<engine::Body2D>()->setVelocity({0, 0});
    }
};

void BM_PlaceBlock(benchmark::State& state) {
    auto& game = bench::use<CourseRun>();
    const float width = static_cast<float>(game.run().tamañoBloque);
    for (auto _ : state) {
        if (game.runner().position().x > CourseRun::kRestartDistance)
            game.restart();
        game.moveRunner(width);
        sceneController& run = game.run();
        const float puntero = run.puntero;

        const Clock::time_point began = Clock::now();
        run.Update();
        const Clock::time_point ended = Clock::now();

        if (run.puntero != puntero + width) {
            state.SkipWithError("the frame step did not place exactly one block");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(ended - began).count());
        // The world steps many times between two blocks; without a step Box2D's list of moved
        // shapes grows with every block and makes each one dearer than in play.
        game.eng.physics().step(game.eng.time().fixedDeltaTime);
    }
}
BENCHMARK(BM_PlaceBlock)->UseManualTime();

}  // namespace
