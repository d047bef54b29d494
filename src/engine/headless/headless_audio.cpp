/*
 * Keeps account of which sounds would be playing, without producing any. Voices age only through
 * advance, and calls with an unknown id do nothing.
 */
#include "engine/headless/headless_audio.h"

namespace engine {

int HeadlessAudio::start(const AudioClip& clip, float /*volume*/, bool loop) {
    // Ids are not reused, so a late stop for a sound that has ended cannot hit a newer one.
    int id = nextVoice_++;
    voices_[id] = Voice{clip.length(), 0, loop, false};
    return id;
}

void HeadlessAudio::stop(int voice) {
    voices_.erase(voice);
}

void HeadlessAudio::pause(int voice) {
    if (auto it = voices_.find(voice); it != voices_.end())
        it->second.paused = true;
}

void HeadlessAudio::resume(int voice) {
    if (auto it = voices_.find(voice); it != voices_.end())
        it->second.paused = false;
}

bool HeadlessAudio::isPlaying(int voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && !allPaused_ && !it->second.paused && !over(it->second);
}

void HeadlessAudio::pauseAll() {
    allPaused_ = true;
}

void HeadlessAudio::resumeAll() {
    allPaused_ = false;
}

void HeadlessAudio::advance(double seconds) {
    if (allPaused_)
        return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        // A paused voice does not age, so it resumes where it stopped.
        if (!v.paused)
            v.elapsed += seconds;
        it = over(v) ? voices_.erase(it) : std::next(it);
    }
}

}  // namespace engine
