// The synthesized clips: all there and made once, of the right length, unclipped, click-free,
// repeatable, and for the music, seamless loops quieter than the effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/Sounds.h"

namespace content::sounds {
namespace {

struct Expected {
    const char* name;
    double minSeconds, maxSeconds;
    bool loop;
};

const Expected kClips[] = {
    {"footstep_0", 0.06, 0.11, false}, {"footstep_1", 0.06, 0.11, false},
    {"footstep_2", 0.06, 0.11, false}, {"jump_0", 0.12, 0.2, false},
    {"jump_1", 0.12, 0.2, false},      {"land", 0.09, 0.16, false},
    {"hit", 0.28, 0.45, false},        {"swoosh", 0.32, 0.5, false},
    {"tap", 0.03, 0.08, false},        {"cancel", 0.03, 0.1, false},
    {"ready", 0.24, 0.4, false},       {"countdown", 0.05, 0.25, false},
    {"go", 0.1, 0.45, false},          {"portal", 0.8, 1.3, false},
    {"unlock", 0.65, 1.0, false},      {"record", 1.0, 1.5, false},
    {"best", 0.4, 0.7, false},         {"challenge", 0.5, 0.8, false},
    {"music_run", 16, 24, true},       {"music_menu", 16, 24, true},
};

double rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

float peak(const std::vector<float>& s, size_t from, size_t to) {
    float top = 0;
    for (size_t i = from; i < to; ++i)
        top = std::max(top, std::abs(s[i]));
    return top;
}

size_t ms(const engine::AudioClip& clip, double milliseconds) {
    return size_t(milliseconds * clip.sampleRate / 1000);
}

TEST(Sounds, EveryClipIsThereOnceWithItsNameRateAndLength) {
    for (const Expected& e : kClips) {
        SCOPED_TRACE(e.name);
        const engine::ClipPtr clip = get(e.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(get(e.name), clip) << "a second call must give the same object";
        EXPECT_EQ(clip->name, e.name);
        EXPECT_EQ(clip->sampleRate, 44100);
        EXPECT_GE(clip->length(), e.minSeconds);
        EXPECT_LE(clip->length(), e.maxSeconds);
    }
}

TEST(Sounds, SamplesAreFiniteAndPeakBelowClipping) {
    for (const Expected& e : kClips) {
        SCOPED_TRACE(e.name);
        const auto& s = get(e.name)->samples;
        EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float v) { return std::isfinite(v); }));
        EXPECT_LT(peak(s, 0, s.size()), 0.9f);
    }
}

TEST(Sounds, EffectsFadeInAndOutAndLoopsJoinTheirStart) {
    for (const Expected& e : kClips) {
        SCOPED_TRACE(e.name);
        const engine::AudioClip& clip = *get(e.name);
        const auto& s = clip.samples;
        ASSERT_GT(s.size(), ms(clip, 20));
        if (!e.loop) {
            EXPECT_LT(std::abs(s.front()), 0.01f);
            EXPECT_LT(std::abs(s.back()), 0.01f);
            EXPECT_LT(peak(s, s.size() - ms(clip, 1), s.size()), 0.05f) << "cut off, not faded";
            continue;
        }
        // The waveform meets itself at the seam: the jump from the last sample to the first is
        // an ordinary step of the clip, not one of its rare big ones.
        std::vector<float> steps;
        for (size_t i = 1; i < s.size(); ++i)
            steps.push_back(std::abs(s[i] - s[i - 1]));
        std::sort(steps.begin(), steps.end());
        const float join = std::abs(s.back() - s.front());
        EXPECT_LT(join, 0.05f);
        EXPECT_LE(join, steps[steps.size() * 99 / 100]);
        // A loop that fades to silence at its ends would leave a gap every time round.
        EXPECT_GT(rms(s, 0, ms(clip, 10)), 0.01);
        EXPECT_GT(rms(s, s.size() - ms(clip, 10), s.size()), 0.01);
    }
}

// Anywhere in a loop, seam included, a stretch where every voice has ended is heard as a hiccup
// once a lap: nothing may stay under one step of 16-bit sound for 10 ms.
TEST(Sounds, MusicNeverFallsSilentRoundTheLoop) {
    for (const Expected& e : kClips) {
        if (!e.loop)
            continue;
        SCOPED_TRACE(e.name);
        const engine::AudioClip& clip = *get(e.name);
        const auto& s = clip.samples;
        size_t quiet = 0, longest = 0, at = 0;
        for (size_t i = 0; i < s.size() + ms(clip, 20); ++i) {
            quiet = std::abs(s[i % s.size()]) < 1.0f / 32768 ? quiet + 1 : 0;
            if (quiet > longest) {
                longest = quiet;
                at = i % s.size();
            }
        }
        EXPECT_LE(longest, ms(clip, 10)) << "silent up to " << double(at) / clip.sampleRate << " s";
    }
}

TEST(Sounds, EffectsAreAudibleAndTheMusicIsQuieterThanTheyAre) {
    std::vector<double> effects, music;
    for (const Expected& e : kClips) {
        const auto& s = get(e.name)->samples;
        (e.loop ? music : effects).push_back(rms(s, 0, s.size()));
        if (!e.loop) {
            EXPECT_GT(effects.back(), 0.04) << e.name << " is too quiet";
        }
    }
    std::sort(effects.begin(), effects.end());
    const double typical = effects[effects.size() / 2];
    for (double level : music) {
        EXPECT_GT(level, 0.02);
        EXPECT_LT(level, typical);
    }
}

TEST(Sounds, VariantsOfOneSoundDiffer) {
    const char* const groups[][3] = {{"footstep_0", "footstep_1", "footstep_2"},
                                     {"jump_0", "jump_1", nullptr}};
    for (const auto& group : groups)
        for (int a = 0; a < 3 && group[a]; ++a)
            for (int b = a + 1; b < 3 && group[b]; ++b)
                EXPECT_NE(get(group[a])->samples, get(group[b])->samples)
                    << group[a] << " and " << group[b];
}

TEST(Sounds, AFreshMakeGivesTheSameSamplesEveryTime) {
    for (const Expected& e : kClips) {
        SCOPED_TRACE(e.name);
        const engine::AudioClip first = make(e.name);
        EXPECT_EQ(first.samples, make(e.name).samples);
        EXPECT_EQ(first.samples, get(e.name)->samples);
    }
}

// The music a start makes on a thread of its own is handed out at once and, once made, is the
// very clip a plain make() gives.
TEST(Sounds, MusicMadeAheadIsHandedOutAtOnceAndIsTheSameSamples) {
    makeAhead({"music_menu", "music_run", "no_such_sound"});
    for (const char* name : {"music_menu", "music_run"}) {
        SCOPED_TRACE(name);
        const engine::ClipPtr clip = get(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip, get(name)) << "one clip object, made once";
        clip->waitReady();
        EXPECT_TRUE(clip->ready());
        EXPECT_EQ(clip->name, name);
        EXPECT_EQ(clip->samples, make(name).samples);
    }
}

TEST(SoundsDeathTest, AnUnknownNameIsAProgrammerError) {
    EXPECT_DEBUG_DEATH(get("no_such_sound"), "");
    EXPECT_DEBUG_DEATH(make("no_such_sound"), "");
}

}  // namespace
}  // namespace content::sounds
