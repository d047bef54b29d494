// The building blocks every clip is made of: oscillator tones with pitch glides and filtered
// noise bursts, each under a smooth envelope so nothing clicks, summed into a mix; the finishing
// of effects and music; and the note text and sixteenth-note grid music is written on.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace content::sounds {

inline constexpr int kRate = 44100;
using Samples = std::vector<float>;

inline long frames(double seconds) {
    return std::lround(seconds * kRate);
}

// The frequency of a MIDI note number (69: A4, 440 Hz).
double hzOf(double midi);

// A voice's loudness over its life: a ramp up, an optional exponential fall from the start, a
// hold, then a ramp down.
struct Envelope {
    double attack = 0.004;
    double hold = 0.1;  // seconds from the start to the beginning of the release
    double release = 0.02;
    double decay = 0;  // time constant of the fall; 0: none
};

// Where voices are summed. A loop wraps what runs past its end back to its start.
struct Mix {
    Samples s;
    bool loop = false;
    Mix(double seconds, bool loops) : s(size_t(frames(seconds))), loop(loops) {}
    Mix(long n, bool loops) : s(size_t(n)), loop(loops) {}
    // False once a non-looping mix is full.
    bool add(long i, float v) {
        const long n = long(s.size());
        if (loop)
            i %= n;
        else if (i >= n)
            return false;
        s[size_t(i)] += v;
        return true;
    }
};

enum class Wave { Sine, Triangle, Square, Pulse25, Pulse12 };

struct Tone {
    double start = 0;
    double hz = 440;
    double hzEnd = 0;  // glides exponentially to this over the hold; 0: steady
    Wave wave = Wave::Square;
    float gain = 0.5f;
    Envelope env;
    double vibrato = 0;  // depth in semitones, at 5.5 Hz, after the first tenth of a second
    double lowpass = 0;  // one-pole cutoff in Hz; 0: none
};

void addTone(Mix& mix, const Tone& t);

// Topology-preserving state-variable filter: stable while its cutoff sweeps.
class Filter {
public:
    enum Mode { Low, Band, High };
    void set(double hz, double q);
    double run(double v0, Mode mode);

private:
    double k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

struct Noise {
    double start = 0;
    float gain = 0.5f;
    Envelope env;
    Filter::Mode mode = Filter::Low;
    double hz = 1000;
    double hzEnd = 0;  // the cutoff glides exponentially to this over the hold; 0: steady
    double q = 0.707;
    uint64_t seed = 1;
    int grain = 1;  // a new random value every this many samples: above 1, a coarse crunch
};

void addNoise(Mix& mix, const Noise& nz);

// Music is set by its average loudness, below the effects', so they stand out over it.
void scaleToRms(Samples& s, float rms);

// An effect: brought to its peak, then faded in and out so it starts and ends in silence.
Samples effect(Mix mix, float peak);

// A single-tap echo of a looping track onto itself: sample i gets `gain` times the sample `delay`
// before it (round the loop) as it was before the echo. Only `delay` samples are kept aside, not
// a second copy of the track. 0 < delay < s.size().
void addEchoOfItself(Samples& s, long delay, float gain);

// A note of a melody: the step it starts on, how many steps it lasts, its MIDI note number.
struct Note {
    int step, steps, midi;
};

// "E5:2 A4 G#4 r:2": a note name, its octave and its length in steps (1 when left out); "r" rests.
std::vector<Note> notes(std::string_view text);

// Music is laid on a grid of sixteenth notes whose length is a whole number of samples, so a
// loop of whole bars ends exactly on a sample.
struct Grid {
    long sixteenth;
    double at(double step) const { return step * double(sixteenth) / kRate; }
    double length(double steps) const { return steps * double(sixteenth) / kRate; }
};

}  // namespace content::sounds
