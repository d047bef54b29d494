// The window backend with the headless clock: SDL's own event queue and the backend's own
// mapping, while every frame is exactly 1/60 s, so the runner's arcs are the same on any machine.
// Frames are drawn but not painted: painting is not what is tested here, and SDL's dummy video
// driver makes it slow.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform.h"

namespace testsupport {

class SteadyWindow : public engine::Platform {
public:
    SteadyWindow(int width, int height, const std::string& title)
        : window_(engine::makeSdlPlatform(setup(width, height, title))) {}
    bool headless() const override { return false; }
    double nextFrame(int) override { return 1.0 / 60; }
    void pollEvents(std::vector<engine::PlatformEvent>& out) override { window_->pollEvents(out); }
    int width() const override { return window_->width(); }
    int height() const override { return window_->height(); }
    void present(const engine::DrawList&, const engine::TextureStore&) override {}
    bool screenshot(const engine::DrawList& list, const engine::TextureStore& textures,
                    const std::string& path, std::string& error) override {
        return window_->screenshot(list, textures, path, error);
    }
    engine::AudioOutput& audio() override { return window_->audio(); }

private:
    static engine::WindowSetup setup(int width, int height, const std::string& title) {
        engine::WindowSetup s;
        s.placement.width = width;
        s.placement.height = height;
        s.title = title;
        return s;
    }
    std::unique_ptr<engine::Platform> window_;
};

}  // namespace testsupport
