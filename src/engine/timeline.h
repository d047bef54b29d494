// Timelines switch objects on and off at set times. Played on request, or when their own object
// is activated (playOnEnable).
#pragma once

#include <functional>
#include <vector>

#include "engine/scene.h"

namespace engine {

class Timeline : public ComponentOf<Timeline> {
public:
    // The target is active from `start` (included) to `end` (excluded) while the timeline plays.
    struct ActivationTrack {
        GameObject* target = nullptr;
        double start = 0;
        double end = 0;
        enum class After { LeaveAsIs, Active, Inactive } after = After::LeaveAsIs;
    };
    // Called once when the play head passes `time`.
    struct Cue {
        double time = 0;
        std::function<void()> action;
    };
    std::vector<ActivationTrack> tracks;
    std::vector<Cue> cues;
    double duration = 0;
    bool playOnEnable = false;

    void Play();  // from the start, even when already playing
    void Stop();
    bool playing() const { return playing_; }
    double time() const { return time_; }

    void OnEnable() override;
    void OnDisable() override;
    void remap(const CloneMap& m) override {
        for (auto& t : tracks)
            m.fix(t.target);
    }

    // --- Driven by the engine (step 7) ---
    void advance(float dt);

private:
    void evaluate(double from, double to);
    bool playing_ = false;
    double time_ = 0;
};

}  // namespace engine
