#include "engine/routine.h"

#include <algorithm>

namespace engine {
namespace {
RoutineClock* g_clock = nullptr;  // the clock of the scheduler that is running routines now
RoutineClock g_fallback;
}  // namespace

RoutineClock& RoutineScheduler::currentClock() {
    return g_clock ? *g_clock : g_fallback;
}

void Wait::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.waitsFrame = false;
    p.wakeAt = RoutineScheduler::currentClock().time + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.waitsFrame = true;
    p.wakeFrame = RoutineScheduler::currentClock().frame;
}

RoutineScheduler::~RoutineScheduler() {
    killAll();
}

void RoutineScheduler::start(GameObject* owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h)
        return;
    entries_.push_back({owner, h, false});
    run(entries_.size() - 1);
    compact();
}

void RoutineScheduler::run(size_t index) {
    RoutineClock* previous = g_clock;
    g_clock = &clock_;
    ++running_;
    Routine::Handle h = entries_[index].handle;
    h.resume();
    --running_;
    g_clock = previous;
    // entries_ may have grown meanwhile; look the entry up again by its handle.
    if (h.done()) {
        for (auto& e : entries_)
            if (e.handle == h)
                e.dead = true;
    }
}

void RoutineScheduler::resumeDue() {
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (entries_[i].dead)
            continue;
        auto& p = entries_[i].handle.promise();
        bool due = p.waitsFrame ? clock_.frame > p.wakeFrame : clock_.time >= p.wakeAt - 1e-9;
        if (due)
            run(i);
    }
    compact();
}

void RoutineScheduler::killOwnedBy(const GameObject* owner) {
    for (auto& e : entries_)
        if (e.owner == owner)
            e.dead = true;
    compact();
}

void RoutineScheduler::killAll() {
    for (auto& e : entries_)
        e.dead = true;
    compact();
}

size_t RoutineScheduler::alive() const {
    return std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; });
}

void RoutineScheduler::compact() {
    // A routine that kills itself (its object switched off from inside it) is still on the stack:
    // its frame is freed only once nothing is running.
    if (running_ > 0)
        return;
    auto it = std::stable_partition(entries_.begin(), entries_.end(),
                                    [](const Entry& e) { return !e.dead; });
    for (auto d = it; d != entries_.end(); ++d)
        d->handle.destroy();
    entries_.erase(it, entries_.end());
}

}  // namespace engine
