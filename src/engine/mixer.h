// The one software mixer both backends play through, so a window and a headless run make the
// same sound from the same calls: mono voices summed on a master bus at 44.1 kHz, a look-ahead
// peak limiter, then 16-bit stereo (both channels alike).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "engine/audio.h"

namespace engine {

// A peak limiter with look-ahead for the master bus. Below the ceiling a sample passes unchanged
// (only delayed); a peak above it is brought under it by a gain that falls smoothly over the
// look-ahead before the peak and recovers slowly after it, so a pile-up of sounds is turned down
// instead of clipped.
class Limiter {
public:
    static constexpr int kLookahead = 128;  // samples (2.9 ms): the delay, and the attack
    static const float kCeiling;            // -1.5 dBFS

    // Limits the next `n` samples in place; the output runs kLookahead - 1 samples behind.
    void process(float* samples, size_t n);
    // The gain on the last sample given, 1 when nothing is turned down.
    float gain() const { return gain_; }

private:
    float next(float in);

    std::array<float, kLookahead> delayed_{};
    // The gain each of the last kLookahead samples needs; their mean is the gain applied.
    std::array<float, kLookahead> envelope_ = filled(1);
    double envelopeSum_ = kLookahead;
    float held_ = 1;        // the envelope at the newest sample
    double shortfall_ = 0;  // 1 - held_, kept apart so the slow recovery never stalls in rounding
    // The smallest gain needed within the look-ahead: a queue of (sample, gain), gains rising.
    struct Need {
        uint64_t at;
        float gain;
    };
    std::array<Need, kLookahead> needs_{};
    size_t needsFirst_ = 0, needsCount_ = 0;
    uint64_t count_ = 0;
    float gain_ = 1;

    static std::array<float, kLookahead> filled(float v) {
        std::array<float, kLookahead> a;
        a.fill(v);
        return a;
    }
};

class Mixer : public AudioOutput {
public:
    static constexpr int kRate = 44100;
    static constexpr int kVoices = 32;  // starts beyond this many give no voice
    // Frames: advance() mixes the samples the frame clock has reached (headless, or a window
    // without a sound device): the same samples every run for the same calls. With no sink to
    // hear them the voices only play on, unmixed; a sink set later hears from then on. Device: a
    // sound device pulls them with render() from its own thread.
    enum class Clock { Frames, Device };

    explicit Mixer(Clock clock) : clock_(clock) {}
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // A clip at another rate than 44.1 kHz plays at its own pitch, by the nearest sample. A loop
    // is ramped in over a few milliseconds, so that it never starts on a click.
    int start(ClipPtr clip, float volume, bool loop) override;
    // Stopping fades the voice out over a few milliseconds so it does not click; it counts as
    // over at once.
    void stop(int voice) override;
    void pause(int voice) override;
    void resume(int voice) override;
    // A new volume is reached over a few milliseconds; 0 is exact silence.
    void setVolume(int voice, float volume) override;
    bool isPlaying(int voice) const override;
    // While everything is paused the mix is silence and time goes on.
    void pauseAll() override;
    void resumeAll() override;
    void advance(double seconds) override;
    void setSink(AudioSink* sink) override;

    // Mixes the next `frames` frames into `out` (left and right interleaved). Any thread.
    void render(int16_t* out, size_t frames);
    // The loudest master-bus sample mixed so far, before the limiter: below 1 when the clips'
    // gains leave the mix headroom.
    float busPeak() const;

private:
    struct Voice {
        ClipPtr clip;
        uint64_t played = 0;  // output frames played
        float gain = 0;       // where the volume is now, moving to `target`
        float target = 0;
        bool loop = false;
        bool paused = false;
        bool stopping = false;  // fading out; gone when silent
    };
    static bool over(const Voice& v);
    // Adds the voice's next frames to the bus; with no bus it only plays on.
    static void mix(Voice& v, float* bus, size_t frames);
    // Every voice's next frames, then the voices that are over go.
    void playVoices(float* bus, size_t frames);
    void renderLocked(int16_t* out, size_t frames);
    Voice* find(int voice);
    const Voice* find(int voice) const;

    const Clock clock_;
    mutable std::mutex mutex_;     // the device's thread renders while the main loop plays
    std::map<int, Voice> voices_;  // by id, which is by start: the sum is made in one order
    int nextVoice_ = 1;            // ids are never reused
    bool allPaused_ = false;
    Limiter limiter_;
    float busPeak_ = 0;
    std::vector<float> bus_;
    std::vector<int16_t> frameBlock_;  // Frames: this frame's samples, kept to spare an allocation
    double clockSeconds_ = 0;          // Frames: the time advance() has reached
    uint64_t rendered_ = 0;
    AudioSink* sink_ = nullptr;
    std::vector<int16_t> pending_;  // rendered for the sink, not yet handed over
};

}  // namespace engine
