// The SDL backend's sound output, on SDL2_mixer.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <utility>
#include <vector>

#include "engine/audio.h"

namespace engine {

// Opens the sound device for the whole of its life (44100 Hz stereo, 16-bit, 32 mixer channels)
// and plays clips on it. A voice is one mixer channel; its id also carries how many times that
// channel was started, so a stale id never touches the sound that took the channel over.
// Each clip is converted once to the device's format and kept, keyed by its address and size.
class MixerAudio : public AudioOutput {
public:
    MixerAudio();  // throws std::runtime_error when there is no sound device
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    int start(const AudioClip& clip, float volume, bool loop) override;
    void stop(int voice) override;
    void pause(int voice) override;
    void resume(int voice) override;
    void setVolume(int voice, float volume) override;
    bool isPlaying(int voice) const override;
    // A voice paused on its own stays paused through resumeAll.
    void pauseAll() override;
    void resumeAll() override;

private:
    struct Converted {
        std::vector<Uint8> data;  // the chunk points into this
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* chunkFor(const AudioClip& clip);
    int channelOf(int voice) const;  // -1 when the voice is over or unknown

    int frequency_ = 0;
    Uint16 format_ = 0;
    int channels_ = 0;
    std::map<std::pair<const AudioClip*, size_t>, Converted> chunks_;
    std::vector<int> starts_;  // per mixer channel
    std::vector<bool> paused_;
    bool allPaused_ = false;
};

}  // namespace engine
