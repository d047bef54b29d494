/*
 * Writes a line of JSON for each frame that has a runner, found by sceneLoaded. The first write
 * error is held in fault_, silences later frames and is told by close.
 */
#include "app/Trace.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "engine/cameras.h"
#include "engine/output_file.h"
#include "scenes/scenes.h"

namespace app {

bool Trace::open(const std::string& path, std::string& error) {
    file_.reset(engine::openOutputFile(path, error));
    return file_ != nullptr;
}

void Trace::sceneLoaded(engine::Engine& e, engine::Scene& scene) {
    runner_ = scenes::runnerOf(scene);
    loadedAt_ = e.time().frameCount;
}

void Trace::frame(engine::Engine& e) {
    const uint64_t n = e.time().frameCount;
    // If frame 40 ends in a scene load, loadedAt_ is 40 and that frame gets no line; lines start
    // again at 41.
    if (!file_ || fault_ || !runner_ || (n == loadedAt_ && n > 0))
        return;
    const engine::Vec3 drawn = runner_->drawnPosition();
    const std::string line = fmt::format(
        "{{\"frame\":{},\"t\":{},\"x\":{},\"y\":{},\"camX\":{},\"stepX\":{}}}\n", n, e.time().time,
        drawn.x, drawn.y, e.cameras().position().x, runner_->position().x);
    if (std::fputs(line.c_str(), file_.get()) < 0)
        fault_ = errno;
}

bool Trace::close(std::string& error) {
    if (!file_)
        return true;
    // Released from file_ so that Closer does not close it a second time; fclose runs even after a
    // fault.
    std::FILE* f = file_.release();
    if (!fault_ && std::fflush(f) != 0)
        fault_ = errno;
    if (std::fclose(f) != 0 && !fault_)
        fault_ = errno;
    if (fault_)
        error = std::strerror(fault_);
    return fault_ == 0;
}

}  // namespace app
