// Moving the world's origin back in a run at steady state: every object, body and camera of the
// run scene, every component told; and the same with the next frame's draw list, which files
// every moved renderer again.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/render.h"
#include "game_rig.h"
#include "scenes/RunSettings.h"

namespace {

using Clock = std::chrono::steady_clock;

void shiftOrigin(benchmark::State& state, bool drawAfter) {
    auto& game = bench::use<bench::SteadyRun>();
    const float by = static_cast<float>(scenes::run::kOriginShiftBy);
    engine::DrawList list;
    game.eng.buildDrawList(list);
    for (auto _ : state) {
        engine::Scene& scene = game.eng.scene();
        const Clock::time_point began = Clock::now();
        scene.shiftOrigin({-by, 0});
        if (drawAfter)
            game.eng.buildDrawList(list);
        const Clock::time_point ended = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(ended - began).count());
        // Back where it was, and a frame on, untimed.
        scene.shiftOrigin({by, 0});
        game.eng.buildDrawList(list);
        if (!game.frame())
            game.restart();
    }
    state.counters["renderers"] = static_cast<double>(game.eng.scene().renderers.size());
    state.counters["components"] = static_cast<double>(game.eng.scene().components().size());
}

void BM_OriginShift(benchmark::State& state) {
    shiftOrigin(state, false);
}
BENCHMARK(BM_OriginShift)->UseManualTime();

void BM_OriginShiftAndDrawList(benchmark::State& state) {
    shiftOrigin(state, true);
}
BENCHMARK(BM_OriginShiftAndDrawList)->UseManualTime();

}  // namespace
