// Painting a run frame at 1920x1080 with SDL's software renderer, as screenshots paint it (every
// copy scaled by SDL) and as the window paints it (scaled layers, pixels written directly; every
// row, and frame after frame keeping the rows that paint as before), and the floor under them:
// clearing the same surface and filling it once.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/paint/sdl_painter.h"
#include "engine/paint/software/window_painter.h"
#include "engine/render.h"
#include "game_rig.h"

namespace {

// A 1920x1080 surface, its renderer and a painter on it: in the software canvas's format and
// way, or in a window's (XRGB, scaled layers, written directly).
class Surface1080 {
public:
    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;

    explicit Surface1080(bool window = false) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(
            0, kWidth, kHeight, 32, window ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (!renderer_)
            throw std::runtime_error(std::string("cannot make a surface to paint on: ") +
                                     SDL_GetError());
        if (window) {
            auto painter = std::make_unique<engine::software::WindowPainter>(renderer_, surface_);
            window_ = painter.get();
            painter_ = std::move(painter);
        } else {
            painter_ = std::make_unique<engine::SdlPainter>(renderer_,
                                                            engine::SdlPainter::Outlines::Ringed);
        }
    }
    ~Surface1080() {
        painter_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    Surface1080(const Surface1080&) = delete;
    Surface1080& operator=(const Surface1080&) = delete;

    // What SoftwareCanvas::paint does: the painter, then the flush that lands it on the surface.
    void paint(const engine::DrawList& list, const engine::TextureStore& textures) {
        painter_->paint(list, textures);
        SDL_RenderFlush(renderer_);
    }
    // The floor of any frame: every pixel written twice, as an opaque picture would be.
    void clearAndFill(engine::Color clear, engine::Color fill) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawColor(renderer_, fill.r, fill.g, fill.b, fill.a);
        SDL_RenderFillRect(renderer_, nullptr);
        SDL_RenderFlush(renderer_);
    }
    const void* pixels() const { return surface_->pixels; }
    void forgetShown() { painter_->forgetShown(); }
    int rowsKept() const { return window_ ? window_->rowsKept() : 0; }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<engine::Painter> painter_;
    engine::software::WindowPainter* window_ = nullptr;  // painter_, when it paints as a window
};

Surface1080& surface() {
    static Surface1080 s;
    return s;
}

// The steady run's draw list; false (the benchmark skipped) when it is not 1920x1080.
bool runFrame(benchmark::State& state, bench::SteadyRun& game, engine::DrawList& list) {
    game.eng.buildDrawList(list);
    if (list.width == Surface1080::kWidth && list.height == Surface1080::kHeight)
        return true;
    state.SkipWithError("the run's draw list is not 1920x1080");
    return false;
}

void BM_PaintRunFrame1080p(benchmark::State& state) {
    auto& game = bench::use<bench::SteadyRun>();
    engine::DrawList list;
    if (!runFrame(state, game, list))
        return;
    Surface1080& s = surface();
    s.paint(list, game.eng.textures());  // uploads the pictures and renders the texts once
    for (auto _ : state) {
        s.paint(list, game.eng.textures());
        benchmark::DoNotOptimize(s.pixels());
    }
    state.counters["draw_calls"] = static_cast<double>(list.commands.size());
}
BENCHMARK(BM_PaintRunFrame1080p)->Unit(benchmark::kMillisecond);

void BM_PaintRunFrame1080pWindow(benchmark::State& state) {
    auto& game = bench::use<bench::SteadyRun>();
    engine::DrawList list;
    if (!runFrame(state, game, list))
        return;
    static Surface1080 window(true);
    // The layers are asked for in the first frame and made over the next few.
    for (int i = 0; i < 16; ++i)
        window.paint(list, game.eng.textures());
    for (auto _ : state) {
        // Every row painted, as after a window event: the same list again would keep them all.
        window.forgetShown();
        window.paint(list, game.eng.textures());
        benchmark::DoNotOptimize(window.pixels());
    }
    state.counters["draw_calls"] = static_cast<double>(list.commands.size());
}
BENCHMARK(BM_PaintRunFrame1080pWindow)->Unit(benchmark::kMillisecond);

// Two seconds of the steady run's frames painted one after another as the window paints them,
// each keeping the rows that paint as in the frame before: the time per frame.
void BM_PaintRunFrames1080pWindow(benchmark::State& state) {
    auto& game = bench::use<bench::SteadyRun>();
    std::vector<engine::DrawList> lists(120);
    for (auto& list : lists) {
        if (!game.frame())
            game.restart();
        if (!runFrame(state, game, list))
            return;
    }
    static Surface1080 window(true);
    for (int i = 0; i < 16; ++i)
        window.paint(lists[0], game.eng.textures());
    size_t next = 0;
    long kept = 0;
    for (auto _ : state) {
        window.paint(lists[next], game.eng.textures());
        kept += window.rowsKept();
        next = (next + 1) % lists.size();
        benchmark::DoNotOptimize(window.pixels());
    }
    state.counters["rows_kept"] =
        benchmark::Counter(static_cast<double>(kept), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PaintRunFrames1080pWindow)->Unit(benchmark::kMillisecond);

void BM_ClearAndFill1080p(benchmark::State& state) {
    Surface1080& s = surface();
    for (auto _ : state) {
        s.clearAndFill({0, 0, 0, 255}, {110, 170, 230, 255});
        benchmark::DoNotOptimize(s.pixels());
    }
}
BENCHMARK(BM_ClearAndFill1080p)->Unit(benchmark::kMillisecond);

}  // namespace
