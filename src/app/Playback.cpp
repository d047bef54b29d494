/*
 * Plays a recorded replay in place of live input. Advancing a frame selects that frame's recorded
 * events, and pushing input then hands the same range to the engine, so the advance has to come
 * first. Real events are read only to notice a wish to close or leave.
 */
#include "app/Playback.h"

namespace app {

using Type = engine::PlatformEvent::Type;

double ReplayPlatform::nextFrame(int targetFrameRate) {
    ++frame_;
    if (!skipping())
        inner_.nextFrame(targetFrameRate);  // the pace only; the length is the recorded one
    const std::vector<ReplayEvent>& events = replay_.events;
    // Carries on where the previous range ended, which relies on events sorted by frame. With
    // events at frames 1, 1 and 4, frame 1 takes the first two, frames 2 and 3 get an empty range,
    // and frame 4 takes the third.
    first_ = last_;
    while (first_ < events.size() && events[first_].frame < frame_)
        ++first_;
    last_ = first_;
    for (; last_ < events.size() && events[last_].frame == frame_; ++last_) {
        const ReplayEvent& e = events[last_];
        if (e.kind == ReplayEvent::Kind::Dt) {
            // Kept until another length is recorded, so a frame without one repeats the last.
            seconds_ = e.seconds;
        } else if (e.kind == ReplayEvent::Kind::Size) {
            width_ = e.width;
            height_ = e.height;
        }
    }
    return seconds_;
}

void ReplayPlatform::pollEvents(std::vector<engine::PlatformEvent>&) {
    real_.clear();
    inner_.pollEvents(real_);
    for (const engine::PlatformEvent& e : real_) {
        if (e.type == Type::Quit)
            closed_ = true;
        else if (e.type == Type::KeyDown &&
                 (e.key == engine::Key::Escape || e.key == engine::Key::PadB))
            left_ = true;
    }
}

void ReplayPlatform::pushInput(engine::Engine& engine) const {
    for (size_t i = first_; i < last_; ++i) {
        const ReplayEvent& e = replay_.events[i];
        switch (e.kind) {
            case ReplayEvent::Kind::Pointer:
                engine.pushPointer(e.event.type, e.event.fingerId, e.event.position);
                break;
            case ReplayEvent::Kind::Key:
                engine.pushKey(e.event.key, e.event.type == Type::KeyDown);
                break;
            case ReplayEvent::Kind::Window:
                engine.pushWindowEvent(e.event.type);
                break;
            case ReplayEvent::Kind::Dt:
            case ReplayEvent::Kind::Size:
                break;
        }
    }
}

}  // namespace app
