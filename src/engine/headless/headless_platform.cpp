// The headless backend: tests, benchmarks and simulation.
//
// Supports:
// - A fixed clock: every frame is exactly 1/60 s (1/N at a target of N frames a second),
//   returned at once, so a run with the same seed, rate and input is the same run every time.
// - No window and no events; present() paints nothing.
// - Screenshots painted by the SdlPainter (the painter of a window on a GPU renderer), with SDL's
//   software renderer on a surface of the platform's size, saved as PNG. Needs no display and no
//   SDL_Init.
// - Sound played by the engine's mixer on the frame clock: nothing is heard, so samples are only
//   mixed while they are recorded, the same ones every run; unrecorded, the voices play on and
//   end at the same moments.
#include <memory>
#include <stdexcept>

#include "engine/mixer.h"
#include "engine/paint/canvas.h"
#include "engine/platform.h"

namespace engine {
namespace {

class HeadlessPlatform : public Platform {
public:
    HeadlessPlatform(int width, int height) : width_(width), height_(height) {}

    bool headless() const override { return true; }
    double nextFrame(int targetFrameRate) override {
        return 1.0 / (targetFrameRate > 0 ? targetFrameRate : 60);
    }
    void pollEvents(std::vector<PlatformEvent>& /*out*/) override {}
    int width() const override { return width_; }
    int height() const override { return height_; }
    void present(const DrawList& /*list*/, const TextureStore& /*textures*/) override {}

    bool screenshot(const DrawList& list, const TextureStore& textures, const std::string& path,
                    std::string& error) override {
        try {
            // Made on the first screenshot and kept, so pictures are uploaded only once.
            if (!canvas_)
                canvas_ = std::make_unique<SoftwareCanvas>(width_, height_);
        } catch (const std::runtime_error& e) {
            error = e.what();
            return false;
        }
        canvas_->paint(list, textures);
        return canvas_->savePng(path, error);
    }

    AudioOutput& audio() override { return audio_; }

private:
    int width_;
    int height_;
    std::unique_ptr<SoftwareCanvas> canvas_;
    Mixer audio_{Mixer::Clock::Frames};
};

}  // namespace

std::unique_ptr<Platform> makeHeadlessPlatform(int width, int height) {
    if (width <= 0 || height <= 0) {
        throw std::runtime_error("the headless screen needs a positive width and height");
    }
    return std::make_unique<HeadlessPlatform>(width, height);
}

}  // namespace engine
