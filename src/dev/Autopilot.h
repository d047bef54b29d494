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
class sceneController;

namespace dev {

// Adds the bot to a run scene (a scenes::AddPlayer).
void addAutopilot(engine::Scene& scene, engine::GameObject& runner);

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
    // The hazards in view ahead of the runner, nearest first.
    std::vector<Hazard> hazardsAhead();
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
    // Which of the hazards can come into view before the next look at all of them: those near
    // the view then, by more than the runner and the walkers can go meanwhile. A block handed
    // out, a trip into or out of the underworld, the runner going further than that, or the
    // time running out calls for a new look.
    float scanRoom() const;
    bool mustRescan(float x) const;
    void rescan(float x);
    std::vector<Seen> seen_;
    std::vector<size_t> candidates_;  // into seen_, in its order
    sceneController* run_ = nullptr;
    float fastestWalker_ = 0;
    double scannedAt_ = 0;
    float scannedX_ = 0;
    float scannedPuntero_ = 0;
    bool scannedNether_ = false;
    bool scanned_ = false;
    std::vector<Arc> arcs_;
    playerController* pc_ = nullptr;
    double holdUntil_ = -1;
    double infoSince_ = -1;
    bool tappedInfo_ = false;
};

}  // namespace dev
