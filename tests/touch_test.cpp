// Touches as the window backend gets them from SDL: the event mapping on its own, and real SDL
// finger and mouse events pushed into SDL's queue and read by the window backend, driving the
// runner of the run scene like a player's finger.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dev/DebugOverlay.h"
#include "engine/physics2d.h"
#include "engine/sdl/sdl_events.h"
#include "run_fixture.h"
#include "save/ProcessFlags.h"
#include "steady_window.h"

using engine::Key;
using engine::PlatformEvent;
using engine::SdlEventMapper;
using engine::Vec2;
using Type = PlatformEvent::Type;

namespace {

// The window has the 16:9 shape of the reference canvas. share() divides by the reference size, so
// a window of another shape, whose canvas would grow in one direction, would put the pushed
// touches beside the controls they aim at.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
// Stands for a real touch screen. It must differ from SDL_MOUSE_TOUCHID, since touches from that
// device are expected to be dropped.
constexpr SDL_TouchID kScreen = 7;

// ---- Building SDL's events ----

SDL_Event fingerEvent(Uint32 type, SDL_FingerID finger, float x, float y,
                      SDL_TouchID device = kScreen) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1;
    return e;
}

// Positions here are window pixels, while fingerEvent takes shares from 0 to 1. With `which` at 0
// the event counts as a real mouse; SDL_TOUCH_MOUSEID marks it as made up from a touch.
SDL_Event buttonEvent(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The mask of held buttons is not filled in, so a move reported during a drag has to come from the
// button down seen earlier in the sequence.
SDL_Event motionEvent(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Only the scancode names the key; keysym.sym is left alone, so a mapping that read the symbol
// would fail these tests. Modifiers are added by the caller where a case needs them.
SDL_Event keyEvent(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// "down 2 @320,90" style, to compare whole sequences at once.
std::string describe(const PlatformEvent& p) {
    switch (p.type) {
        case Type::PointerDown:
        case Type::PointerMove:
        case Type::PointerUp: {
            const char* what = p.type == Type::PointerDown ? "down"
                               : p.type == Type::PointerUp ? "up"
                                                           : "move";
            // Rounded rather than cut off: a share such as 0.1f times 640 is not exactly 64 in
            // floating point, and cutting could print 63 for a product just below it.
            return std::string(what) + " " + std::to_string(p.fingerId) + " @" +
                   std::to_string(int(std::lround(p.position.x))) + "," +
                   std::to_string(int(std::lround(p.position.y)));
        }
        case Type::KeyDown:
        case Type::KeyUp: {
            // Whatever is neither Escape nor Space prints as f3, so a further key in the mapping
            // needs its own name here to be told apart.
            const char* key = p.key == Key::Escape  ? "escape"
                              : p.key == Key::Space ? "space"
                                                    : "f3";
            return std::string(p.type == Type::KeyDown ? "keydown " : "keyup ") + key;
        }
        case Type::FocusLost:
            return "focuslost";
        default:
            // Event types without a text of their own still appear in the result, so an unexpected
            // one makes the comparison fail instead of vanishing.
            return "other";
    }
}

std::vector<std::string> mapAll(const std::vector<SDL_Event>& events) {
    // One mapper takes the whole sequence, because finger numbers and the held button carry over
    // from event to event. A new one for each call keeps cases from affecting each other.
    SdlEventMapper mapper;
    std::vector<PlatformEvent> out;
    for (const SDL_Event& e : events)
        mapper.translate(e, kWidth, kHeight, out);
    std::vector<std::string> text;
    for (const PlatformEvent& p : out)
        text.push_back(describe(p));
    return text;
}

// ---- The mapping on its own ----

TEST(SdlEventMapping, SequencesOfSdlEventsBecomeFingersAndKeys) {
    using V = std::vector<std::string>;
    // `want` is the complete output, so a surplus event fails as surely as a lacking one. A touch
    // at 0.5, 0.25 of the 640 by 360 window gives 320,90. Number 0 is the left button and touches
    // count from 2: SDL's fingers 11 and 12 become 2 and 3, and once 11 has lifted, finger 13 gets
    // the free 2.
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        V want;
    } cases[] = {
        {"a touch is finger 2 at its share of the window",
         {fingerEvent(SDL_FINGERDOWN, 11, 0.5f, 0.25f),
          fingerEvent(SDL_FINGERMOTION, 11, 0.75f, 0.5f),
          fingerEvent(SDL_FINGERUP, 11, 0.75f, 1.0f)},
         {"down 2 @320,90", "move 2 @480,180", "up 2 @480,360"}},
        {"a second finger is finger 3; a lifted finger's id goes to the next one down",
         {fingerEvent(SDL_FINGERDOWN, 11, 0.1f, 0.1f), fingerEvent(SDL_FINGERDOWN, 12, 0.9f, 0.1f),
          fingerEvent(SDL_FINGERUP, 11, 0.1f, 0.1f), fingerEvent(SDL_FINGERDOWN, 13, 0.5f, 0.5f),
          fingerEvent(SDL_FINGERUP, 12, 0.9f, 0.1f)},
         {"down 2 @64,36", "down 3 @576,36", "up 2 @64,36", "down 2 @320,180", "up 3 @576,36"}},
        {"the same finger id on two touch screens is two fingers",
         {fingerEvent(SDL_FINGERDOWN, 1, 0.1f, 0.1f, 7),
          fingerEvent(SDL_FINGERDOWN, 1, 0.2f, 0.1f, 8),
          fingerEvent(SDL_FINGERUP, 1, 0.2f, 0.1f, 8)},
         {"down 2 @64,36", "down 3 @128,36", "up 3 @128,36"}},
        {"a finger that moves or lifts without having gone down is nothing",
         {fingerEvent(SDL_FINGERMOTION, 5, 0.5f, 0.5f), fingerEvent(SDL_FINGERUP, 5, 0.5f, 0.5f)},
         {}},
        {"the mouse events SDL makes up from a touch are dropped",
         {fingerEvent(SDL_FINGERDOWN, 11, 0.5f, 0.5f),
          buttonEvent(SDL_MOUSEBUTTONDOWN, 320, 180, SDL_TOUCH_MOUSEID),
          motionEvent(330, 180, SDL_TOUCH_MOUSEID),
          buttonEvent(SDL_MOUSEBUTTONUP, 330, 180, SDL_TOUCH_MOUSEID),
          fingerEvent(SDL_FINGERUP, 11, 0.5f, 0.5f)},
         {"down 2 @320,180", "up 2 @320,180"}},
        {"the touches SDL makes up from the mouse are dropped",
         {buttonEvent(SDL_MOUSEBUTTONDOWN, 100, 50),
          fingerEvent(SDL_FINGERDOWN, 0, 100.0f / kWidth, 50.0f / kHeight, SDL_MOUSE_TOUCHID),
          fingerEvent(SDL_FINGERUP, 0, 100.0f / kWidth, 50.0f / kHeight, SDL_MOUSE_TOUCHID),
          buttonEvent(SDL_MOUSEBUTTONUP, 100, 50)},
         {"down 0 @100,50", "up 0 @100,50"}},
        {"the left button is finger 0; it moves only while held; other buttons are nothing",
         {motionEvent(10, 10), buttonEvent(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT),
          buttonEvent(SDL_MOUSEBUTTONDOWN, 20, 20), motionEvent(30, 20),
          buttonEvent(SDL_MOUSEBUTTONUP, 30, 20), motionEvent(40, 20)},
         {"down 0 @20,20", "move 0 @30,20", "up 0 @30,20"}},
        {"an up whose down went to another window is nothing",
         {buttonEvent(SDL_MOUSEBUTTONUP, 5, 5)},
         {}},
        {"after focus is lost the next press counts, though its up went elsewhere",
         {buttonEvent(SDL_MOUSEBUTTONDOWN, 20, 20), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
          buttonEvent(SDL_MOUSEBUTTONDOWN, 25, 25), fingerEvent(SDL_FINGERDOWN, 3, 0.5f, 0.5f)},
         {"down 0 @20,20", "focuslost", "down 0 @25,25", "down 2 @320,180"}},
        {"keys: Escape and Back, Space, F3; repeats and other keys are nothing",
         {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F3), keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F3, true),
          keyEvent(SDL_KEYUP, SDL_SCANCODE_F3), keyEvent(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK),
          keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), keyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE),
          keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A)},
         {"keydown f3", "keyup f3", "keydown escape", "keydown escape", "keydown space"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapAll(c.events), c.want) << c.what;
}

TEST(SdlEventMapping, F11AndAltEnterSwitchFullScreenAndNeverReachTheGame) {
    // Takes the event by value and returns the changed copy, so it can wrap keyEvent inside the
    // table.
    auto withMod = [](SDL_Event e, Uint16 mod) {
        e.key.keysym.mod = mod;
        return e;
    };
    struct Case {
        const char* what;
        SDL_Event event;
        bool toggles;
    } cases[] = {
        {"F11", keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F11), true},
        {"F11 with Shift", withMod(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F11), KMOD_LSHIFT), true},
        {"F11 held (a repeat)", keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F11, true), false},
        {"F11 let go", keyEvent(SDL_KEYUP, SDL_SCANCODE_F11), false},
        {"left Alt+Enter", withMod(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN), KMOD_LALT), true},
        {"right Alt+Enter", withMod(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN), KMOD_RALT), true},
        {"Alt+keypad Enter", withMod(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER), KMOD_LALT),
         true},
        {"Alt+Enter held", withMod(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, true), KMOD_LALT),
         false},
        {"Enter alone", keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN), false},
        {"Ctrl+Enter", withMod(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN), KMOD_LCTRL), false},
        {"Alt+Space", withMod(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE), KMOD_LALT), false},
        {"F3", keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F3), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::SdlEventMapper::togglesFullscreen(c.event), c.toggles) << c.what;
        // Silence is asked of the switching rows only: F3, for one, does not switch the screen but
        // must still arrive as a key.
        if (c.toggles) {
            EXPECT_TRUE(mapAll({c.event}).empty()) << c.what << " reached the game";
        }
    }
}

// ---- Through SDL's queue and the window backend ----

class TouchRunTest : public testsupport::RunTest {
protected:
    // The window gets the same size that touchWithMouse and the mouse cases use to turn shares
    // into pixels; the two must stay equal for a mouse event to land where its touch does.
    TouchRunTest()
        : RunTest(std::make_unique<testsupport::SteadyWindow>(kWidth, kHeight, "touch test")) {}

    void SetUp() override {
        RunTest::SetUp();
        // Drops what is already queued, such as events from opening the window or from an earlier
        // test, so that the first frames read nothing the test did not push.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        loadRun(onlyBlock(1), false);
        untilRunning();
        // A jump needs ground under the runner, so each test starts with it standing.
        settle();
    }
    // The flags are global and would otherwise carry over into the next test.
    void TearDown() override { save::flags = {}; }

    // A canvas point as a share of the window, as SDL reports touches.
    static Vec2 share(Vec2 canvasPoint) {
        // With the 1920 by 1080 reference, the canvas point 960,540 becomes 0.5,0.5.
        return {canvasPoint.x / engine::kReferenceWidth, canvasPoint.y / engine::kReferenceHeight};
    }
    // SDL copies the event into its queue, so the address of the parameter is enough. A result of
    // 0 means an event filter dropped it and a negative one an error; both fail here. Nothing
    // reaches the game until the next frame reads the queue, and a failed assertion leaves only
    // this helper, not the test.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void fingerDown(SDL_FingerID f, Vec2 canvasPoint) {
        Vec2 s = share(canvasPoint);
        push(fingerEvent(SDL_FINGERDOWN, f, s.x, s.y));
    }
    void fingerMove(SDL_FingerID f, Vec2 canvasPoint) {
        Vec2 s = share(canvasPoint);
        push(fingerEvent(SDL_FINGERMOTION, f, s.x, s.y));
    }
    void fingerUp(SDL_FingerID f, Vec2 canvasPoint) {
        Vec2 s = share(canvasPoint);
        push(fingerEvent(SDL_FINGERUP, f, s.x, s.y));
    }
    // What SDL sends for a finger by default: the touch and a mouse event made up from it.
    void touchWithMouse(Uint32 fingerType, Uint32 buttonType, Vec2 canvasPoint) {
        Vec2 s = share(canvasPoint);
        push(fingerEvent(fingerType, 1, s.x, s.y));
        // The mouse event follows its touch at the same spot, in whole pixels, and carries the id
        // by which the mapper can tell it is made up.
        push(buttonEvent(buttonType, int(s.x * kWidth), int(s.y * kHeight), SDL_TOUCH_MOUSEID));
    }
    Vec2 pauseButton() {
        // The centre is computed from the laid-out rectangle in canvas units, so the tests survive
        // a moved button. The control has to be active, because findControl passes over inactive
        // ones and the result is used without a check.
        engine::Rect r = eng.ui()
                             .findControl("botonDePausa")
                             ->gameObject()
                             .GetComponent<engine::RectTransform>()
                             ->rect();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    void settle() {
        // Ground contact alone is not enough, since the body may still be moving up or down; the
        // wait also asks for almost no vertical speed. It ends after 120 frames at the latest, and
        // then only the contact is asserted.
        for (int i = 0; i < 120 && !(pc().isOnGround() && std::fabs(velocityY()) < 0.01f); ++i)
            frames(1);
        ASSERT_TRUE(pc().isOnGround());
    }
    float velocityY() { return runner().GetComponent<engine::Body2D>()->velocity().y; }
    // Frames until the runner is back on the ground after a jump; the highest point above where
    // it stood.
    float peakUntilLanded(float ground) {
        // Starting from the ground makes the result zero at the least, even if the runner only
        // sinks.
        float peak = ground;
        // Both conditions are needed: the jump flag and the ground contact need not change in the
        // same frame. The limit of 180 frames keeps a runner that does not land from hanging the
        // test.
        for (int i = 0; i < 180 && (pc().hasJumped() || !pc().isOnGround()); ++i) {
            frames(1);
            peak = std::max(peak, runner().position().y);
        }
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does not
        // compile in a function returning float.
        EXPECT_FALSE(pc().hasJumped()) << "landed";
        return peak - ground;
    }
    // The height of a jump made by a finger held for `holdFrames`.
    float jumpHeld(int holdFrames) {
        settle();
        const float ground = runner().position().y;
        fingerDown(1, kOpen);
        // This frame reads the queued touch and must already start the jump.
        frames(1);
        EXPECT_TRUE(pc().hasJumped());
        float peak = ground;
        // Counts from 1 because the frame above belongs to the hold: with holdFrames at 2 this
        // loop runs once.
        for (int i = 1; i < holdFrames; ++i) {
            frames(1);
            peak = std::max(peak, runner().position().y);
        }
        // Only queued here; the first frame inside peakUntilLanded reads it.
        fingerUp(1, kOpen);
        // After a long hold the top may lie before the lift, after a short one it comes later, so
        // the higher of both parts counts. The call also waits for the landing.
        return std::max(peak - ground, peakUntilLanded(ground));
    }

    // A canvas point away from the pause button, where a touch means a jump.
    static constexpr Vec2 kOpen{1100, 700};
};

TEST_F(TouchRunTest, ATouchBeginningOnThePauseButtonDoesNotJumpOneElsewhereDoes) {
    const Vec2 button = pauseButton();
    fingerDown(1, button);
    frames(20);
    EXPECT_EQ(eng.input().touchCount(), 1);
    EXPECT_FALSE(pc().hasJumped()) << "held on the pause button";
    // Slid off the button and lifted there: neither a click nor a jump.
    fingerMove(1, kOpen);
    frames(5);
    fingerUp(1, kOpen);
    // Leaves time for a late jump or pause to show before the checks.
    frames(30);
    EXPECT_FALSE(pc().hasJumped());
    EXPECT_FALSE(sceneController::pausa);
    EXPECT_EQ(engine::log::count("Pausado"), 0);

    fingerDown(2, kOpen);
    frames(1);
    EXPECT_TRUE(pc().hasJumped()) << "the next touch that begins elsewhere jumps";
    fingerUp(2, kOpen);
    // Lets the window read the lift, so it does not stay behind in SDL's queue.
    frames(1);
}

TEST_F(TouchRunTest, AHeldFingerJumpsAgainOnEveryLanding) {
    fingerDown(1, kOpen);
    // A landing and the next take-off fall in the same frame: a take-off is seen as the body
    // rising again after it did not.
    int takeOffs = 0;
    float before = velocityY();
    for (int i = 0; i < 240; ++i) {
        frames(1);
        // Adds 1 only when the speed turns from zero or below to above zero: from -3 to 5 counts,
        // from 5 to 4.8 does not. Counting rising frames instead would count one jump many times.
        takeOffs += before <= 0 && velocityY() > 0;
        before = velocityY();
        // The finger is not moved or lifted, so it has to remain a single touch through all the
        // landings; otherwise the later jumps would prove nothing about holding.
        ASSERT_EQ(eng.input().touchCount(), 1);
    }
    // Three take-offs in 240 frames need only the held finger, as no second touch is pushed.
    EXPECT_GE(takeOffs, 3);
    fingerUp(1, kOpen);
    frames(1);
    EXPECT_EQ(eng.input().touchCount(), 1) << "the lifted finger is seen ending";
    // An ended touch stays in the input for the one frame that reports its end, and is gone in the
    // next.
    frames(1);
    EXPECT_EQ(eng.input().touchCount(), 0);
}

TEST_F(TouchRunTest, LiftingEarlyCutsTheJumpShortAndASecondFingerKeepsItUp) {
    const float held = jumpHeld(60);
    const float lifted = jumpHeld(2);
    // The long jump needs a real height first, or the comparison of the two would say little.
    EXPECT_GT(held, 1.0f);
    // Three quarters leaves a clear gap: if the held jump reached 2 m, the short one would have to
    // stay below 1.5 m.
    EXPECT_LT(lifted, held * 0.75f) << "held " << held << " m, lifted at once " << lifted << " m";

    // Finger 1 jumps; finger 2 goes down while it rises and stays after finger 1 lifts: the
    // screen is still touched, so the jump is the long one.
    settle();
    // Measured anew, because the runner has moved on since the earlier jumps.
    const float ground = runner().position().y;
    fingerDown(1, kOpen);
    // Finger 1 must have started the jump before finger 2 arrives, so that the second touch can
    // only prolong it.
    frames(2);
    fingerDown(2, {1400, 800});
    frames(1);
    EXPECT_EQ(eng.input().touchCount(), 2);
    fingerUp(1, kOpen);
    // From the next frame on, finger 2 alone is holding the jump.
    frames(1);
    float peak = ground;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        peak = std::max(peak, runner().position().y);
    }
    // The height is compared with the 60-frame hold measured above; had the lift of finger 1 cut
    // the jump, it would fall well short of it.
    EXPECT_NEAR(peak - ground, held, 0.1f) << "finger 2 holds the jump up";
    EXPECT_EQ(eng.input().touchCount(), 1);
    fingerUp(2, {1400, 800});
    // One frame reports the end of the touch, the second removes it.
    frames(2);
    EXPECT_EQ(eng.input().touchCount(), 0);
}

TEST_F(TouchRunTest, ASecondFingerDoesNotJumpWhileTheFirstRestsOnTheButton) {
    // Whether a touch may jump is decided by the first finger on the screen when it begins.
    const Vec2 button = pauseButton();
    fingerDown(1, button);
    // Finger 1 has to be on the screen in an earlier frame, so there is no doubt which touch came
    // first.
    frames(2);
    fingerDown(2, kOpen);
    frames(20);
    EXPECT_EQ(eng.input().touchCount(), 2);
    EXPECT_FALSE(pc().hasJumped());
    fingerUp(1, {1400, 800});  // off the button: no click
    fingerUp(2, kOpen);
    frames(2);
    EXPECT_FALSE(sceneController::pausa);
}

TEST_F(TouchRunTest, MouseEventsMadeUpFromATouchAreNotASecondFinger) {
    struct Case {
        const char* what;
        bool mouseFromTouch;  // else: a real mouse and the touches SDL makes from it
    } cases[] = {{"a touch with SDL's mouse events", true},
                 {"the mouse with SDL's touch events", false}};
    for (const Case& c : cases) {
        // The second case starts after a pause and a resume, so the runner is brought to rest
        // again.
        settle();
        const Vec2 button = pauseButton();
        const Vec2 s = share(button);
        const int px = int(s.x * kWidth), py = int(s.y * kHeight);
        // The log is not cleared between the two cases, so each compares with the count at its own
        // start.
        const int before = engine::log::count("Pausado");
        if (c.mouseFromTouch) {
            touchWithMouse(SDL_FINGERDOWN, SDL_MOUSEBUTTONDOWN, button);
        } else {
            push(buttonEvent(SDL_MOUSEBUTTONDOWN, px, py));
            // SDL's made-up touch follows the real mouse event here, the reverse of the other
            // case, where the touch comes first.
            push(fingerEvent(SDL_FINGERDOWN, 0, s.x, s.y, SDL_MOUSE_TOUCHID));
        }
        frames(1);
        // Both events of the pair are read in this frame, and one of them must have been dropped.
        EXPECT_EQ(eng.input().touchCount(), 1) << c.what;
        if (c.mouseFromTouch) {
            touchWithMouse(SDL_FINGERUP, SDL_MOUSEBUTTONUP, button);
        } else {
            push(fingerEvent(SDL_FINGERUP, 0, s.x, s.y, SDL_MOUSE_TOUCHID));
            push(buttonEvent(SDL_MOUSEBUTTONUP, px, py));
        }
        frames(1);
        EXPECT_TRUE(sceneController::pausa) << c.what;
        // A click logs once. If both halves of a pair got through, the button could be pressed by
        // two fingers and the count could differ from 1.
        EXPECT_EQ(engine::log::count("Pausado") - before, 1) << c.what << ": one click";
        EXPECT_FALSE(pc().hasJumped()) << c.what;
        // Back to running through the pause panel's resume control.
        tap("QuitarPausa");
        untilRunning();
    }
}

TEST_F(TouchRunTest, F3InTheWindowSwitchesTheDebugPanelAndItsRepeatsDoNot) {
    dev::DebugOverlay overlay(eng);
    push(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F3));
    frames(1);
    EXPECT_TRUE(overlay.shown());
    push(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F3, true));
    frames(1);
    EXPECT_TRUE(overlay.shown()) << "a repeat is no press";
    // The release and the new press are queued together and read in one frame; the press must
    // still count, although no frame saw the key up in between.
    push(keyEvent(SDL_KEYUP, SDL_SCANCODE_F3));
    push(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F3));
    frames(1);
    EXPECT_FALSE(overlay.shown());
}

}  // namespace
