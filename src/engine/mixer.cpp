#include "engine/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// How fast a voice's volume may move: full scale in 5 ms, quick but too slow to click.
constexpr float kRampStep = 1.0f / (0.005f * Mixer::kRate);
// The limiter's recovery after a peak: a time constant of 80 ms, slow enough not to be heard as
// the mix pumping.
const double kRelease = std::exp(-1.0 / (0.08 * Mixer::kRate));

// To the nearest step, halves away from zero: plain arithmetic, so the loop needs no library call.
int16_t toPcm(float v) {
    const float x = std::clamp(v * 32768.0f, -32768.0f, 32767.0f);
    return int16_t(x < 0 ? x - 0.5f : x + 0.5f);
}

}  // namespace

const float Limiter::kCeiling = float(std::pow(10.0, -1.5 / 20));

void Limiter::process(float* samples, size_t n) {
    // Most of the time nothing is near the ceiling: then the limiter only delays.
    const bool idle = held_ == 1 && envelopeSum_ == kLookahead;
    if (idle &&
        std::all_of(samples, samples + n, [](float v) { return std::abs(v) <= kCeiling; })) {
        for (size_t i = 0; i < n; ++i) {
            delayed_[count_ % kLookahead] = samples[i];
            ++count_;
            samples[i] = delayed_[count_ % kLookahead];
        }
        if (n > 0) {
            shortfall_ = 0;
            needsFirst_ = 0;
            needsCount_ = 1;
            needs_[0] = {count_ - 1, 1};
        }
        return;
    }
    for (size_t i = 0; i < n; ++i)
        samples[i] = next(samples[i]);
}

float Limiter::next(float in) {
    const float level = std::abs(in);
    const float need = level > kCeiling ? kCeiling / level : 1;
    if (needsCount_ > 0 && needs_[needsFirst_].at + kLookahead <= count_) {
        needsFirst_ = (needsFirst_ + 1) % kLookahead;
        --needsCount_;
    }
    // Every gain in the queue at or above the new one can no longer be the smallest.
    while (needsCount_ > 0 && needs_[(needsFirst_ + needsCount_ - 1) % kLookahead].gain >= need)
        --needsCount_;
    needs_[(needsFirst_ + needsCount_) % kLookahead] = {count_, need};
    ++needsCount_;
    // The envelope follows the smallest need at once and recovers from it slowly. Each output
    // sample's gain is the mean of the envelope over the look-ahead after it; every value in that
    // mean is at most the gain the sample itself needs, so no sample leaves above the ceiling.
    shortfall_ = std::max(1.0 - needs_[needsFirst_].gain, shortfall_ * kRelease);
    held_ = float(1 - shortfall_);
    const size_t slot = size_t(count_ % kLookahead);
    envelopeSum_ += double(held_) - double(envelope_[slot]);
    envelope_[slot] = held_;
    delayed_[slot] = in;
    ++count_;
    gain_ = float(envelopeSum_ / kLookahead);
    return delayed_[count_ % kLookahead] * gain_;
}

bool Mixer::over(const Voice& v) {
    if (!v.clip->ready())
        return false;  // it starts once its samples are made
    const size_t n = v.clip->samples.size();
    if (n == 0)
        return true;
    return !v.loop && v.played * uint64_t(v.clip->sampleRate) >= n * uint64_t(kRate);
}

Mixer::Voice* Mixer::find(int voice) {
    auto it = voices_.find(voice);
    return it == voices_.end() || it->second.stopping ? nullptr : &it->second;
}

const Mixer::Voice* Mixer::find(int voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() || it->second.stopping ? nullptr : &it->second;
}

int Mixer::start(ClipPtr clip, float volume, bool loop) {
    if (!clip)
        return -1;
    const std::lock_guard lock(mutex_);
    if (voices_.size() >= kVoices)
        return -1;
    const float gain = std::clamp(volume, 0.0f, 1.0f);
    const int id = nextVoice_++;
    // A loop (music) may begin anywhere in its wave: it is ramped in from silence so that it
    // does not click on. An effect starts at its own first sample, which its envelope shapes.
    voices_[id] = Voice{std::move(clip), 0, loop ? 0.0f : gain, gain, loop, false, false};
    return id;
}

void Mixer::stop(int voice) {
    const std::lock_guard lock(mutex_);
    if (Voice* v = find(voice)) {
        v->stopping = true;
        v->target = 0;
        if (v->paused)
            voices_.erase(voice);  // nothing is heard of it to fade
    }
}

void Mixer::pause(int voice) {
    const std::lock_guard lock(mutex_);
    if (Voice* v = find(voice))
        v->paused = true;
}

void Mixer::resume(int voice) {
    const std::lock_guard lock(mutex_);
    if (Voice* v = find(voice))
        v->paused = false;
}

void Mixer::setVolume(int voice, float volume) {
    const std::lock_guard lock(mutex_);
    if (Voice* v = find(voice))
        v->target = std::clamp(volume, 0.0f, 1.0f);
}

bool Mixer::isPlaying(int voice) const {
    const std::lock_guard lock(mutex_);
    const Voice* v = find(voice);
    return v && !allPaused_ && !v->paused && !over(*v);
}

void Mixer::pauseAll() {
    const std::lock_guard lock(mutex_);
    allPaused_ = true;
}

void Mixer::resumeAll() {
    const std::lock_guard lock(mutex_);
    allPaused_ = false;
}

void Mixer::mix(Voice& v, float* bus, size_t frames) {
    const std::vector<float>& s = v.clip->samples;
    const uint64_t n = s.size();
    const uint64_t rate = uint64_t(v.clip->sampleRate);
    size_t i = 0;
    // At a steady volume a clip at the mixer's rate is added in runs up to its end.
    while (i < frames && rate == kRate && v.gain == v.target && !v.stopping && !over(v)) {
        const uint64_t at = v.loop ? v.played % n : v.played;
        const size_t run = size_t(std::min<uint64_t>(frames - i, n - at));
        const float* from = s.data() + at;
        for (size_t k = 0; bus && k < run; ++k)
            bus[i + k] += from[k] * v.gain;
        i += run;
        v.played += run;
    }
    for (; i < frames; ++i) {
        if (over(v))
            return;
        if (v.gain != v.target) {
            v.gain = v.gain < v.target ? std::min(v.target, v.gain + kRampStep)
                                       : std::max(v.target, v.gain - kRampStep);
        } else if (v.stopping) {
            return;
        }
        uint64_t at = rate == kRate ? v.played : v.played * rate / kRate;
        if (v.loop)
            at %= n;
        if (bus)
            bus[i] += s[size_t(at)] * v.gain;
        ++v.played;
    }
}

void Mixer::playVoices(float* bus, size_t frames) {
    if (!allPaused_) {
        for (auto it = voices_.begin(); it != voices_.end();) {
            Voice& v = it->second;
            if (!v.clip->ready()) {
                // The device does not wait for a clip still being made: it starts later.
                it = v.stopping ? voices_.erase(it) : std::next(it);
                continue;
            }
            if (!v.paused)
                mix(v, bus, frames);
            const bool gone = over(v) || (v.stopping && v.gain == 0);
            it = gone ? voices_.erase(it) : std::next(it);
        }
    }
}

void Mixer::renderLocked(int16_t* out, size_t frames) {
    bus_.assign(frames, 0.0f);
    playVoices(bus_.data(), frames);
    float peak = busPeak_;
    for (float v : bus_)
        peak = std::max(peak, std::abs(v));
    busPeak_ = peak;
    limiter_.process(bus_.data(), frames);
    for (size_t i = 0; i < frames; ++i) {
        const int16_t pcm = toPcm(bus_[i]);
        out[2 * i] = pcm;
        out[2 * i + 1] = pcm;
    }
    rendered_ += frames;
    if (sink_)
        pending_.insert(pending_.end(), out, out + 2 * frames);
}

void Mixer::render(int16_t* out, size_t frames) {
    const std::lock_guard lock(mutex_);
    renderLocked(out, frames);
}

void Mixer::advance(double seconds) {
    std::vector<int16_t> handOver;
    AudioSink* sink = nullptr;
    {
        const std::lock_guard lock(mutex_);
        // A clip that could not be made (out of memory) says so here, on the main loop.
        for (auto& [id, v] : voices_)
            if (v.clip->making && v.clip->making->failed())
                v.clip->waitReady();
        if (clock_ == Clock::Frames) {
            clockSeconds_ += seconds;
            const auto due = uint64_t(std::llround(clockSeconds_ * kRate));
            if (due > rendered_) {
                // On the frame clock every clip is heard from the frame it was started in, as
                // every run must sound the same.
                for (auto& [id, v] : voices_)
                    v.clip->waitReady();
                const size_t frames = size_t(due - rendered_);
                if (sink_) {
                    frameBlock_.resize(frames * 2);
                    renderLocked(frameBlock_.data(), frames);
                } else {
                    // Nobody hears it: the voices play on (and end) without a sample mixed.
                    playVoices(nullptr, frames);
                    rendered_ += frames;
                }
            }
        }
        handOver.swap(pending_);
        sink = sink_;
    }
    // Written outside the lock, so a slow disk never holds up the sound device.
    if (sink && !handOver.empty())
        sink->write(handOver.data(), handOver.size() / 2);
}

void Mixer::setSink(AudioSink* sink) {
    std::vector<int16_t> handOver;
    AudioSink* old = nullptr;
    {
        const std::lock_guard lock(mutex_);
        handOver.swap(pending_);
        old = sink_;
        sink_ = sink;
    }
    if (old && !handOver.empty())
        old->write(handOver.data(), handOver.size() / 2);
}

float Mixer::busPeak() const {
    const std::lock_guard lock(mutex_);
    return busPeak_;
}

}  // namespace engine
