// Audio: clips (made by code), sources that play, stop, pause and mute, one-shot clips that
// overlap. Every call is recorded (the latest few thousand), so tests can check what was played
// and when.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/scene.h"

namespace engine {

// The making of a clip on another thread: done once its samples are all there, or failed (out of
// memory) with no samples.
class ClipMaking {
public:
    bool done() const { return done_.load(std::memory_order_acquire); }
    bool failed() const { return done() && error_; }
    // Waits until it is done; rethrows here what made it fail.
    void wait() const;
    // By the thread that made the samples, once they are written, or with what stopped it.
    void finish(std::exception_ptr error = nullptr);

private:
    std::exception_ptr error_;  // written before done_
    std::atomic<bool> done_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable finished_;
};

// Mono samples in [-1, 1]. A clip may be handed out while another thread still makes its
// samples (music made while the first scene starts): until ready() nobody reads them.
struct AudioClip {
    std::string name;
    std::vector<float> samples;
    int sampleRate = 44100;
    std::shared_ptr<const ClipMaking> making;  // null: made before it was handed out
    double length() const { return sampleRate ? double(samples.size()) / sampleRate : 0; }
    bool ready() const { return !making || (making->done() && !making->failed()); }
    void waitReady() const {
        if (making)
            making->wait();
    }
};
using ClipPtr = std::shared_ptr<const AudioClip>;

// Receives what a sound output plays: interleaved 16-bit stereo frames at 44.1 kHz.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void write(const int16_t* samples, size_t frames) = 0;
};

// The sound output of a backend. Voices are ids the output hands out; -1 means none. The output
// keeps a voice's clip alive for as long as the voice plays.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual int start(ClipPtr clip, float volume, bool loop) = 0;
    virtual void stop(int voice) = 0;
    virtual void pause(int voice) = 0;
    virtual void resume(int voice) = 0;
    virtual void setVolume(int voice, float volume) = 0;
    virtual bool isPlaying(int voice) const = 0;
    // Everything holds still while an ad covers the screen.
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    // Real seconds passed, once a frame on the main loop.
    virtual void advance(double seconds) = 0;
    // From now on everything played is also handed to `sink`, on the main loop (in advance);
    // null stops that, after handing over what was played until then. The sink must outlive
    // its use.
    virtual void setSink(AudioSink* sink) = 0;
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
