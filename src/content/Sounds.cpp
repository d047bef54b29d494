// The recipe of every clip, a sum of a few voices of Synth.h, and the process-wide cache of the
// clips made. Effects are faded at both ends; music tracks wrap their note tails around, so the
// last sample flows into the first.
#include "content/Sounds.h"

#include <cassert>
#include <cstdint>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "content/Synth.h"

namespace content::sounds {
namespace {

// --- Effects ---
// Each effect's peak leaves the mix headroom. In a run a landing comes with a footstep over the
// music (about 0.2 at its volume): 0.35 + 0.2 + 0.2 stays under the master limiter's ceiling even
// where every peak lines up. Only a jump on the same frame can reach it, rarely, and the limiter
// turns that down. Panels, menu sounds and fanfares play over quieter music or none.

Samples footstep(int variant) {
    struct Step {
        uint64_t seed;
        double dirtHz;   // the body of the step
        double thumpHz;  // the heel
        float grass;     // the rustle on top
    };
    static constexpr Step kSteps[] = {
        {11, 900, 105, 0.14f}, {23, 1250, 92, 0.18f}, {37, 700, 122, 0.1f}};
    const Step& v = kSteps[variant];
    Mix m(0.08, false);
    addNoise(m, {.gain = 0.7f,
                 .env = {.attack = 0.002, .hold = 0.05, .release = 0.03, .decay = 0.022},
                 .hz = v.dirtHz,
                 .q = 0.8,
                 .seed = v.seed});
    addNoise(m, {.start = 0.003,
                 .gain = v.grass,
                 .env = {.attack = 0.002, .hold = 0.03, .release = 0.02, .decay = 0.012},
                 .mode = Filter::Band,
                 .hz = 3800,
                 .q = 1.2,
                 .seed = v.seed + 1});
    addTone(m, {.hz = v.thumpHz,
                .hzEnd = v.thumpHz * 0.6,
                .wave = Wave::Sine,
                .gain = 0.5f,
                .env = {.attack = 0.002, .hold = 0.045, .release = 0.03, .decay = 0.025}});
    return effect(std::move(m), 0.2f);
}

Samples jump(double fromHz, double toHz, Wave wave) {
    Mix m(0.15, false);
    addTone(m, {.hz = fromHz,
                .hzEnd = toHz,
                .wave = wave,
                .gain = 0.5f,
                .env = {.attack = 0.003, .hold = 0.11, .release = 0.04, .decay = 0.12},
                .lowpass = 5000});
    // An octave above, quieter, for sparkle.
    addTone(m, {.hz = fromHz * 2,
                .hzEnd = toHz * 2,
                .wave = Wave::Triangle,
                .gain = 0.15f,
                .env = {.attack = 0.003, .hold = 0.09, .release = 0.04, .decay = 0.07}});
    return effect(std::move(m), 0.35f);
}

Samples land() {
    Mix m(0.12, false);
    addTone(m, {.hz = 150,
                .hzEnd = 50,
                .wave = Wave::Sine,
                .gain = 0.8f,
                .env = {.attack = 0.002, .hold = 0.08, .release = 0.04, .decay = 0.045}});
    addNoise(m, {.gain = 0.5f,
                 .env = {.attack = 0.002, .hold = 0.06, .release = 0.04, .decay = 0.03},
                 .hz = 700,
                 .hzEnd = 250,
                 .seed = 51});
    return effect(std::move(m), 0.35f);
}

Samples hit() {
    Mix m(0.35, false);
    // A coarse, sample-held noise that darkens as it dies: the crunch.
    addNoise(m, {.gain = 0.9f,
                 .env = {.attack = 0.001, .hold = 0.25, .release = 0.1, .decay = 0.08},
                 .hz = 5000,
                 .hzEnd = 300,
                 .q = 0.9,
                 .seed = 61,
                 .grain = 3});
    addTone(m, {.hz = 180,
                .hzEnd = 45,
                .wave = Wave::Square,
                .gain = 0.45f,
                .env = {.attack = 0.001, .hold = 0.22, .release = 0.1, .decay = 0.1},
                .lowpass = 1800});
    addTone(m, {.hz = 110,
                .hzEnd = 38,
                .wave = Wave::Sine,
                .gain = 0.7f,
                .env = {.attack = 0.002, .hold = 0.2, .release = 0.1, .decay = 0.09}});
    return effect(std::move(m), 0.55f);
}

Samples swoosh() {
    Mix m(0.4, false);
    // Loudest a third of the way in, as the panel passes by.
    addNoise(m, {.gain = 1.0f,
                 .env = {.attack = 0.13, .hold = 0.2, .release = 0.2},
                 .mode = Filter::Band,
                 .hz = 350,
                 .hzEnd = 3500,
                 .q = 1.6,
                 .seed = 71});
    addNoise(m, {.start = 0.05,
                 .gain = 0.4f,
                 .env = {.attack = 0.12, .hold = 0.15, .release = 0.18},
                 .mode = Filter::Band,
                 .hz = 700,
                 .hzEnd = 6000,
                 .q = 2.5,
                 .seed = 72});
    return effect(std::move(m), 0.45f);
}

Samples click(double fromHz, double toHz, double seconds) {
    Mix m(seconds, false);
    addTone(m,
            {.hz = fromHz,
             .hzEnd = toHz,
             .wave = Wave::Triangle,
             .gain = 0.7f,
             .env = {.attack = 0.001, .hold = seconds - 0.015, .release = 0.015, .decay = 0.015}});
    addNoise(m, {.gain = 0.25f,
                 .env = {.attack = 0.001, .hold = 0.006, .release = 0.006},
                 .mode = Filter::Band,
                 .hz = fromHz * 3,
                 .q = 1.5,
                 .seed = 81});
    return effect(std::move(m), 0.4f);
}

// A bell-like note: a sine with a quieter, quicker fourth harmonic.
void addBell(Mix& m, double start, double hz, double seconds, float gain) {
    const Envelope env{
        .attack = 0.002, .hold = seconds - 0.04, .release = 0.04, .decay = seconds / 3};
    addTone(m, {.start = start, .hz = hz, .wave = Wave::Sine, .gain = gain, .env = env});
    Envelope bright = env;
    bright.decay = seconds / 8;
    addTone(
        m, {.start = start, .hz = hz * 4, .wave = Wave::Sine, .gain = gain * 0.25f, .env = bright});
    addTone(
        m,
        {.start = start, .hz = hz * 2, .wave = Wave::Triangle, .gain = gain * 0.2f, .env = bright});
}

Samples ready() {
    Mix m(0.3, false);
    addBell(m, 0, hzOf(84), 0.12, 0.5f);      // C6
    addBell(m, 0.08, hzOf(91), 0.22, 0.55f);  // G6
    return effect(std::move(m), 0.45f);
}

Samples beep(double midi, double seconds) {
    Mix m(seconds, false);
    const Envelope env{.attack = 0.003, .hold = seconds - 0.03, .release = 0.03};
    addTone(m, {.hz = hzOf(midi), .wave = Wave::Square, .gain = 0.5f, .env = env, .lowpass = 4000});
    addTone(m, {.hz = hzOf(midi - 12), .wave = Wave::Triangle, .gain = 0.3f, .env = env});
    return effect(std::move(m), 0.45f);
}

Samples portal() {
    Mix m(1.0, false);
    // The whoosh: band-passed noise swept up and back down.
    addNoise(m, {.gain = 0.8f,
                 .env = {.attack = 0.25, .hold = 0.55, .release = 0.45},
                 .mode = Filter::Band,
                 .hz = 250,
                 .hzEnd = 2800,
                 .q = 2.0,
                 .seed = 91});
    addNoise(m, {.start = 0.45,
                 .gain = 0.5f,
                 .env = {.attack = 0.15, .hold = 0.2, .release = 0.35},
                 .mode = Filter::Band,
                 .hz = 2800,
                 .hzEnd = 600,
                 .q = 2.0,
                 .seed = 92});
    // The shimmer: a rising chord of soft, wobbling tones.
    const double chord[] = {64, 71, 76, 83};  // E4 B4 E5 B5
    for (size_t i = 0; i < std::size(chord); ++i)
        addTone(m, {.start = 0.03 * double(i),
                    .hz = hzOf(chord[i]),
                    .hzEnd = hzOf(chord[i] + 12),
                    .wave = Wave::Triangle,
                    .gain = 0.12f,
                    .env = {.attack = 0.2, .hold = 0.6, .release = 0.3},
                    .vibrato = 0.6});
    return effect(std::move(m), 0.45f);
}

// A fanfare note on a pulse wave, held for `seconds`; the long ones get a vibrato.
struct Call {
    double start, seconds, midi;
};

void addCalls(Mix& m, const std::vector<Call>& calls, float gain) {
    for (const Call& c : calls)
        addTone(m, {.start = c.start,
                    .hz = hzOf(c.midi),
                    .wave = Wave::Pulse25,
                    .gain = gain,
                    .env = {.attack = 0.004, .hold = c.seconds, .release = 0.05},
                    .vibrato = c.seconds > 0.2 ? 0.15 : 0,
                    .lowpass = 6000});
}

Samples unlock() {
    Mix m(0.8, false);
    addCalls(m, {{0, 0.08, 67}, {0.09, 0.08, 72}, {0.18, 0.08, 76}, {0.27, 0.45, 79}}, 0.3f);
    for (double midi : {60.0, 64.0})  // C4 E4 under the final G5
        addTone(m, {.start = 0.27,
                    .hz = hzOf(midi),
                    .wave = Wave::Triangle,
                    .gain = 0.25f,
                    .env = {.attack = 0.01, .hold = 0.4, .release = 0.1}});
    addBell(m, 0.27, hzOf(91), 0.45, 0.2f);
    return effect(std::move(m), 0.5f);
}

Samples record() {
    Mix m(1.2, false);
    addCalls(m,
             {{0, 0.07, 72},
              {0.08, 0.07, 76},
              {0.16, 0.07, 79},
              {0.24, 0.15, 84},
              {0.42, 0.07, 79},
              {0.5, 0.55, 84}},
             0.3f);
    for (double midi : {64.0, 67.0, 48.0})  // E4 G4 C3 under the final C6
        addTone(m, {.start = 0.5,
                    .hz = hzOf(midi),
                    .wave = Wave::Triangle,
                    .gain = 0.22f,
                    .env = {.attack = 0.01, .hold = 0.5, .release = 0.15}});
    for (int i = 0; i < 3; ++i)  // sparkles after the landing note
        addBell(m, 0.55 + 0.12 * i, hzOf(96 + 3 * i), 0.25, 0.12f);
    return effect(std::move(m), 0.5f);
}

// Passing the best distance on the course: a quick rising call, shorter than the record's
// fanfare, so that it lifts the run without stopping it.
Samples best() {
    Mix m(0.6, false);
    addCalls(m, {{0, 0.06, 76}, {0.07, 0.06, 79}, {0.14, 0.28, 88}}, 0.26f);  // E5 G5 E6
    addBell(m, 0.14, hzOf(100), 0.3, 0.14f);
    return effect(std::move(m), 0.45f);
}

// A challenge done in a run: two bell chords a fourth apart, like the menu's "ready" but warmer.
Samples challenge() {
    Mix m(0.7, false);
    for (double midi : {72.0, 76.0})  // C5 E5
        addBell(m, 0, hzOf(midi), 0.18, 0.3f);
    for (double midi : {77.0, 81.0, 84.0})  // F5 A5 C6
        addBell(m, 0.12, hzOf(midi), 0.5, 0.26f);
    return effect(std::move(m), 0.45f);
}

// --- Music ---

struct Bar {
    int bass;      // root, low
    int triad[3];  // chord tones, middle octave
};

void addKick(Mix& m, double start, double hz, float gain) {
    addTone(m, {.start = start,
                .hz = hz,
                .hzEnd = 42,
                .wave = Wave::Sine,
                .gain = gain,
                .env = {.attack = 0.002, .hold = 0.09, .release = 0.05, .decay = 0.07}});
}

void addSnare(Mix& m, double start, float gain, uint64_t seed) {
    addNoise(m, {.start = start,
                 .gain = gain,
                 .env = {.attack = 0.001, .hold = 0.08, .release = 0.06, .decay = 0.05},
                 .mode = Filter::Band,
                 .hz = 2200,
                 .q = 0.8,
                 .seed = seed});
    addTone(m, {.start = start,
                .hz = 200,
                .hzEnd = 160,
                .wave = Wave::Triangle,
                .gain = gain * 0.6f,
                .env = {.attack = 0.001, .hold = 0.05, .release = 0.04, .decay = 0.03}});
}

void addHat(Mix& m, double start, double seconds, float gain, uint64_t seed) {
    addNoise(m, {.start = start,
                 .gain = gain,
                 .env = {.attack = 0.001, .hold = seconds, .release = 0.02, .decay = seconds / 2},
                 .mode = Filter::High,
                 .hz = 7000,
                 .seed = seed});
}
// An upbeat chiptune loop at 140 bpm in A minor: 12 bars, octave-jumping bass, a pulse lead
// with an echo, an arpeggio from bar 5 and a kick-snare-hat beat with a fill into the loop.
Samples musicRun() {
    const Grid grid{kRate * 60 / 140 / 4};  // 4725 samples
    static constexpr Bar kBars[] = {
        {45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}},  // Am F C G
        {45, {57, 60, 64}}, {41, {57, 60, 65}}, {48, {55, 60, 64}}, {43, {55, 59, 62}},  // Am F C G
        {41, {57, 60, 65}}, {43, {55, 59, 62}}, {40, {55, 59, 64}}, {40, {56, 59, 64}},  // F G Em E
    };
    constexpr int kStepsPerBar = 16;
    const long n = long(std::size(kBars)) * kStepsPerBar * grid.sixteenth;
    Mix mix(n, true);

    const auto melody = notes(
        "E5:2 A4 C5 E5:2 D5 C5   A4:2 C5 F5:2 E5 C5 A4   G4 C5 E5 G5:2 E5 C5 E5   D5:3 B4 G4:2 r:2 "
        "E5 E5 A5:2 G5 E5 C5:2   F5:2 E5 C5 A4:2 C5:2    E5 G5 C6:2 B5 G5 E5:2    D5:2 G5:2 B4:2 "
        "D5:2 "
        "A5:3 G5 F5:2 C5:2       B5:3 A5 G5:2 D5:2       G5:2 E5:2 B4:2 E5:2      G#5:2 E5 B4 "
        "G#4:2 B4:2");
    for (const Note& note : melody)  // melody steps are eighths
        addTone(
            mix,
            {.start = grid.at(2 * note.step),
             .hz = hzOf(note.midi),
             .wave = Wave::Pulse25,
             .gain = 0.2f,
             .env = {.attack = 0.005, .hold = grid.length(2 * note.steps) * 0.85, .release = 0.05},
             .vibrato = note.steps > 1 ? 0.15 : 0,
             .lowpass = 5000});
    addEchoOfItself(mix.s, 3 * grid.sixteenth, 0.3f);

    static constexpr int kBassJumps[] = {0, 12, 0, 12, 0, 12, 7, 12};
    static constexpr int kArp[] = {0, 1, 2, 3, 2, 1, 0, 1};  // 3: the root an octave up
    uint64_t seed = 100;
    for (size_t b = 0; b < std::size(kBars); ++b) {
        const Bar& bar = kBars[b];
        const int first = int(b) * kStepsPerBar;
        // Each bass note rings into the next: where the lead rests (the end of bar 4) nothing
        // else sounds, and a gap there would be a hole of silence once a loop.
        for (int e = 0; e < 8; ++e)
            addTone(mix, {.start = grid.at(first + 2 * e),
                          .hz = hzOf(bar.bass + kBassJumps[e]),
                          .wave = Wave::Square,
                          .gain = 0.28f,
                          .env = {.attack = 0.003, .hold = grid.length(1.5), .release = 0.06},
                          .lowpass = 900});
        for (int s = 0; b >= 4 && s < kStepsPerBar; ++s) {
            const int i = kArp[s % 8];
            addTone(mix, {.start = grid.at(first + s),
                          .hz = hzOf(i == 3 ? bar.triad[0] + 12 : bar.triad[i]),
                          .wave = Wave::Pulse12,
                          .gain = 0.06f,
                          .env = {.attack = 0.002, .hold = grid.length(0.6), .release = 0.02},
                          .lowpass = 3500});
        }
        const bool fill = b + 1 == std::size(kBars);
        for (int s : {0, 8, 10})
            addKick(mix, grid.at(first + s), 150, 0.55f);
        for (int s : {4, 12})
            addSnare(mix, grid.at(first + s), 0.3f, ++seed);
        for (int s = 0; fill && s < 3; ++s)
            addSnare(mix, grid.at(first + 13 + s), 0.15f + 0.05f * float(s), ++seed);
        for (int s = 0; s < kStepsPerBar; s += 2) {
            const bool offbeat = s % 4 == 2;
            addHat(mix, grid.at(first + s), offbeat ? 0.05 : 0.02, offbeat ? 0.09f : 0.06f, ++seed);
        }
    }
    scaleToRms(mix.s, 0.075f);
    return std::move(mix.s);
}

// A calm loop at 100 bpm in C major: 8 bars of a soft triangle melody with an echo, a music-box
// arpeggio, a held pad, a gentle bass and a light beat.
Samples musicMenu() {
    const Grid grid{kRate * 60 / 100 / 4};  // 6615 samples
    static constexpr Bar kBars[] = {
        {48, {55, 60, 64}}, {43, {55, 59, 62}}, {45, {57, 60, 64}}, {41, {57, 60, 65}},  // C G Am F
        {48, {55, 60, 64}}, {43, {55, 59, 62}}, {41, {57, 60, 65}}, {43, {55, 59, 62}},  // C G F G
    };
    constexpr int kStepsPerBar = 16;
    const long n = long(std::size(kBars)) * kStepsPerBar * grid.sixteenth;
    Mix mix(n, true);

    const auto melody = notes(
        "E5:3 D5 C5:2 G4:2   B4:2 D5:2 G5:4   A5:3 G5 E5:2 C5:2   F5:2 E5:2 C5:4 "
        "E5:3 G5 C6:2 B5:2   D6:2 B5:2 G5:4   A5:3 G5 F5:2 C5:2   D5:4 B4:2 D5:2");
    for (const Note& note : melody)  // melody steps are eighths
        addTone(mix,
                {.start = grid.at(2 * note.step),
                 .hz = hzOf(note.midi),
                 .wave = Wave::Triangle,
                 .gain = 0.3f,
                 .env = {.attack = 0.03, .hold = grid.length(2 * note.steps) * 0.9, .release = 0.2},
                 .vibrato = note.steps > 2 ? 0.12 : 0});
    addEchoOfItself(mix.s, 3 * 2 * grid.sixteenth, 0.25f);

    static constexpr int kArp[] = {0, 1, 2, 3, 2, 1, 0, 2};  // 3: the root an octave up
    uint64_t seed = 200;
    for (size_t b = 0; b < std::size(kBars); ++b) {
        const Bar& bar = kBars[b];
        const int first = int(b) * kStepsPerBar;
        for (int e = 0; e < 8; ++e) {
            const int i = kArp[e];
            addTone(mix, {.start = grid.at(first + 2 * e),
                          .hz = hzOf((i == 3 ? bar.triad[0] + 12 : bar.triad[i]) + 12),
                          .wave = Wave::Sine,
                          .gain = 0.07f,
                          .env = {.attack = 0.003, .hold = 0.3, .release = 0.1, .decay = 0.15}});
        }
        for (int note : bar.triad)
            addTone(
                mix,
                {.start = grid.at(first),
                 .hz = hzOf(note - 12),
                 .wave = Wave::Triangle,
                 .gain = 0.05f,
                 .env = {.attack = 0.25, .hold = grid.length(kStepsPerBar) - 0.1, .release = 0.4},
                 .vibrato = 0.05});
        for (int s : {0, 8})
            addTone(mix, {.start = grid.at(first + s),
                          .hz = hzOf(bar.bass),
                          .wave = Wave::Square,
                          .gain = 0.2f,
                          .env = {.attack = 0.01, .hold = grid.length(6), .release = 0.15},
                          .lowpass = 500});
        for (int s : {0, 8})
            addKick(mix, grid.at(first + s), 110, 0.3f);
        for (int s : {4, 12})
            addSnare(mix, grid.at(first + s), 0.07f, ++seed);
        for (int s : {2, 6, 10, 14})
            addHat(mix, grid.at(first + s), 0.04, 0.04f, ++seed);
    }
    scaleToRms(mix.s, 0.065f);
    return std::move(mix.s);
}

using Maker = Samples (*)();

const std::map<std::string_view, Maker>& recipes() {
    static const std::map<std::string_view, Maker> kRecipes = {
        {"footstep_0", [] { return footstep(0); }},
        {"footstep_1", [] { return footstep(1); }},
        {"footstep_2", [] { return footstep(2); }},
        {"jump_0", [] { return jump(330, 760, Wave::Pulse25); }},
        {"jump_1", [] { return jump(390, 880, Wave::Square); }},
        {"land", land},
        {"hit", hit},
        {"swoosh", swoosh},
        {"tap", [] { return click(1600, 1100, 0.05); }},
        {"cancel", [] { return click(760, 430, 0.07); }},
        {"ready", ready},
        {"countdown", [] { return beep(81, 0.12); }},  // A5
        {"go", [] { return beep(93, 0.3); }},          // A6
        {"portal", portal},
        {"unlock", unlock},
        {"record", record},
        {"best", best},
        {"challenge", challenge},
        {"music_run", musicRun},
        {"music_menu", musicMenu},
    };
    return kRecipes;
}

}  // namespace

engine::AudioClip make(const std::string& name) {
    engine::AudioClip clip;
    clip.name = name;
    clip.sampleRate = kRate;
    const auto found = recipes().find(name);
    assert(found != recipes().end() && "no sound of that name");
    if (found != recipes().end())
        clip.samples = found->second();
    return clip;
}

namespace {

// The process-wide cache the contract promises (clips are immutable once made), and the thread
// that makes the clips asked for ahead. The thread is joined before the cache goes.
struct Cache {
    std::mutex mutex;
    std::map<std::string, engine::ClipPtr> made;
    std::thread maker;

    ~Cache() {
        if (maker.joinable())
            maker.join();
    }
};

Cache& cache() {
    // The recipes are made first, so they outlive the cache whose thread may still use them
    // while the process ends.
    recipes();
    static Cache c;
    return c;
}

}  // namespace

engine::ClipPtr get(const std::string& name) {
    Cache& c = cache();
    const std::lock_guard lock(c.mutex);
    if (const auto found = c.made.find(name); found != c.made.end())
        return found->second;
    if (!recipes().contains(name)) {
        assert(!"no sound of that name");
        return nullptr;
    }
    auto clip = std::make_shared<const engine::AudioClip>(make(name));
    c.made.emplace(name, clip);
    return clip;
}

void makeAhead(const std::vector<std::string>& names) {
    Cache& c = cache();
    if (c.maker.joinable())
        c.maker.join();
    std::vector<std::pair<std::shared_ptr<engine::AudioClip>, std::shared_ptr<engine::ClipMaking>>>
        todo;
    {
        const std::lock_guard lock(c.mutex);
        for (const std::string& name : names) {
            if (c.made.contains(name) || !recipes().contains(name))
                continue;
            auto making = std::make_shared<engine::ClipMaking>();
            auto clip = std::make_shared<engine::AudioClip>();
            clip->name = name;
            clip->sampleRate = kRate;
            clip->making = making;
            c.made.emplace(name, clip);
            todo.emplace_back(clip, making);
        }
    }
    if (todo.empty())
        return;
    // Only the maker writes the samples, and only until it says they are done; until then
    // everyone else holding the clip leaves them alone.
    const auto makeAll = [](const auto& clips) {
        for (auto& [clip, making] : clips) {
            try {
                clip->samples = recipes().at(clip->name)();
                making->finish();
            } catch (...) {
                // Out of memory: said on the main loop, where the clip is waited for.
                clip->samples.clear();
                making->finish(std::current_exception());
            }
        }
    };
    try {
        c.maker = std::thread([todo, makeAll] { makeAll(todo); });
    } catch (const std::system_error&) {
        // No thread to be had (no memory for its stack): made here and now instead.
        makeAll(todo);
    }
}

}  // namespace content::sounds
