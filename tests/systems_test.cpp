// Cameras, timelines, animators, input phases and random numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/animation.h"
#include "engine/cameras.h"
#include "engine/random.h"
#include "engine/timeline.h"
#include "engine_fixture.h"

using engine::GameObject;
using engine::PlatformEvent;
using engine::Scene;
using engine::TouchPhase;
using engine::VirtualCamera;
using testsupport::EngineTest;

namespace {

// Runs the engine headlessly, one frame at a time, and checks what its subsystems report after a
// known number of frames. A test builds its scene inside the callback given to load(), carries raw
// pointers out of it, then alternates changes to those objects with frames(n) and reads the
// results through eng. Most changes show in the results after the next frame, so the order of
// change, frame and check matters. ClockedAnimatorTest repeats one scenario over a table of cases,
// AdEar turns advert callbacks into comparable text, and RandomTest needs no engine at all.
class SystemsTest : public EngineTest {};

TEST_F(SystemsTest, MostRecentlyActivatedActiveCameraIsLive) {
    VirtualCamera *main = nullptr, *intro = nullptr;
    load([&](Scene& s) {
        main = &s.create("vcam1").AddComponent<VirtualCamera>();
        intro = &s.create("vcamIntro").AddComponent<VirtualCamera>();
        // The x of 5 marks this camera, so the last check can tell that the reported position is
        // taken from it.
        intro->gameObject().setPosition({5, 0, 0});
    });
    frames(1);
    EXPECT_EQ(eng.cameras().live(), intro) << "created, and so activated, last";
    // No frame runs between the off and the on, so main has to count as newly activated although
    // no frame saw it inactive.
    main->gameObject().SetActive(false);
    main->gameObject().SetActive(true);
    frames(1);
    EXPECT_EQ(eng.cameras().live(), main) << "intro stays active, yet the later one takes over";
    main->gameObject().SetActive(false);
    frames(1);
    EXPECT_EQ(eng.cameras().live(), intro);
    EXPECT_FLOAT_EQ(eng.cameras().position().x, 5);
}

TEST_F(SystemsTest, CameraFollowsWithOffsetAndNoiseShakesIt) {
    GameObject* runner = nullptr;
    engine::CameraNoise* noise = nullptr;
    load([&](Scene& s) {
        runner = &s.create("runner");
        GameObject& cam = s.create("vcam1");
        auto& v = cam.AddComponent<VirtualCamera>();
        v.follow = runner;
        v.followOffset = {4, 1, 0};
        noise = &cam.AddComponent<engine::CameraNoise>();
    });
    // The target moves after loading, so the camera has to follow it: 10 + 4 = 14 in x and 0 + 1 =
    // 1 in y.
    runner->setPosition({10, 0, 0});
    frames(1);
    EXPECT_FLOAT_EQ(eng.cameras().position().x, 14);
    EXPECT_FLOAT_EQ(eng.cameras().position().y, 1);
    // The gain is raised after the steady reading, which makes 14 the centre from which the shake
    // is measured.
    noise->amplitudeGain = 2;
    // The largest offset over 60 frames is kept because the noise may pass close to zero in a
    // single one. The lower bound shows that it moves at all, the upper that it stays within the
    // gain of 2.
    float maxOff = 0;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        maxOff = std::max(maxOff, std::fabs(eng.cameras().position().x - 14));
    }
    EXPECT_GT(maxOff, 0.05f);
    EXPECT_LE(maxOff, 2.0f);
}

TEST_F(SystemsTest, TimelineSwitchesObjectsAndPlaysWhenItsObjectIsActivated) {
    GameObject *director = nullptr, *three = nullptr, *go = nullptr;
    load([&](Scene& s) {
        three = &s.create("3");
        go = &s.create("countdownGO");
        director = &s.create("introTimeline");
        auto& t = director->AddComponent<engine::Timeline>();
        t.playOnEnable = true;
        t.duration = 1.0;
        t.tracks.push_back({three, 0, 0.5});
        // This track states what happens to its object once the timeline is over; the one before
        // it leaves that to the default.
        t.tracks.push_back({go, 0.9, 1.0, engine::Timeline::ActivationTrack::After::Inactive});
        // Switched off while still loading, so that playOnEnable does not start the timeline
        // before the test does.
        director->SetActive(false);
    });
    EXPECT_TRUE(three->activeSelf()) << "not played yet";
    // Activation applies the state of time 0 at once, without a frame: three is inside its 0 to
    // 0.5 span, while go waits for 0.9 and is switched off.
    director->SetActive(true);
    EXPECT_TRUE(three->activeSelf());
    EXPECT_FALSE(go->activeSelf());
    // At 1/60 s a frame, 31 frames are about 0.517 s, just past the end of the first track at 0.5.
    frames(31);
    EXPECT_FALSE(three->activeSelf());
    // 55 frames so far are about 0.917 s, inside the short span from 0.9 to 1.0.
    frames(24);
    EXPECT_TRUE(go->activeSelf());
    // 65 frames are about 1.083 s, past the duration of 1.0, so the timeline has stopped and
    // After::Inactive has left go off.
    frames(10);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_FALSE(director->GetComponent<engine::Timeline>()->playing());
}

// Builds a new controller on each call. Two of them share parameter names but no object, which is
// what the swap test needs.
std::shared_ptr<engine::AnimatorController> runnerController(const std::string& name) {
    using C = engine::AnimatorController;
    auto c = std::make_shared<C>();
    c->name = name;
    c->parameters = {{"salto", C::ParamKind::Trigger, 0},
                     {"quieto", C::ParamKind::Bool, 0},
                     {"runMultiplier", C::ParamKind::Float, 1}};
    // The order matters: transitions name states by their place here, so run is 0, jump is 1 and
    // idle is 2.
    c->states = {{"run", {}, "runMultiplier", nullptr},
                 {"jump", {}, "", nullptr},
                 {"idle", {}, "", nullptr}};
    // The first two numbers are the states left and entered. A -1 as the state left matches
    // whichever is current, which is how quieto reaches idle from jump below.
    c->transitions = {{0, 1, {{"salto", C::Test::Trigger, 0}}, -1},
                      {-1, 2, {{"quieto", C::Test::IfTrue, 0}}, -1},
                      {2, 0, {{"quieto", C::Test::IfFalse, 0}}, -1}};
    return c;
}

TEST_F(SystemsTest, AnimatorTriggersAreUsedUpAndControllerSwapKeepsParameters) {
    engine::Animator* anim = nullptr;
    load([&](Scene& s) {
        anim = &s.create("runner").AddComponent<engine::Animator>();
        anim->setController(runnerController("default"));
    });
    EXPECT_EQ(anim->currentState(), "run");
    // Setting a trigger changes no state by itself; it stays readable until a frame evaluates the
    // transitions.
    anim->SetTrigger("salto");
    EXPECT_TRUE(anim->GetTrigger("salto"));
    frames(1);
    EXPECT_EQ(anim->currentState(), "jump");
    EXPECT_FALSE(anim->GetTrigger("salto")) << "the transition used the trigger";
    anim->SetBool("quieto", true);
    anim->SetFloat("runMultiplier", 1.3f);
    anim->SetBool("noSuchParameter", true);  // ignored
    frames(1);
    EXPECT_EQ(anim->currentState(), "idle");
    // The new controller declares quieto as 0 and runMultiplier as 1, so reading back true and 1.3
    // shows that the values were carried over rather than reset.
    anim->setController(runnerController("korvak"));
    EXPECT_TRUE(anim->GetBool("quieto"));
    EXPECT_FLOAT_EQ(anim->GetFloat("runMultiplier"), 1.3f);
    EXPECT_EQ(anim->controller()->name, "korvak");
}

// Animators that only play a clip are shown only near the view; one that comes into view
// shows the frame it would have shown had it been animated all along: the frame of its own time
// since it was switched on, summed frame by frame at its speed.
struct ClockedCase {
    // Also used as the case's test name, so it must be unique and made of characters GoogleTest
    // accepts in names, without spaces.
    const char* what;
    int framesAway;    // off view before it comes back
    int switchOnAt;    // frame the animator is switched on
    float speed;       // set at the start
    float speedLater;  // set after half the frames away, 0 for none
    bool loop;
};

class ClockedAnimatorTest : public EngineTest, public ::testing::WithParamInterface<ClockedCase> {};

TEST_P(ClockedAnimatorTest, ComingIntoViewShowsTheFrameOfItsTime) {
    const ClockedCase& c = GetParam();
    using C = engine::AnimatorController;
    auto controller = std::make_shared<C>();
    controller->name = "loop";
    C::State loop{"loop", {}, "", nullptr};
    // Each of the five frames gets a texture of its own, so the texture on the renderer tells
    // which frame is shown.
    for (int k = 0; k < 5; ++k) {
        engine::Sprite f;
        f.texture = eng.textures().add("frame" + std::to_string(k), engine::Bitmap(8, 8));
        loop.clip.frames.push_back(f);
    }
    loop.clip.fps = 7;  // no whole number of frames in a second: every sum counts
    loop.clip.loop = c.loop;
    controller->states = {loop};
    // Another animator on screen all along, switched on with the first: one clock for both.
    engine::Animator *away = nullptr, *seen = nullptr;
    load([&](Scene& s) {
        s.create("vcam").AddComponent<VirtualCamera>();
        for (engine::Animator** a : {&away, &seen}) {
            GameObject& o = s.create("walker");
            o.AddComponent<engine::SpriteRenderer>();
            *a = &o.AddComponent<engine::Animator>();
            (*a)->setController(controller);
            // Kept off until the loop reaches switchOnAt, since an animator's time counts from its
            // activation.
            o.SetActive(false);
        }
        away->gameObject().setPosition({500, 0, 0});
    });
    // The premise of every case: this animator has to be one of those that run on the clock while
    // out of view.
    EXPECT_TRUE(away->clocked());
    away->setSpeed(c.speed);
    // Added up in float, a frame at a time. A single product of frames and delta could round
    // differently and fall on the other side of a frame boundary.
    float expected = 0;
    for (int f = 0; f < c.switchOnAt + c.framesAway; ++f) {
        if (f == c.switchOnAt) {
            away->gameObject().SetActive(true);
            seen->gameObject().SetActive(true);
        }
        // Changed before the frame runs, so that frame already counts at the new speed. With 900
        // frames away from frame 5 this happens at f = 455.
        if (f == c.switchOnAt + c.framesAway / 2 && c.speedLater > 0)
            away->setSpeed(c.speedLater);
        frames(1);
        if (f >= c.switchOnAt)
            expected += eng.time().deltaTime * away->speed();
    }
    // One more frame is needed for the animator to be seen again, and its delta belongs to the
    // expected time too.
    away->gameObject().setPosition({0, 0, 0});
    frames(1);
    expected += eng.time().deltaTime * away->speed();
    // For 60 frames away the time is 61/60 s; times 7 fps that is 7.1, so frame 7, which loops to
    // 7 % 5 = 2. A clip that does not loop stays on its last frame, 4.
    size_t frame = static_cast<size_t>(std::floor(expected * loop.clip.fps));
    frame = c.loop ? frame % 5 : std::min<size_t>(frame, 4);
    auto* r = away->gameObject().GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(r->sprite.texture, loop.clip.frames[frame].texture);
    // seen keeps the speed it was created with, so the two can be compared only where away was
    // left at 1 throughout.
    if (c.speed == 1 && c.speedLater == 0) {
        EXPECT_EQ(seen->gameObject().GetComponent<engine::SpriteRenderer>()->sprite.texture,
                  r->sprite.texture);
    }
}

// The 4000-frame case sums about 67 s, where rounding gathers most; the others vary the start, the
// speed or the looping.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClockedAnimatorTest,
    ::testing::Values(ClockedCase{"AwayForASecond", 60, 0, 1, 0, true},
                      ClockedCase{"AwayForLong", 4000, 0, 1, 0, true},
                      ClockedCase{"SwitchedOnLater", 600, 37, 1, 0, true},
                      ClockedCase{"AtASpeedOfItsOwn", 900, 0, 1.7f, 0, true},
                      ClockedCase{"SpeedChangedWhileAway", 900, 5, 1, 0.45f, true},
                      ClockedCase{"ClipThatRunsOut", 300, 0, 1, 0, false}),
    [](const ::testing::TestParamInfo<ClockedCase>& info) { return info.param.what; });

TEST_F(SystemsTest, TouchPhasesAndHeldButtonFollowTheFinger) {
    load([](Scene&) {});
    eng.pushPointer(PlatformEvent::Type::PointerDown, 0, {500, 500});
    frames(1);
    ASSERT_EQ(eng.input().touchCount(), 1);
    EXPECT_EQ(eng.input().touch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(eng.input().mouseButtonHeld(0));
    frames(1);
    EXPECT_EQ(eng.input().touch(0).phase, TouchPhase::Stationary);
    // The lifted finger is still listed for one frame as Ended, though the button no longer counts
    // as held in that frame.
    eng.pushPointer(PlatformEvent::Type::PointerUp, 0, {500, 500});
    frames(1);
    EXPECT_EQ(eng.input().touch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(eng.input().mouseButtonHeld(0));
    frames(1);
    EXPECT_EQ(eng.input().touchCount(), 0);

    // Down and up inside one frame: seen down, then ended, never lost.
    eng.pushPointer(PlatformEvent::Type::PointerDown, 0, {1, 1});
    eng.pushPointer(PlatformEvent::Type::PointerUp, 0, {1, 1});
    frames(1);
    ASSERT_EQ(eng.input().touchCount(), 1);
    EXPECT_EQ(eng.input().touch(0).phase, TouchPhase::Began);
    frames(1);
    EXPECT_EQ(eng.input().touch(0).phase, TouchPhase::Ended);

    // Space is a finger too, and a key down for exactly one frame.
    eng.pushKey(engine::Key::Space, true);
    // No key-up is pushed, so in the second frame the finger of Space still holds the button while
    // keyDown has already gone back to false.
    frames(1);
    EXPECT_TRUE(eng.input().keyDown(engine::Key::Space));
    EXPECT_NE(eng.input().findTouch(engine::kSpaceFinger), nullptr);
    frames(1);
    EXPECT_FALSE(eng.input().keyDown(engine::Key::Space));
    EXPECT_TRUE(eng.input().mouseButtonHeld(0));
}

TEST(RandomTest, SameSeedSameDrawsAndRangesHold) {
    engine::Random a(7), b(7), c(8);
    bool differs = false;
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int x = a.range(1, 7);
        EXPECT_EQ(x, b.range(1, 7));
        // One difference in 2000 draws is enough; after it the short circuit stops drawing from c.
        differs = differs || x != c.range(1, 7);
        EXPECT_GE(x, 1);
        EXPECT_LT(x, 7);
        seen.insert(x);
        float f = a.value();
        // The result is dropped on purpose: b must make the same draws as a, or their next range()
        // calls would no longer match.
        b.value();
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_TRUE(differs);
    // The upper bound is excluded, so range(1, 7) has exactly the six values 1 to 6, and each must
    // turn up.
    EXPECT_EQ(seen.size(), 6u);
    // An empty or reversed range gives its lower bound.
    EXPECT_EQ(a.range(5, 5), 5);
    EXPECT_EQ(a.range(5, 2), 5);
}

}  // namespace

namespace {

// Keeps the callbacks in the order they came, as short text. Errors are noted without their
// message.
struct AdEar : engine::AdListener {
    std::vector<std::string> heard;
    void OnAdReady(const std::string& p) override { heard.push_back("ready " + p); }
    void OnAdError(const std::string&) override { heard.push_back("error"); }
    void OnAdStart(const std::string& p) override { heard.push_back("start " + p); }
    void OnAdFinish(const std::string& p, engine::ShowResult r) override {
        heard.push_back("finish " + p + (r == engine::ShowResult::Finished ? " ok" : " not"));
    }
};

TEST_F(SystemsTest, AVideoHoldsTheGameClockAndSoundUntilItEnds) {
    engine::AudioSource* music = nullptr;
    load([&](Scene& s) {
        music = &s.create("musica").AddComponent<engine::AudioSource>();
        auto clip = std::make_shared<engine::AudioClip>();
        clip->name = "loop";
        clip->samples.assign(44100, 0.1f);
        music->clip = clip;
        // Looping rules out that the clip simply ran out when the music is later found not
        // playing.
        music->loop = true;
    });
    AdEar ear;
    ads.initialize("1234567", false);
    ads.addListener(&ear);
    music->Play();
    frames(60);
    ASSERT_TRUE(ads.isReady());
    ads.show("vidaExtra");
    frames(1);
    // Read one frame after show(), when the card is already up, so the time can be compared
    // exactly 120 frames later.
    double frozenAt = eng.time().time;
    EXPECT_TRUE(eng.videoShowing());
    frames(120);
    EXPECT_DOUBLE_EQ(eng.time().time, frozenAt) << "the game's clock stands still under the card";
    EXPECT_FALSE(music->isPlaying()) << "the music holds while the card is up";
    // By now 361 frames, about 6 s, have passed since show(), and the clock and the music have to
    // be running again.
    frames(240);
    EXPECT_FALSE(eng.videoShowing());
    EXPECT_GT(eng.time().time, frozenAt);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(ear.heard.back(), "finish vidaExtra ok");
    // The listener is a local registered by address, so it is taken out before it goes out of
    // scope.
    ads.removeListener(&ear);
}

TEST_F(SystemsTest, EveryAudioCallIsRecorded) {
    engine::AudioSource* src = nullptr;
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "golpe";
    clip->samples.assign(4410, 0.2f);
    load([&](Scene& s) { src = &s.create("sonido").AddComponent<engine::AudioSource>(); });
    frames(1);
    src->PlayOneShot(clip, 0.5f);
    src->setMute(true);
    src->PlayOneShot(clip, 1);
    const auto& log = eng.audioLog();
    // Exactly three entries: loading the scene, adding the source and running a frame must record
    // nothing.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].action, "playOneShot");
    EXPECT_EQ(log[0].clip, "golpe");
    EXPECT_EQ(log[0].source, "sonido");
    EXPECT_FLOAT_EQ(log[0].volume, 0.5f);
    EXPECT_EQ(log[1].action, "mute");
    // The second one-shot is recorded although the source is muted, and under the same frame as
    // the first because no frame ran in between.
    EXPECT_EQ(log[2].frame, log[0].frame);
}

}  // namespace
