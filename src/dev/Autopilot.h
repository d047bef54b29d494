// A player bot for the run scene. It looks only at what a player sees ahead of the runner (the
// hazards' shapes and where the walkers are heading), presses Space to jump and holds it as a
// player holds a finger, and closes the instructions panel when it is shown. It touches no other
// control.
#pragma once

#include <vector>

#include "engine/scene.h"
#include "engine/types.h"

namespace engine {
class Collider2D;
}
class playerController;

namespace dev {

class Autopilot : public engine::ComponentOf<Autopilot> {
public:
    engine::GameObject* runner = nullptr;
    float lookAhead = 26;  // metres ahead of the runner that it pays attention to

    void Start() override;
    void Update() override;

    // Something to be jumped over: its box now ([from, to] in x, its top in y) and its speed.
    struct Hazard {
        float from, to, top, velocidad;
    };
    // The hazards in view ahead of the runner (exposed for tests).
    std::vector<Hazard> hazardsAhead() const;
    // Air time of a full jump (the finger held until the top of the arc).
    float airTime() const;
    // A jump's path: the feet's height above the take-off every 1/120 s, for a finger held
    // `hold` seconds. The arcs run from the lowest jump to the full one.
    struct Arc {
        float hold;
        std::vector<float> height;
        float airTime() const { return (height.size() - 1) / 120.0f; }
    };
    const std::vector<Arc>& arcs() const { return arcs_; }
    // Whether the jump taken at x clears every hazard it passes over and lands where the runner
    // can still jump over whatever follows.
    bool clears(float x, const Arc& arc, const std::vector<Hazard>& hazards, int depth = 1) const;

private:
    struct Seen {
        engine::Collider2D* collider;
        float velocidad;  // walkers move; everything else stands still
    };
    void closeInfoPanel();
    void makeArcs();
    std::vector<Seen> seen_;
    std::vector<Arc> arcs_;
    playerController* pc_ = nullptr;
    double holdUntil_ = -1;
    double infoSince_ = -1;
    bool tappedInfo_ = false;
};

}  // namespace dev
