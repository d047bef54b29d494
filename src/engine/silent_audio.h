// A sound output that plays nothing but keeps each voice's clock from advance(), so "is it still
// playing" answers as it would with sound, the same way every run. The headless backend's output,
// and the SDL backend's when there is no sound device.
#pragma once

#include <unordered_map>

#include "engine/audio.h"

namespace engine {

class SilentAudio : public AudioOutput {
public:
    int start(const AudioClip& clip, float volume, bool loop) override;
    void stop(int voice) override;
    void pause(int voice) override;
    void resume(int voice) override;
    void setVolume(int /*voice*/, float /*volume*/) override {}  // nothing is heard
    // Playing while not stopped, not paused (the voice or everything) and looping or not yet
    // past the clip's length.
    bool isPlaying(int voice) const override;
    void pauseAll() override;
    void resumeAll() override;
    // Moves the clock of every voice that is playing; forgets the ones that are over.
    void advance(double seconds) override;

private:
    struct Voice {
        double length = 0;
        double elapsed = 0;
        bool loop = false;
        bool paused = false;
    };
    bool over(const Voice& v) const { return !v.loop && v.elapsed >= v.length; }

    std::unordered_map<int, Voice> voices_;  // stopped and finished voices are dropped
    int nextVoice_ = 1;                      // ids are never reused
    bool allPaused_ = false;
};

}  // namespace engine
