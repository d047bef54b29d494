// The synthesis of Synth.h: envelopes, band-limited oscillators, the state-variable filter,
// tone and noise voices, the finishing of effects and music, and the note text reader.
#include "content/Synth.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/random.h"

namespace content::sounds {
namespace {

constexpr double kPi = 3.14159265358979323846;

double smooth(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

class EnvelopeCursor {
public:
    explicit EnvelopeCursor(const Envelope& e)
        : e_(e), fall_(e.decay > 0 ? std::exp(-1.0 / (e.decay * kRate)) : 1) {}
    long length() const { return frames(e_.hold + e_.release); }
    float next() {
        const double t = double(i_++) / kRate;
        double v = level_;
        level_ *= fall_;
        if (t < e_.attack)
            v *= smooth(t / e_.attack);
        if (t > e_.hold)
            v *= smooth(1 - (t - e_.hold) / e_.release);
        return float(v);
    }

private:
    Envelope e_;
    double fall_;
    double level_ = 1;
    long i_ = 0;
};

// Smooths the jump of a square edge at phase 0 (PolyBLEP), which keeps high notes from sounding
// harsh through aliasing.
double blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

double pulse(double phase, double dt, double duty) {
    double v = phase < duty ? 1 : -1;
    v += blep(phase, dt);
    const double fall = phase + 1 - duty;
    v -= blep(fall >= 1 ? fall - 1 : fall, dt);
    return v - (2 * duty - 1);  // no DC offset
}

// sin(2 pi phase) for a phase in [0, 1), within 0.1 %: a refined parabola, several times
// cheaper than std::sin, which matters for the long music tracks.
double sine(double phase) {
    const double u = 2 * phase - 1;
    double y = 4 * u * (1 - std::abs(u));
    y += 0.225 * (y * std::abs(y) - y);
    return -y;
}

double oscillator(Wave w, double phase, double dt) {
    switch (w) {
        case Wave::Sine:
            return sine(phase);
        case Wave::Triangle:
            return phase < 0.25 ? 4 * phase : phase < 0.75 ? 2 - 4 * phase : 4 * phase - 4;
        case Wave::Square:
            return pulse(phase, dt, 0.5);
        case Wave::Pulse25:
            return pulse(phase, dt, 0.25);
        case Wave::Pulse12:
            return pulse(phase, dt, 0.125);
    }
    return 0;
}

void scaleToPeak(Samples& s, float peak) {
    float top = 0;
    for (float v : s)
        top = std::max(top, std::abs(v));
    if (top > 0)
        for (float& v : s)
            v *= peak / top;
}

}  // namespace

double hzOf(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

void addTone(Mix& mix, const Tone& t) {
    EnvelopeCursor env(t.env);
    const long n = env.length();
    const long first = frames(t.start);
    const long glideFrames = t.hzEnd > 0 ? std::max(1L, frames(t.env.hold)) : 0;
    const double glide = t.hzEnd > 0 ? std::pow(t.hzEnd / t.hz, 1.0 / double(glideFrames)) : 1;
    const double vibratoDepth = std::pow(2.0, t.vibrato / 12) - 1;
    const long vibratoDelay = frames(0.1);
    const double lowA = t.lowpass > 0 ? 1 - std::exp(-2 * kPi * t.lowpass / kRate) : 1;
    double hz = t.hz, phase = 0, low = 0, wobble = 0;
    for (long i = 0; i < n; ++i) {
        double f = hz;
        if (t.vibrato > 0 && i > vibratoDelay) {
            f *= 1 + vibratoDepth * sine(wobble);
            wobble += 5.5 / kRate;
            if (wobble >= 1)
                wobble -= 1;
        }
        const double dt = f / kRate;
        low += lowA * (oscillator(t.wave, phase, dt) - low);
        phase += dt;
        if (phase >= 1)
            phase -= 1;
        if (i < glideFrames)
            hz *= glide;
        if (!mix.add(first + i, float(low) * t.gain * env.next()))
            return;
    }
}

void Filter::set(double hz, double q) {
    const double g = std::tan(kPi * std::min(hz, 0.45 * kRate) / kRate);
    k_ = 1 / q;
    a1_ = 1 / (1 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

double Filter::run(double v0, Mode mode) {
    const double v3 = v0 - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    switch (mode) {
        case Low:
            return v2;
        case Band:
            return v1;
        case High:
            return v0 - k_ * v1 - v2;
    }
    return 0;
}

void addNoise(Mix& mix, const Noise& nz) {
    EnvelopeCursor env(nz.env);
    engine::Random random(nz.seed);
    Filter filter;
    const long n = env.length();
    const long first = frames(nz.start);
    const long sweep = std::max(1L, frames(nz.env.hold));
    const double ratio = nz.hzEnd > 0 ? nz.hzEnd / nz.hz : 1;
    double value = 0;
    for (long i = 0; i < n; ++i) {
        if (i % 16 == 0)  // a cutoff change is inaudible at a finer step, and tan is costly
            filter.set(nz.hz * std::pow(ratio, double(std::min(i, sweep)) / double(sweep)), nz.q);
        if (i % nz.grain == 0)
            value = random.value() * 2 - 1;
        const double v = filter.run(value, nz.mode);
        if (!mix.add(first + i, float(v) * nz.gain * env.next()))
            return;
    }
}

void scaleToRms(Samples& s, float rms) {
    double sum = 0;
    for (float v : s)
        sum += double(v) * v;
    const double now = std::sqrt(sum / double(std::max<size_t>(1, s.size())));
    if (now > 0)
        for (float& v : s)
            v = float(v * rms / now);
}

// An effect: brought to its peak, then faded in and out so it starts and ends in silence.
Samples effect(Mix mix, float peak) {
    Samples& s = mix.s;
    scaleToPeak(s, peak);
    const long in = std::min(long(s.size()) / 2, frames(0.001));
    const long out = std::min(long(s.size()) / 2, frames(0.008));
    for (long i = 0; i < in; ++i)
        s[size_t(i)] *= float(smooth(double(i) / double(in)));
    for (long i = 0; i < out; ++i)
        s[s.size() - 1 - size_t(i)] *= float(smooth(double(i) / double(out)));
    return std::move(s);
}

void addEchoOfItself(Samples& s, long delay, float gain) {
    const long n = long(s.size());
    assert(delay > 0 && delay < n && "an echo within the loop");
    // The last `delay` samples as they were: the echo of sample i is the one `delay` before it,
    // round the loop; before i reaches `delay` that one lies ahead, still as it was.
    Samples kept(static_cast<size_t>(delay));
    for (long i = 0; i < n; ++i) {
        const float was = s[size_t(i)];
        float& slot = kept[size_t(i % delay)];
        const float echoed = i >= delay ? slot : s[size_t(i - delay + n)];
        slot = was;
        // 0 + was: a silent sample of -0 comes out +0, as the echo always made it.
        s[size_t(i)] = (0.0f + was) + gain * echoed;
    }
}

std::vector<Note> notes(std::string_view text) {
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    std::vector<Note> out;
    int step = 0;
    while (!text.empty()) {
        const size_t space = std::min(text.find(' '), text.size());
        std::string_view token = text.substr(0, space);
        text.remove_prefix(std::min(space + 1, text.size()));
        if (token.empty())
            continue;
        int steps = 1;
        if (const size_t colon = token.find(':'); colon != token.npos) {
            std::from_chars(token.data() + colon + 1, token.data() + token.size(), steps);
            token = token.substr(0, colon);
        }
        if (token != "r") {
            assert(token.size() >= 2 && token[0] >= 'A' && token[0] <= 'G');
            int semitone = kSemitone[token[0] - 'A'];
            size_t p = 1;
            if (token[p] == '#' || token[p] == 'b')
                semitone += token[p++] == '#' ? 1 : -1;
            assert(p < token.size() && token[p] >= '0' && token[p] <= '9');
            out.push_back({step, steps, 12 * (token[p] - '0' + 1) + semitone});
        }
        step += steps;
    }
    return out;
}

}  // namespace content::sounds
