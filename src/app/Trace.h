// --trace: a JSON line a frame with where the runner and the camera are drawn and where the
// runner stands in play, to see how smoothly the view moves at any frame rate.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "engine/engine.h"

namespace app {

class Trace {
public:
    // Opens `path` for writing; false with `error` (the system's word for the fault) when it
    // cannot.
    bool open(const std::string& path, std::string& error);
    // Called with each new scene: finds its runner.
    void sceneLoaded(engine::Engine& e, engine::Scene& scene);
    // After each frame: {"frame":N,"t":S,"x":X,"y":Y,"camX":C,"stepX":SX}, the runner's drawn x
    // and y, the live camera's drawn x and the runner's stepped x. No line for a scene without a
    // runner (the menu), nor for a frame that ended in a scene load (its scene is gone).
    void frame(engine::Engine& e);
    // Flushes and closes; false with `error` when a line could not be written.
    bool close(std::string& error);

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    engine::GameObject* runner_ = nullptr;
    uint64_t loadedAt_ = 0;  // the frame at whose end the scene was loaded
    int fault_ = 0;          // errno of the first write that failed; no more lines after it
};

}  // namespace app
