/*
 * Moves a play head, switching targets and firing cues for the stretch it crossed. Play() and
 * advance() both go through evaluate(), which compares the old head with the new. When the head
 * reaches duration, each track's after setting is applied.
 */
#include "engine/timeline.h"

namespace engine {

void Timeline::Play() {
    playing_ = true;
    time_ = 0;
    // A from below zero makes evaluate() set each target outright and lets cues at 0 fire.
    evaluate(-1, 0);
}

void Timeline::Stop() {
    playing_ = false;
}

void Timeline::OnEnable() {
    if (playOnEnable)
        Play();
}

void Timeline::OnDisable() {
    playing_ = false;
}

void Timeline::advance(float dt) {
    if (!playing_)
        return;
    double from = time_;
    time_ += dt;
    evaluate(from, time_);
    // A cue may have called Stop() or Play() meanwhile, so both members are read again.
    if (playing_ && time_ >= duration) {
        playing_ = false;
        for (auto& t : tracks) {
            if (!t.target)
                continue;
            if (t.after == ActivationTrack::After::Active)
                t.target->SetActive(true);
            if (t.after == ActivationTrack::After::Inactive)
                t.target->SetActive(false);
        }
    }
}

void Timeline::evaluate(double from, double to) {
    for (auto& t : tracks) {
        if (!t.target)
            continue;
        bool on = to >= t.start && to < t.end;
        // Only the edges switch: code may move the same objects between them.
        bool wasOn = from >= t.start && from < t.end;
        if (from < 0 || on != wasOn)
            t.target->SetActive(on);
    }
    for (auto& c : cues) {
        // A cue at 1.0 fires on the step 0.9 to 1.0 and not again on 1.0 to 1.1.
        if (c.time > from && c.time <= to && c.action)
            c.action();
    }
}

}  // namespace engine
