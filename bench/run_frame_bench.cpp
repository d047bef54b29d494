// One frame of a run at steady state, the same frame with its draw list, and the world step of
// that run alone.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/physics2d.h"
#include "engine/render.h"
#include "game_rig.h"

namespace {

using Clock = std::chrono::steady_clock;

// The draw calls of the frame the run is at, and how many runs the bot needed meanwhile
// (deaths, and runs gone too far to go on).
void setCounters(benchmark::State& state, bench::SteadyRun& game, int runsBefore) {
    engine::DrawList list;
    game.eng.buildDrawList(list);
    state.counters["draw_calls"] = static_cast<double>(list.commands.size());
    state.counters["new_runs"] = game.runs - runsBefore;
}

void BM_RunFrame(benchmark::State& state) {
    auto& game = bench::use<bench::SteadyRun>();
    const int runsBefore = game.runs;
    for (auto _ : state) {
        if (!game.frame()) {
            state.PauseTiming();
            game.restart();
            state.ResumeTiming();
        }
    }
    setCounters(state, game, runsBefore);
}
BENCHMARK(BM_RunFrame);

void BM_RunFrameWithDrawList(benchmark::State& state) {
    auto& game = bench::use<bench::SteadyRun>();
    const int runsBefore = game.runs;
    engine::DrawList list;
    for (auto _ : state) {
        if (!game.frame()) {
            state.PauseTiming();
            game.restart();
            state.ResumeTiming();
        }
        game.eng.buildDrawList(list);
        benchmark::DoNotOptimize(list.commands.data());
    }
    setCounters(state, game, runsBefore);
}
BENCHMARK(BM_RunFrameWithDrawList);

// Times the world step where the engine takes it in the frame. Its FixedUpdate is the last one
// before the step, because its object is made after every other; the Update of the object made
// before every other is the first thing after the step (at 60 frames a second and 50 steps a
// second a frame holds at most one step).
struct StepTimer {
    Clock::time_point began;
    Clock::duration last{};
    int stepsBegun = 0;  // in this frame
    int measured = 0;
};

struct StepBegins : engine::ComponentOf<StepBegins> {
    StepTimer* timer = nullptr;
    void FixedUpdate() override {
        ++timer->stepsBegun;
        timer->began = Clock::now();
    }
};

struct StepEnds : engine::ComponentOf<StepEnds> {
    StepTimer* timer = nullptr;
    void Update() override {
        const Clock::time_point now = Clock::now();
        if (timer->stepsBegun == 1) {
            timer->last = now - timer->began;
            ++timer->measured;
        }
        timer->stepsBegun = 0;
    }
};

// Made before the run, which reports to it from its first frame on.
struct HasStepTimer {
    StepTimer timer;
};

class TimedStepRun : public HasStepTimer, public bench::SteadyRun {
public:
    TimedStepRun()
        : SteadyRun([t = &timer](engine::Scene& s) {
              s.create("stepEnds").AddComponent<StepEnds>().timer = t;
          }) {
        beginTimer();
    }
    void restart() {
        SteadyRun::restart();
        beginTimer();
    }

private:
    void beginTimer() {
        eng.scene().create("stepBegins").AddComponent<StepBegins>().timer = &timer;
    }
};

// Five frames in six hold a step; more than a few without one means the timer is not hooked in.
constexpr int kMaxFramesPerStep = 10;

void BM_PhysicsStepOnly(benchmark::State& state) {
    auto& game = bench::use<TimedStepRun>();
    const int runsBefore = game.runs;
    for (auto _ : state) {
        const int before = game.timer.measured;
        for (int frames = 0; game.timer.measured == before; ++frames) {
            if (frames == kMaxFramesPerStep) {
                state.SkipWithError("no world step was seen in the frames of the run");
                return;
            }
            if (!game.frame())
                game.restart();
        }
        state.SetIterationTime(std::chrono::duration<double>(game.timer.last).count());
    }
    state.counters["bodies"] = game.eng.physics().bodyCount();
    state.counters["new_runs"] = game.runs - runsBefore;
}
BENCHMARK(BM_PhysicsStepOnly)->UseManualTime();

}  // namespace
