// Plays a replay back through the real backend: the engine gets the recorded frame lengths, the
// recorded window size and the recorded input, and none of the window's own input, so the run
// is the recorded one whatever the viewer does. The viewer's Escape (or a controller's B) leaves
// the replay and closing the window quits. Frames before the replay's start are played without
// being shown or waited for.
#pragma once

#include <vector>

#include "app/replay.h"
#include "engine/engine.h"
#include "engine/platform.h"

namespace app {

class ReplayPlatform : public engine::Platform {
public:
    // Both must outlive this.
    ReplayPlatform(engine::Platform& inner, const Replay& replay)
        : inner_(inner), replay_(replay), width_(replay.width), height_(replay.height) {}

    // Pushes the recorded input of the frame under way (Engine::beforeInput).
    void pushInput(engine::Engine& engine) const;
    // Every recorded frame has been played, or the viewer left.
    bool over() const { return frame_ >= replay_.end || left_ || closed_; }
    bool left() const { return left_; }      // Escape
    bool closed() const { return closed_; }  // the window was closed

    bool headless() const override { return inner_.headless() || skipping(); }
    double nextFrame(int targetFrameRate) override;
    void pollEvents(std::vector<engine::PlatformEvent>& out) override;
    int width() const override { return width_; }
    int height() const override { return height_; }
    void present(const engine::DrawList& list, const engine::TextureStore& textures) override {
        if (!skipping())
            inner_.present(list, textures);
    }
    bool screenshot(const engine::DrawList& list, const engine::TextureStore& textures,
                    const std::string& path, std::string& error) override {
        return inner_.screenshot(list, textures, path, error);
    }
    engine::AudioOutput& audio() override { return inner_.audio(); }
    FrameTimes lastFrameTimes() const override {
        return skipping() ? FrameTimes{} : inner_.lastFrameTimes();
    }
    std::string rendererName() const override { return inner_.rendererName(); }

private:
    bool skipping() const { return frame_ < replay_.start; }

    engine::Platform& inner_;
    const Replay& replay_;
    uint64_t frame_ = 0;
    size_t first_ = 0, last_ = 0;  // the events of this frame: [first_, last_)
    double seconds_ = 0;
    int width_, height_;
    bool left_ = false, closed_ = false;
    std::vector<engine::PlatformEvent> real_;
};

}  // namespace app
