// Scene loads: from loadScene to the end of the new scene's first frame, every pool built. The
// pictures and sounds are made once per process, before anything is timed; the scene before is
// an empty one, unloaded in the timed part as any scene before would be.
#include <benchmark/benchmark.h>

#include "content/Art.h"
#include "game_rig.h"
#include "save/SaveKeys.h"

namespace {

class SceneLoads : public bench::Game {
public:
    SceneLoads() : Game(false) {
        // A player who has played before: the run opens on its countdown.
        prefs->setInt(save::HasPlayed.name, 1);
        prefs->setInt(save::VecesPerdido.name, 1);
        content::art::makeAll(eng.textures());
        // Every clip and lazily made part of both scenes, made here and not in a timed load.
        load("Run");
        load("Menu");
    }
    void load(const std::string& name) {
        eng.loadScene("Empty");
        eng.frame();
        eng.loadScene(name);
        eng.frame();
        eng.frame();
    }
};

void measureLoad(benchmark::State& state, const std::string& name) {
    auto& game = bench::use<SceneLoads>();
    for (auto _ : state) {
        state.PauseTiming();
        game.eng.loadScene("Empty");
        game.eng.frame();
        state.ResumeTiming();
        game.eng.loadScene(name);
        game.eng.frame();  // the empty scene's last frame, at whose end the new scene is built
        game.eng.frame();  // the new scene's first frame
    }
}

void BM_LoadRunScene(benchmark::State& state) {
    measureLoad(state, "Run");
}
BENCHMARK(BM_LoadRunScene)->Unit(benchmark::kMillisecond);

void BM_LoadMenuScene(benchmark::State& state) {
    measureLoad(state, "Menu");
}
BENCHMARK(BM_LoadMenuScene)->Unit(benchmark::kMillisecond);

}  // namespace
