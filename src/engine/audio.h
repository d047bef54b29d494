// Audio: clips (made by code), sources that play, stop, pause and mute, one-shot clips that
// overlap. Every call is recorded (the latest few thousand), so tests can check what was played
// and when.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene.h"

namespace engine {

// Mono samples in [-1, 1].
struct AudioClip {
    std::string name;
    std::vector<float> samples;
    int sampleRate = 44100;
    double length() const { return sampleRate ? double(samples.size()) / sampleRate : 0; }
};
using ClipPtr = std::shared_ptr<const AudioClip>;

// The sound output of a backend. Voices are ids the output hands out; -1 means none.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual int start(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void stop(int voice) = 0;
    virtual void pause(int voice) = 0;
    virtual void resume(int voice) = 0;
    virtual void setVolume(int voice, float volume) = 0;
    virtual bool isPlaying(int voice) const = 0;
    // Everything holds still while an ad covers the screen.
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    // Real seconds passed (the headless output keeps its own clock with this).
    virtual void advance(double /*seconds*/) {}
};

struct AudioEvent {
    double time = 0;
    uint64_t frame = 0;
    std::string source;  // the source object's name
    std::string action;  // "play", "playOneShot", "stop", "pause", "unpause", "mute", "unmute"
    std::string clip;
    float volume = 1;
};

class AudioSource : public ComponentOf<AudioSource> {
public:
    AudioSource() = default;
    AudioSource(const AudioSource& o);
    ~AudioSource() override;

    ClipPtr clip;
    bool loop = false;
    float volume = 1;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Playing or paused counts as not playing, as on the phone.
    bool isPlaying() const;
    void PlayOneShot(const ClipPtr& clip, float volume = 1);
    bool mute() const { return mute_; }
    void setMute(bool mute);

    void OnDisable() override;

private:
    void record(const char* action, const AudioClip* clip, float volume) const;
    int voice_ = -1;
    bool paused_ = false;
    bool mute_ = false;
    std::vector<int> oneShots_;
};

}  // namespace engine
