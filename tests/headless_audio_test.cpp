// The headless sound output: nothing is heard, but each voice keeps time from advance().
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform.h"

namespace engine {
namespace {

// The clip's length is its sample count over its rate: at 1000 samples a second, 0.1 s gives 100
// samples and 0 s gives an empty clip. The rate has to be set before the samples, since their
// count is worked out from it.
ClipPtr clipOf(double seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tone";
    clip->sampleRate = 1000;
    clip->samples.assign(size_t(seconds * clip->sampleRate), 0.0f);
    return clip;
}

// Each case starts one voice and applies its steps in order, asking isPlaying after every one. A
// false answer can mean paused or over; a later Resume tells the two apart, as it brings back only
// a paused voice.
TEST(HeadlessAudio, VoicesPlayPauseLoopAndStopOnTheirOwnClock) {
    enum class Op { Advance, Pause, Resume, Stop, PauseAll, ResumeAll };
    struct Step {
        Op op;
        // The other operations leave it at 0, and it is not read for them.
        double seconds;  // for Advance
        bool playing;    // isPlaying after the step
    };
    struct Case {
        const char* name;
        double clipSeconds;
        bool loop;
        std::vector<Step> steps;
    };
    // Times are kept clear of the exact end of the clip: in the first case 0.5 + 0.49 = 0.99 s
    // still plays and 0.02 more makes 1.01 s, past the 1 s length. In the paused case the 10 s do
    // not count, so 0.5 + 0.4 = 0.9 s plays and 0.2 more ends it.
    const Case cases[] = {
        {"a clip played once ends after its length",
         1.0,
         false,
         {{Op::Advance, 0.5, true}, {Op::Advance, 0.49, true}, {Op::Advance, 0.02, false}}},
        {"a looped clip goes on", 1.0, true, {{Op::Advance, 5.5, true}, {Op::Advance, 100, true}}},
        {"a paused voice holds its place",
         1.0,
         false,
         {{Op::Advance, 0.5, true},
          {Op::Pause, 0, false},
          {Op::Advance, 10, false},
          {Op::Resume, 0, true},
          {Op::Advance, 0.4, true},
          {Op::Advance, 0.2, false}}},
        {"pausing everything holds every voice",
         1.0,
         false,
         {{Op::PauseAll, 0, false},
          {Op::Advance, 10, false},
          {Op::ResumeAll, 0, true},
          {Op::Advance, 0.9, true}}},
        {"resuming everything leaves a voice paused on its own",
         1.0,
         true,
         {{Op::Pause, 0, false},
          {Op::PauseAll, 0, false},
          {Op::ResumeAll, 0, false},
          {Op::Resume, 0, true}}},
        {"resuming one voice while everything is paused waits for the rest",
         1.0,
         true,
         {{Op::PauseAll, 0, false},
          {Op::Pause, 0, false},
          {Op::Resume, 0, false},
          {Op::ResumeAll, 0, true}}},
        {"a stopped voice stays stopped",
         1.0,
         true,
         {{Op::Stop, 0, false}, {Op::Resume, 0, false}, {Op::Advance, 0.1, false}}},
        {"a finished voice cannot be resumed",
         0.5,
         false,
         {{Op::Advance, 1, false}, {Op::Resume, 0, false}, {Op::ResumeAll, 0, false}}},
        {"an empty clip is over at once", 0, false, {{Op::Advance, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new platform for each case, so no voice or pause carries over from the case before.
        auto platform = makeHeadlessPlatform(16, 16);
        AudioOutput& audio = platform->audio();
        ClipPtr clip = clipOf(c.clipSeconds);
        int voice = audio.start(clip, 1, c.loop);
        // Every step needs a valid id, so a negative one ends the whole test, later cases
        // included.
        ASSERT_GE(voice, 0);
        // Checked before any advance: an empty clip must already be over.
        EXPECT_EQ(audio.isPlaying(voice), c.clipSeconds > 0);
        int index = 0;
        for (const Step& s : c.steps) {
            switch (s.op) {
                case Op::Advance:
                    audio.advance(s.seconds);
                    break;
                case Op::Pause:
                    audio.pause(voice);
                    break;
                case Op::Resume:
                    audio.resume(voice);
                    break;
                case Op::Stop:
                    audio.stop(voice);
                    break;
                case Op::PauseAll:
                    audio.pauseAll();
                    break;
                case Op::ResumeAll:
                    audio.resumeAll();
                    break;
            }
            EXPECT_EQ(audio.isPlaying(voice), s.playing) << "after step " << index;
            ++index;
        }
    }
}

TEST(HeadlessAudio, VoicesAreSeparateAndIdsAreNotReused) {
    auto platform = makeHeadlessPlatform(16, 16);
    AudioOutput& audio = platform->audio();
    ClipPtr shortClip = clipOf(0.1), longClip = clipOf(1);
    int first = audio.start(shortClip, 1, false);
    int second = audio.start(longClip, 0.5f, false);
    EXPECT_NE(first, second);
    // One call moves both voices: 0.2 s is past the 0.1 s clip but leaves 0.8 s of the other.
    audio.advance(0.2);
    EXPECT_FALSE(audio.isPlaying(first));
    EXPECT_TRUE(audio.isPlaying(second));

    // A call with the id of a voice that is over touches no later voice.
    int third = audio.start(longClip, 1, false);
    // The third voice starts once the first is over, when its id could be handed out again; the
    // stop and pause below would then silence the wrong voice.
    EXPECT_NE(third, first);
    audio.stop(first);
    audio.pause(first);
    EXPECT_TRUE(audio.isPlaying(third));
    EXPECT_FALSE(audio.isPlaying(-1));
}

}  // namespace
}  // namespace engine
