// A debug panel over everything at the top left, switched on and off with F3: frames per second,
// the frame's cost and the backend's painting time in every scene; in the run scene also the
// physics bodies (awake and all) and the course generation's state (score band, underworld,
// cooldown).
//
// It is not part of any scene: it draws straight into the frame's draw list, so no finger ever
// hits it, and it only reads the game. It stays on or off across scene loads.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

class sceneController;

namespace dev {

class DebugOverlay {
public:
    // Hooks itself into the engine's drawing and end of frame until it is destroyed; the engine
    // must outlive it.
    explicit DebugOverlay(engine::Engine& engine);
    ~DebugOverlay();
    DebugOverlay(const DebugOverlay&) = delete;
    DebugOverlay& operator=(const DebugOverlay&) = delete;

    bool shown() const { return shown_; }
    // The panel's lines as they would be drawn now.
    std::vector<std::string> lines() const;

    // The course generation's lines for a run controller (band, underworld, cooldown).
    static std::vector<std::string> courseLines(const sceneController& run);

private:
    void frameEnded();
    void draw(engine::DrawList& list) const;

    engine::Engine& engine_;
    bool shown_ = false;
    // Frame figures, published every half second of real time.
    int frames_ = 0;
    double seconds_ = 0;
    double costSum_ = 0;
    double costMax_ = 0;
    double paintSum_ = 0;
    double fps_ = 0;
    double costMs_ = 0;
    double costMaxMs_ = 0;
    double paintMs_ = 0;
    bool published_ = false;
};

}  // namespace dev
