// The engine's mixer: the master limiter, and voices summed sample-exactly on the frame clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "engine/mixer.h"

namespace engine {
namespace {

// Checks the limiter alone and then whole mixers, by comparing the samples that come out with
// those that went in. A sample that enters the limiter at frame i leaves it at i + kDelay, so the
// comparisons are shifted by that much and a fresh mixer first gives kDelay frames of silence. On
// the device clock a test pulls frames with render; on the frame clock it calls advance with a
// time step, and the frames go to the sink if one is set. Exact values can be expected because
// sound under the ceiling passes the limiter unchanged.
constexpr int kDelay = Limiter::kLookahead - 1;

TEST(Limiter, HoldsEveryPeakUnderTheCeilingSmoothlyAndLetsQuietSoundThrough) {
    struct Case {
        const char* name;
        std::function<float(int)> signal;  // sample i of 1 s
        bool quiet;                        // never above the ceiling: must pass unchanged
    };
    // The inner lambda outlives the call that makes it, so it copies hz and amplitude; references
    // would be left pointing at dead parameters.
    const auto sine = [](double hz, double amplitude) {
        return [=](int i) {
            return float(amplitude * std::sin(2 * std::numbers::pi * hz * i / 44100));
        };
    };
    const Case cases[] = {
        {"a quiet sine", sine(440, 0.5), true},
        {"a sine just under the ceiling", sine(97, Limiter::kCeiling), true},
        {"a sine at twice full scale", sine(440, 2), false},
        {"a deep bass at full scale", sine(40, 1), false},
        {"a spike of one sample in a quiet sine",
         [](int i) { return i == 20000 ? 4.0f : float(0.1 * std::sin(i * 0.05)); }, false},
        {"a step from silence to full scale", [](int i) { return i < 1000 ? 0.0f : 1.0f; }, false},
        {"a loud square below zero", [](int i) { return (i / 50) % 2 ? -3.0f : 0.2f; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Limiter limiter;
        std::vector<float> in(44100), out;
        for (int i = 0; i < 44100; ++i)
            in[size_t(i)] = c.signal(i);
        // The limiter works in place, so the input is kept apart for comparison. The block sizes
        // run 1, 4, 13, 40, 121, 364, 62 and so on, since 364 * 3 % 1031 + 1 is 62; they stay
        // between 1 and 1031.
        out = in;
        // In blocks of uneven sizes, as a device asks for them.
        for (size_t at = 0, block = 1; at < out.size(); at += block, block = block * 3 % 1031 + 1)
            limiter.process(out.data() + at, std::min(block, out.size() - at));
        float largestChange = 0;
        for (size_t i = kDelay; i < out.size(); ++i) {
            const float x = in[i - kDelay], y = out[i];
            ASSERT_LE(std::abs(y), Limiter::kCeiling) << "at " << i;
            if (c.quiet) {
                // Exact equality holds only if the gain is exactly 1 here, not merely close to it.
                ASSERT_EQ(y, x) << "at " << i;
            }
            // The gain at a sample is y / x, and near zero that quotient is mostly rounding error,
            // so small samples are left out. The order of the tests matters: at i == kDelay there
            // is no earlier input, and out[i - 1], still the silence of the delay, ends the
            // condition before in is read outside its range.
            if (std::abs(x) > 0.05f && std::abs(out[i - 1]) > 0 &&
                std::abs(in[i - kDelay - 1]) > 0.05f)
                largestChange =
                    std::max(largestChange, std::abs(y / x - out[i - 1] / in[i - kDelay - 1]));
        }
        // The gain moves by at most the whole range over the look-ahead, never in a jump.
        EXPECT_LE(largestChange, 1.0f / Limiter::kLookahead + 1e-4f);
    }
}

TEST(Limiter, RecoversAfterAPeakAndThenLetsSoundThroughUnchanged) {
    Limiter limiter;
    const size_t loud = 4410, end = 3 * 44100;
    std::vector<float> s(end);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = float((i < loud ? 3.0 : 0.3) * std::sin(double(i) * 0.06));
    const std::vector<float> in = s;
    limiter.process(s.data(), s.size());
    // Needs i >= kDelay and an input sample there that is not zero.
    const auto gainAt = [&](size_t i) { return s[i] / in[i - kDelay]; };
    // The first output frame that carries quiet sound: input 4410 leaves the limiter at 4410 +
    // kDelay. The checks below are 441 frames (10 ms), half a second and two seconds after it.
    const size_t after = loud + kDelay;
    EXPECT_LT(gainAt(after + 441), 0.8f) << "no sudden jump back up";
    EXPECT_GT(gainAt(after + 22050), 0.995f) << "back within half a second";
    for (size_t i = after + 2 * 44100; i < s.size(); ++i)
        ASSERT_EQ(s[i], in[i - kDelay]) << "at " << i;
    // The gain has to arrive at 1 exactly; one that only crept towards it would fail here and in
    // the loop above.
    EXPECT_EQ(limiter.gain(), 1.0f);
}

// A clip of the mixer's rate made of the given samples.
ClipPtr clip(std::vector<float> samples, int rate = Mixer::kRate) {
    auto c = std::make_shared<AudioClip>();
    c->name = "test";
    c->sampleRate = rate;
    c->samples = std::move(samples);
    return c;
}

// With equal samples, a frame's expected value is just the sum of v times volume over the voices
// sounding there.
ClipPtr constant(float v, size_t n) {
    return clip(std::vector<float>(n, v));
}

// Renders `frames` frames and gives the left channel, checking the right is the same.
std::vector<int16_t> render(Mixer& mixer, size_t frames) {
    std::vector<int16_t> out(2 * frames);
    mixer.render(out.data(), frames);
    std::vector<int16_t> left(frames);
    for (size_t i = 0; i < frames; ++i) {
        EXPECT_EQ(out[2 * i], out[2 * i + 1]) << "channels differ at " << i;
        left[i] = out[2 * i];
    }
    return left;
}

// The 16-bit value expected for a sample: 0.25 gives 8192. Keep v below full scale, as 1.0 would
// give 32768, one more than int16_t holds.
int16_t pcm(float v) {
    return int16_t(std::lround(v * 32768.0f));
}

TEST(Mixer, SumsVoicesWithTheirVolumesAndEndsAOneShotAtItsLastSample) {
    Mixer mixer(Mixer::Clock::Device);
    mixer.start(constant(0.25f, 1000), 1, false);
    // Half volume makes this voice add 0.25, as much as the first one: the sum is 0.5 for 400
    // frames, then 0.25 up to frame 1000, then nothing.
    mixer.start(constant(0.5f, 400), 0.5f, false);
    const auto out = render(mixer, 1500);
    for (int i = 0; i < kDelay; ++i)
        ASSERT_EQ(out[size_t(i)], 0) << "the limiter's delay comes first";
    // Full level on the very first frame: a one-shot is not ramped in as a loop is.
    EXPECT_EQ(out[kDelay], pcm(0.5f));
    EXPECT_EQ(out[kDelay + 399], pcm(0.5f));
    EXPECT_EQ(out[kDelay + 400], pcm(0.25f));
    EXPECT_EQ(out[kDelay + 999], pcm(0.25f));
    EXPECT_EQ(out[kDelay + 1000], 0);
    EXPECT_FLOAT_EQ(mixer.busPeak(), 0.5f);
}

TEST(Mixer, ALoopIsSampleExactAcrossItsSeam) {
    std::vector<float> ramp(1000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / 2000 - 0.25f;  // every sample different, the seam a big step
    Mixer mixer(Mixer::Clock::Device);
    const int voice = mixer.start(clip(ramp), 1, true);
    std::vector<int16_t> out;
    // The blocks add up to 4000 frames, four turns of the clip. They end at 300, 1324, 1331 and
    // 3331, so the seams at 1000, 2000 and 3000 fall inside a block, where the voice has to wrap
    // in the middle of mixing.
    for (size_t block : {300, 1024, 7, 2000, 669}) {
        const auto part = render(mixer, block);
        out.insert(out.end(), part.begin(), part.end());
    }
    // Ramped in from silence over 5 ms (the wave starts far from zero), then sample for sample.
    constexpr size_t kRampIn = Mixer::kRate / 200 + 1;
    EXPECT_LE(std::abs(int(out[kDelay])), std::abs(int(pcm(ramp[0]))) / 100)
        << "a loop starts from near silence, not on a click";
    for (size_t i = kDelay; i < kDelay + kRampIn; ++i)
        ASSERT_LE(std::abs(int(out[i])), std::abs(int(pcm(ramp[i - kDelay])))) << "at " << i;
    for (size_t i = kDelay + kRampIn; i < out.size(); ++i)
        ASSERT_EQ(out[i], pcm(ramp[(i - kDelay) % ramp.size()])) << "at " << i;
    EXPECT_TRUE(mixer.isPlaying(voice));
}

TEST(Mixer, PausingHoldsTheVoiceWhereItWasAndTimeGoesOnInSilence) {
    std::vector<float> ramp(3000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / 8000;
    struct Case {
        const char* name;
        std::function<void(Mixer&, int)> hold, release;
    };
    const Case cases[] = {
        {"the voice alone", [](Mixer& m, int v) { m.pause(v); },
         [](Mixer& m, int v) { m.resume(v); }},
        {"everything", [](Mixer& m, int) { m.pauseAll(); }, [](Mixer& m, int) { m.resumeAll(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mixer mixer(Mixer::Clock::Device);
        const int voice = mixer.start(clip(ramp), 1, false);
        // The voice has now been read up to sample 1000 + kDelay, but the last kDelay of those are
        // still inside the limiter. They are what comes out first during the pause.
        render(mixer, 1000 + kDelay);
        c.hold(mixer, voice);
        EXPECT_FALSE(mixer.isPlaying(voice));
        const auto held = render(mixer, 5000);
        c.release(mixer, voice);
        EXPECT_TRUE(mixer.isPlaying(voice));
        const auto after = render(mixer, 500);
        // What the limiter still held when the pause began comes out first, then silence.
        for (size_t i = 0; i < held.size(); ++i)
            ASSERT_EQ(held[i], i < kDelay ? pcm(ramp[1000 + i]) : 0) << "at " << i;
        // The voice goes on at sample 1000 + kDelay, which needs another kDelay frames to get
        // through the limiter. So frame i carries sample 1000 + i, with nothing skipped or
        // repeated.
        for (size_t i = kDelay; i < after.size(); ++i)
            ASSERT_EQ(after[i], pcm(ramp[1000 + i])) << "at " << i;
    }
}

TEST(Mixer, MutingAndStoppingFadeToExactSilenceWithoutAClick) {
    struct Case {
        const char* name;
        std::function<void(Mixer&, int)> act;
        bool playingAfter;
    };
    const Case cases[] = {
        {"muted", [](Mixer& m, int v) { m.setVolume(v, 0); }, true},
        {"stopped", [](Mixer& m, int v) { m.stop(v); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mixer mixer(Mixer::Clock::Device);
        const int voice = mixer.start(constant(0.8f, 44100), 1, true);
        render(mixer, 1000);
        c.act(mixer, voice);
        // A stopped voice counts as over at once, though its fade has yet to be rendered; a muted
        // one goes on playing in silence.
        EXPECT_EQ(mixer.isPlaying(voice), c.playingAfter);
        const auto out = render(mixer, 2000);
        int largestStep = 0;
        for (size_t i = 1; i < out.size(); ++i)
            largestStep = std::max(largestStep, std::abs(out[i] - out[i - 1]));
        // 0.8 is 26214 in 16 bits, which a cut would drop in one step. Spread evenly over the 220
        // frames of the fade it is about 119 a frame.
        EXPECT_LT(largestStep, 300) << "a fade, not a cut";
        const size_t fade = Mixer::kRate / 200;  // 5 ms
        for (size_t i = kDelay + fade; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0) << "at " << i;
    }
}

TEST(Mixer, TheFrameClockMixesExactlyTheSamplesOfTheTimePassed) {
    struct Sink : AudioSink {
        size_t frames = 0;
        void write(const int16_t*, size_t n) override { frames += n; }
    };
    // At 144 Hz a step is 306.25 audio frames and at 240 Hz 183.75, so the mixer has to carry the
    // fraction over. Rounding each step by itself would miss the exact total below.
    for (int hz : {30, 60, 144, 240}) {
        SCOPED_TRACE(hz);
        Mixer mixer(Mixer::Clock::Frames);
        Sink sink;
        mixer.setSink(&sink);
        for (int i = 0; i < 10 * hz; ++i)
            mixer.advance(1.0 / hz);
        // With no sink, the further second must add nothing to the count. It also lets go of the
        // sink, which as the later local is destroyed before the mixer.
        mixer.setSink(nullptr);
        mixer.advance(1);
        EXPECT_EQ(sink.frames, size_t(10 * Mixer::kRate));
    }
}

// A clip still being made on another thread: the frame clock waits for it, so a run sounds the
// same every time; a device does not wait, and plays it from its first sample once it is there.
TEST(Mixer, AClipStillBeingMadeIsWaitedForOnTheFrameClockAndStartsLaterOnADevice) {
    const std::vector<float> samples(3000, 0.25f);
    struct Made {
        std::shared_ptr<AudioClip> clip = std::make_shared<AudioClip>();
        std::shared_ptr<ClipMaking> making = std::make_shared<ClipMaking>();
        // A clip with making set counts as unfinished until finish() is called on it.
        Made() { clip->making = making; }
    };
    {
        struct Sink : AudioSink {
            std::vector<int16_t> left;
            void write(const int16_t* s, size_t n) override {
                for (size_t i = 0; i < n; ++i)
                    left.push_back(s[2 * i]);
            }
        };
        Made m;
        Mixer mixer(Mixer::Clock::Frames);
        Sink sink;
        mixer.setSink(&sink);
        const int voice = mixer.start(m.clip, 1, false);
        EXPECT_TRUE(mixer.isPlaying(voice)) << "playing from the start, as far as the game knows";
        std::thread maker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            // The samples must be in place before finish(), since the waiting mixer may read them
            // from then on.
            m.clip->samples = samples;
            m.making->finish();
        });
        mixer.advance(0.1);
        // Joined before the first ASSERT: a failed one returns from the test, and destroying a
        // thread that is still joinable ends the whole process.
        maker.join();
        ASSERT_EQ(sink.left.size(), size_t(4410));
        EXPECT_EQ(sink.left[kDelay], pcm(0.25f)) << "heard from its first sample";
        EXPECT_EQ(sink.left[kDelay + 2999], pcm(0.25f));
        EXPECT_EQ(sink.left[kDelay + 3000], 0);
        mixer.setSink(nullptr);
    }
    {
        Made m;
        Mixer mixer(Mixer::Clock::Device);
        const int voice = mixer.start(m.clip, 1, false);
        EXPECT_TRUE(mixer.isPlaying(voice));
        for (int16_t v : render(mixer, 500))
            ASSERT_EQ(v, 0);
        m.clip->samples = samples;
        m.making->finish();
        const auto out = render(mixer, 4000);
        EXPECT_EQ(out[kDelay], pcm(0.25f)) << "from its first sample, not from where it would be";
        EXPECT_EQ(out[kDelay + 2999], pcm(0.25f));
        EXPECT_EQ(out[kDelay + 3000], 0);
        EXPECT_FALSE(mixer.isPlaying(voice));
    }
}

// Unheard (no sink on the frame clock) nothing is mixed, yet every voice plays on and ends at
// the very frame it ends when heard, so the game sees the same sounds playing.
TEST(Mixer, UnheardVoicesPlayOnAndEndWhenHeardOnesDo) {
    struct Sink : AudioSink {
        void write(const int16_t*, size_t) override {}
    };
    std::vector<std::vector<bool>> playing(2);
    for (int heard = 0; heard < 2; ++heard) {
        Mixer mixer(Mixer::Clock::Frames);
        Sink sink;
        if (heard)
            mixer.setSink(&sink);
        const int once = mixer.start(constant(0.3f, 5000), 1, false);
        const int fading = mixer.start(constant(0.2f, 40000), 1, false);
        // At 22050 Hz its 3000 samples last 6000 mixer frames. With 735 frames to a step of 1/60 s
        // it ends in the ninth step, and the 5000 frames of the first voice in the seventh.
        const int slow = mixer.start(clip(std::vector<float>(3000, 0.1f), 22050), 0.5f, false);
        for (int f = 0; f < 60; ++f) {
            if (f == 10)
                mixer.stop(fading);
            // Changing a volume or stopping a voice midway must also leave the same ends, heard or
            // not.
            if (f == 3)
                mixer.setVolume(once, 0.2f);
            mixer.advance(1.0 / 60);
            for (int v : {once, fading, slow})
                playing[size_t(heard)].push_back(mixer.isPlaying(v));
        }
        // The peak is measured while mixing, so it stays 0 when nothing is mixed.
        EXPECT_EQ(mixer.busPeak() > 0, heard == 1);
        mixer.setSink(nullptr);
    }
    EXPECT_EQ(playing[0], playing[1]);
    EXPECT_TRUE(playing[0][0]) << "something was playing at first";
    EXPECT_FALSE(playing[0].back()) << "and everything ended";
}

TEST(Mixer, StartsBeyondTheVoiceLimitGiveNoVoice) {
    Mixer mixer(Mixer::Clock::Frames);
    const ClipPtr c = constant(0.01f, 44100);
    for (int i = 0; i < Mixer::kVoices; ++i)
        ASSERT_GE(mixer.start(c, 1, false), 0);
    EXPECT_EQ(mixer.start(c, 1, false), -1);
    // The clips last one second. No sink is set, so this also shows that voices ending unheard
    // give their places back.
    mixer.advance(2);  // every voice is over
    EXPECT_GE(mixer.start(c, 1, false), 0);
    EXPECT_EQ(mixer.start(nullptr, 1, false), -1);
}

}  // namespace
}  // namespace engine
