/*
 * Keeps a table from voice id to clip length and seconds played. start() adds an entry, and
 * advance() moves the clocks and drops the entries that have run out. The other calls ignore an id
 * that is not in the table.
 */
#include "engine/silent_audio.h"

namespace engine {

int SilentAudio::start(const AudioClip& clip, float /*volume*/, bool loop) {
    int id = nextVoice_++;
    voices_[id] = Voice{clip.length(), 0, loop, false};
    return id;
}

void SilentAudio::stop(int voice) {
    voices_.erase(voice);
}

void SilentAudio::pause(int voice) {
    if (auto it = voices_.find(voice); it != voices_.end())
        it->second.paused = true;
}

void SilentAudio::resume(int voice) {
    if (auto it = voices_.find(voice); it != voices_.end())
        it->second.paused = false;
}

bool SilentAudio::isPlaying(int voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && !allPaused_ && !it->second.paused && !over(it->second);
}

// A flag apart from each voice's own, so resumeAll() leaves singly paused voices paused.
void SilentAudio::pauseAll() {
    allPaused_ = true;
}

void SilentAudio::resumeAll() {
    allPaused_ = false;
}

void SilentAudio::advance(double seconds) {
    if (allPaused_)
        return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        if (!v.paused)
            v.elapsed += seconds;
        // Erasing invalidates the iterator, so the loop goes on from what erase() returns.
        it = over(v) ? voices_.erase(it) : std::next(it);
    }
}

}  // namespace engine
