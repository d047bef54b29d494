// The keyboard and a game controller: the window backend's mapping of keys, controller buttons
// and the stick; the focus ring over the controls on show (which they are, their reading order,
// moving and pressing, how it shows and hides); the jump keys as one held finger; and in the run
// scene the keys and buttons as the finger, the back key, the pause and an unplugged controller.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ScriptPlayer.h"
#include "app/report.h"
#include "app/script.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/sdl/sdl_events.h"
#include "engine/ui.h"
#include "menu/menuController.h"
#include "run_fixture.h"
#include "save/SaveKeys.h"
#include "scenes/MenuScene.h"

using engine::Button;
using engine::Canvas;
using engine::GameObject;
using engine::Image;
using engine::Key;
using engine::PlatformEvent;
using engine::RectTransform;
using engine::Scene;
using engine::Selectable;
using engine::Toggle;
using engine::Vec2;
using Type = PlatformEvent::Type;

namespace {

// ---- The window backend's mapping ----

constexpr SDL_JoystickID kPad = 3, kOtherPad = 4;

SDL_Event padButton(Uint32 type, Uint8 button, SDL_JoystickID pad = kPad) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.which = pad;
    e.cbutton.button = button;
    // The state follows from the type, so an event made here never says "down" in one field and
    // "released" in the other.
    e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}
SDL_Event down(Uint8 button, SDL_JoystickID pad = kPad) {
    return padButton(SDL_CONTROLLERBUTTONDOWN, button, pad);
}
SDL_Event up(Uint8 button, SDL_JoystickID pad = kPad) {
    return padButton(SDL_CONTROLLERBUTTONUP, button, pad);
}
// SDL's axes run from -32768 to 32767, with left and up negative, so a Y of -20000 is the stick
// pushed up.
SDL_Event stick(Uint8 axis, Sint16 value, SDL_JoystickID pad = kPad) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}
SDL_Event removed(SDL_JoystickID pad = kPad) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = pad;
    return e;
}
SDL_Event key(Uint32 type, SDL_Scancode code, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    return e;
}

const char* keyName(Key k) {
    // The names stand in the order of Key, which indexes them. A new key needs its name at the
    // same place: the static_assert below notices a missing name but not two that are swapped.
    static const char* const names[] = {
        "escape", "space",  "f3",   "f5",   "up",    "down",  "left",    "right",   "tab",
        "w",      "return", "pada", "padb", "start", "padup", "paddown", "padleft", "padright"};
    static_assert(std::size(names) == size_t(Key::Count));
    return names[int(k)];
}

std::vector<std::string> mapAll(const std::vector<SDL_Event>& events) {
    // One mapper takes the whole list, so what is held carries over from event to event, and each
    // call starts with nothing held. The text has "+" for down and "-" for up.
    engine::SdlEventMapper mapper;
    std::vector<PlatformEvent> out;
    for (const SDL_Event& e : events)
        mapper.translate(e, 640, 360, out);
    std::vector<std::string> text;
    for (const PlatformEvent& p : out) {
        if (p.type == Type::KeyDown || p.type == Type::KeyUp)
            text.push_back(std::string(keyName(p.key)) + (p.type == Type::KeyDown ? "+" : "-"));
        else
            text.push_back(p.type == Type::ControllerRemoved ? "removed" : "other");
    }
    return text;
}

TEST(SdlControlsMapping, KeysButtonsAndTheStickBecomeKeys) {
    using V = std::vector<std::string>;
    constexpr Uint8 kA = SDL_CONTROLLER_BUTTON_A, kB = SDL_CONTROLLER_BUTTON_B;
    // These are stick axes; the X button in the table is spelled out in full. The marks for
    // pressing and letting go differ, so a stick resting near one does not flicker: 16000 does
    // nothing, 16384 (half of 32768) presses, 12000 keeps holding, and 10000, under a third (about
    // 10923), lets go.
    constexpr Uint8 kX = SDL_CONTROLLER_AXIS_LEFTX, kY = SDL_CONTROLLER_AXIS_LEFTY;
    // In the unplugged case the held keys come up before "removed", so no key is left down by a
    // controller that is gone. The late up(kA) then gives nothing, and B on the other controller
    // stays down.
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        V want;
    } cases[] = {
        {"the arrows, Tab, W, Enter and the keypad's Enter",
         {key(SDL_KEYDOWN, SDL_SCANCODE_UP), key(SDL_KEYUP, SDL_SCANCODE_UP),
          key(SDL_KEYDOWN, SDL_SCANCODE_DOWN), key(SDL_KEYDOWN, SDL_SCANCODE_LEFT),
          key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT), key(SDL_KEYDOWN, SDL_SCANCODE_TAB),
          key(SDL_KEYDOWN, SDL_SCANCODE_W), key(SDL_KEYDOWN, SDL_SCANCODE_RETURN),
          key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER)},
         {"up+", "up-", "down+", "left+", "right+", "tab+", "w+", "return+", "return+"}},
        {"Enter with Alt is full screen, never a key; Enter with Ctrl is Enter",
         {key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT),
          key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LCTRL)},
         {"return+"}},
        {"A, B, Start and the D-pad; other buttons are nothing",
         {down(kA), up(kA), down(kB), down(SDL_CONTROLLER_BUTTON_START),
          down(SDL_CONTROLLER_BUTTON_DPAD_UP), down(SDL_CONTROLLER_BUTTON_DPAD_DOWN),
          down(SDL_CONTROLLER_BUTTON_DPAD_LEFT), down(SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
          down(SDL_CONTROLLER_BUTTON_X), down(SDL_CONTROLLER_BUTTON_GUIDE)},
         {"pada+", "pada-", "padb+", "start+", "padup+", "paddown+", "padleft+", "padright+"}},
        {"a button reported down twice goes down once",
         {down(kA), down(kA), up(kA), up(kA)},
         {"pada+", "pada-"}},
        {"the stick is the D-pad past half way and lets go below a third",
         {stick(kX, 16000), stick(kX, 16384), stick(kX, 12000), stick(kX, 10000), stick(kY, -20000),
          stick(kY, 0)},
         {"padright+", "padright-", "padup+", "padup-"}},
        {"the stick swung from one side to the other lets go of the first",
         {stick(kX, -32768), stick(kX, 32767)},
         {"padleft+", "padleft-", "padright+"}},
        {"the right stick and the triggers are nothing",
         {stick(SDL_CONTROLLER_AXIS_RIGHTX, 32767), stick(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767)},
         {}},
        {"unplugged, a controller lets go of what it held, then goes; the other keeps its own",
         {down(kA), stick(kY, 30000), down(kB, kOtherPad), removed(), up(kA)},
         {"pada+", "paddown+", "padb+", "pada-", "paddown-", "removed"}},
        {"two controllers' buttons are each their own",
         {down(kA), down(kA, kOtherPad), up(kA, kOtherPad)},
         {"pada+", "pada+", "pada-"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapAll(c.events), c.want) << c.what;
}

// ---- The jump keys as one finger ----

TEST(JumpKeys, AreOneFingerDownWhileAnyIsHeld) {
    engine::Input in;
    in.keyPress(Key::Space);
    // keyPress only notes that the key is down; keyFingerDown is what makes it hold the finger.
    // They are separate because a press that goes to a control must not become a touch as well.
    // The second key joins the finger already down, so the count stays at 1.
    in.keyFingerDown(Key::Space);
    in.keyPress(Key::Up);
    in.keyFingerDown(Key::Up);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).fingerId, engine::kSpaceFinger);
    EXPECT_EQ(in.touch(0).phase, engine::TouchPhase::Began);
    in.beginFrame();
    in.keyRelease(Key::Space);
    EXPECT_TRUE(in.mouseButtonHeld(0)) << "Up still holds the finger";
    in.keyRelease(Key::Tab);  // never a finger
    EXPECT_TRUE(in.mouseButtonHeld(0));
    in.keyRelease(Key::Up);
    EXPECT_FALSE(in.mouseButtonHeld(0));
    // A key that went down on a control (not as the finger) lifts nothing when it comes up.
    in.beginFrame();
    in.beginFrame();
    // Here the mouse holds the finger and Return was never passed to keyFingerDown, so letting go
    // of Return must leave the mouse's touch alone.
    in.fingerDown(engine::kMouseFinger, {5, 5});
    in.keyPress(Key::Return);
    in.keyRelease(Key::Return);
    EXPECT_TRUE(in.mouseButtonHeld(0));
    // keyDown tells that the key went down during this frame, so it is still true after the
    // release within the same frame.
    EXPECT_TRUE(in.keyDown(Key::Return));
}

TEST(JumpKeys, AreSpaceUpWEnterAndA) {
    // The loop goes through the whole of Key, so a key that isJumpKey takes by mistake fails the
    // test as surely as one it forgets. The list comes out in the order of Key.
    std::vector<Key> jump;
    for (int k = 0; k < int(Key::Count); ++k)
        if (engine::isJumpKey(Key(k)))
            jump.push_back(Key(k));
    EXPECT_EQ(jump, (std::vector<Key>{Key::Space, Key::Up, Key::W, Key::Return, Key::PadA}));
}

// ---- The focus ring over a small canvas ----

GameObject& control(Scene& s, GameObject& parent, const std::string& name, Vec2 at, Vec2 size) {
    GameObject& o = s.create(name, &parent);
    auto& rt = o.AddComponent<RectTransform>();
    rt.setAnchors({0, 0}, {0, 0});
    rt.anchoredPosition = at;
    rt.sizeDelta = size;
    o.AddComponent<Image>();
    return o;
}

class FocusRingTest : public testsupport::EngineTest {
protected:
    // Three in a row at the top, a big one and a small one below (the big one's centre a little
    // higher), and one more far below.
    //   A   B   C
    //   D(big)  E
    //       F
    void SetUp() override { build(); }
    // The canvas anew, in a scene of its own.
    void build() {
        // build() can run many times in one test. Pointers left from the scene before would stand
        // ahead of the new ones, and button() returns the first that matches.
        buttons.clear();
        clicks.clear();
        load([&](Scene& s) {
            canvas = &s.create("canvas");
            canvas->AddComponent<Canvas>();
            for (auto [name, at, size] :
                 std::vector<std::tuple<std::string, Vec2, Vec2>>{{"A", {300, 200}, {200, 100}},
                                                                  {"B", {900, 220}, {200, 100}},
                                                                  {"C", {1500, 180}, {200, 100}},
                                                                  {"D", {400, 560}, {500, 200}},
                                                                  {"E", {1400, 580}, {200, 100}},
                                                                  {"F", {960, 900}, {200, 100}}}) {
                auto& b = control(s, *canvas, name, at, size).AddComponent<Button>();
                // The name is copied into the lambda because the loop's variable is gone by the
                // time a click comes.
                b.onClick = [this, n = name] { clicks.push_back(n); };
                buttons.push_back(&b);
            }
        });
        frames(2);
    }
    std::vector<std::string> targets() {
        std::vector<std::string> out;
        // The order is kept just as focusTargets gives it, since the tests check the order as well
        // as the members.
        for (Selectable* s : eng.ui().focusTargets())
            out.push_back(s->gameObject().name);
        return out;
    }
    // An empty string means that no control has the ring, whether the ring is hidden or there is
    // nothing to put it on. Tests that must tell these apart ask ringShown().
    std::string focus() {
        const Selectable* f = eng.ui().focused();
        return f ? f->gameObject().name : "";
    }
    // A whole press: one frame with the key down and one with it up. Tests that hold a key, or
    // look at the frame of the press itself, use pushKey directly.
    void key(Key k) {
        eng.pushKey(k, true);
        frames(1);
        eng.pushKey(k, false);
        frames(1);
    }
    Button& button(const std::string& name) {
        for (Button* b : buttons)
            if (b->gameObject().name == name)
                return *b;
        throw std::runtime_error("no button " + name);
    }

    GameObject* canvas = nullptr;
    std::vector<Button*> buttons;
    std::vector<std::string> clicks;
};

TEST_F(FocusRingTest, TakesTheControlsOnShowInReadingOrder) {
    // The heights within a row differ a little: A is at 200, B at 220 and C at 180. Sorting by
    // height alone would give C, A, B, so this shows that controls close in height count as one
    // row read from left to right.
    EXPECT_EQ(targets(), (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));
}

TEST_F(FocusRingTest, PassesByWhatATouchWouldNotReach) {
    // Each case must take B out of the targets and leave the other five. What some of them add, a
    // veil or a frame, has no Button and so does not become a target itself.
    struct Case {
        const char* what;
        std::function<void(Button& b, Scene& s, GameObject& canvas)> hide;
    } cases[] = {
        {"switched off", [](Button& b, Scene&, GameObject&) { b.gameObject().SetActive(false); }},
        {"not interactable", [](Button& b, Scene&, GameObject&) { b.interactable = false; }},
        {"not focusable", [](Button& b, Scene&, GameObject&) { b.focusable = false; }},
        {"off the canvas",
         [](Button& b, Scene&, GameObject&) {
             // The canvas is 1920 wide, and centred at 2100 the button spans 2000 to 2200, wholly
             // past the right edge.
             b.gameObject().GetComponent<RectTransform>()->anchoredPosition = {2100, 220};
         }},
        {"under a veil drawn over it",
         [](Button&, Scene& s, GameObject& canvas) {
             // Created last, the veil is drawn on top. It spans 700..1100 by 70..370, which covers
             // all of B (800..1000 by 170..270) and stops short of A and C.
             control(s, canvas, "veil", {900, 220}, {400, 300});
         }},
        {"cut away by a mask",
         [](Button& b, Scene& s, GameObject& canvas) {
             // The frame is only 50 by 50, from 75 to 125 both ways, so B as its child lies wholly
             // outside what the mask lets through. With raycastTarget off, the frame itself does
             // not count as a cover.
             GameObject& frame = control(s, canvas, "frame", {100, 100}, {50, 50});
             frame.GetComponent<Image>()->raycastTarget = false;
             frame.AddComponent<engine::RectMask>();
             b.gameObject().setParent(&frame);
         }},
    };
    for (const Case& c : cases) {
        // The changes are not undone after a case, so each one starts on a fresh canvas.
        build();
        c.hide(button("B"), eng.scene(), *canvas);
        EXPECT_EQ(targets(), (std::vector<std::string>{"A", "C", "D", "E", "F"})) << c.what;
    }
}

TEST_F(FocusRingTest, TheFirstKeyShowsTheRingOnTheBiggestControlAndPressesNothing) {
    for (Key k : {Key::Return, Key::Space, Key::PadA, Key::Tab, Key::Down, Key::PadRight}) {
        build();
        // Building a new scene does not hide the ring, so without this the second key would find
        // it already showing from the first. D is the biggest by area: 500 by 200 against 200 by
        // 100 for the others.
        eng.scene().ui().showRing(false);
        ASSERT_EQ(focus(), "");
        key(k);
        EXPECT_EQ(focus(), "D") << keyName(k);
        EXPECT_TRUE(clicks.empty()) << keyName(k);
    }
    key(Key::F3);
    EXPECT_EQ(focus(), "D") << "keys the ring does not take leave it";
}

TEST_F(FocusRingTest, TabGoesInReadingOrderRoundTheEnd) {
    // This first Tab only shows the ring on D, so the six that follow start from E and come back
    // to D after passing each control once.
    key(Key::Tab);
    std::vector<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        key(Key::Tab);
        seen.push_back(focus());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"E", "F", "A", "B", "C", "D"}));
}

TEST_F(FocusRingTest, ArrowsAndTheDPadGoToTheNearestThatWayElseOnInReadingOrder) {
    // Nearest does not mean the shortest straight line. From F (960, 900) going up, E is about 544
    // away but 440 to the side, while B is about 683 away and only 60 to the side, and B must win.
    // Changing how distance and sideways offset are weighed can break these pairs.
    struct Case {
        const char* from;
        Key key;
        const char* to;
    } cases[] = {
        {"A", Key::Right, "B"},   {"B", Key::PadRight, "C"}, {"A", Key::Down, "D"},
        {"D", Key::Right, "E"},   {"E", Key::Up, "C"},       {"D", Key::PadDown, "F"},
        {"F", Key::Up, "B"},      {"E", Key::Left, "D"},     {"B", Key::PadDown, "F"},
        {"C", Key::Right, "D"},    // nothing right of C: the next in reading order
        {"A", Key::Up, "F"},       // nothing above A: the previous, round the start
        {"F", Key::PadDown, "A"},  // nothing below F: the next, round the end
        {"A", Key::Left, "F"},
    };
    for (const Case& c : cases) {
        build();
        key(Key::Tab);
        // Tab goes round all the controls, so this ends as long as the name in the table exists. A
        // misspelt name would loop for ever.
        while (focus() != c.from)
            key(Key::Tab);
        key(c.key);
        EXPECT_EQ(focus(), c.to) << c.from << " " << keyName(c.key);
    }
}

TEST_F(FocusRingTest, SpaceEnterAndAPressTheControlInFocusAndToggleASwitch) {
    // This press only brings up the ring. The three after it are the ones that count, hence three
    // clicks and not four.
    key(Key::Return);
    ASSERT_EQ(focus(), "D");
    key(Key::Return);
    key(Key::Space);
    key(Key::PadA);
    EXPECT_EQ(clicks, (std::vector<std::string>{"D", "D", "D"}));
    EXPECT_EQ(eng.input().touchCount(), 0) << "on controls Space is no finger";

    // The switch stands between D, which ends at 650, and E, which starts at 1300, so Right from D
    // reaches it first.
    auto& t =
        control(eng.scene(), *canvas, "switch", {1000, 560}, {300, 100}).AddComponent<Toggle>();
    // It starts as true so that false can only have come from the callback. The toggle is on to
    // begin with, and one press turns it off.
    bool heard = true;
    t.onValueChanged = [&](bool on) { heard = on; };
    key(Key::Right);
    ASSERT_EQ(focus(), "switch");
    key(Key::Return);
    EXPECT_FALSE(t.isOn());
    EXPECT_FALSE(heard);
}

TEST_F(FocusRingTest, ATouchHidesTheRingAndTheNextKeyShowsItWhereItWas) {
    key(Key::Tab);
    key(Key::Tab);
    ASSERT_EQ(focus(), "E");
    // The point (10, 1000) is over no control, so it is the touch itself that hides the ring, not
    // a press on something. The place is remembered: Return brings the ring back to E rather than
    // to the biggest control.
    eng.pushPointer(Type::PointerDown, engine::kMouseFinger, {10, 1000});
    frames(1);
    eng.pushPointer(Type::PointerUp, engine::kMouseFinger, {10, 1000});
    frames(1);
    EXPECT_EQ(focus(), "");
    key(Key::Return);
    EXPECT_EQ(focus(), "E");
    EXPECT_TRUE(clicks.empty());
}

TEST_F(FocusRingTest, AControlGoingAwayTakesTheRingToTheBiggestOnShow) {
    key(Key::Tab);
    key(Key::Tab);
    ASSERT_EQ(focus(), "E");
    // With its control gone, the ring does not look for a neighbour or the next in reading order
    // but starts again from the biggest, D.
    button("E").gameObject().SetActive(false);
    frames(1);
    EXPECT_EQ(focus(), "D");
    // A panel over everything: the ring goes to the panel's own control at once, and the key of
    // that frame only shows it there.
    key(Key::Down);
    ASSERT_EQ(focus(), "F");
    // The panel fills the whole 1920 by 1080, so the six buttons beneath can no longer be reached.
    // OK is the smallest button of all but the only target left.
    GameObject& panel = control(eng.scene(), *canvas, "panel", {960, 540}, {1920, 1080});
    auto& ok = control(eng.scene(), panel, "OK", {960, 540}, {100, 100}).AddComponent<Button>();
    ok.onClick = [this] { clicks.push_back("OK"); };
    // The press is pushed by hand to look at its very frame: the ring has to move before the key
    // is dealt with, or Return would still press F or go straight on to press OK.
    eng.pushKey(Key::Return, true);
    frames(1);
    EXPECT_EQ(focus(), "OK");
    EXPECT_TRUE(clicks.empty());
    // No frame runs between this release and the press inside key(), so both reach the engine in
    // the same frame. They have to be taken in order for the second press to count as a new one.
    eng.pushKey(Key::Return, false);
    key(Key::Return);
    EXPECT_EQ(clicks, (std::vector<std::string>{"OK"}));
}

TEST_F(FocusRingTest, UntilMovedTheRingFollowsTheBiggestAsAPanelSlidesIn) {
    GameObject& panel = control(eng.scene(), *canvas, "panel", {960, 540}, {1920, 1080});
    auto& rt = *panel.GetComponent<RectTransform>();
    // The panel's children move with it. Its top edge is at 1700 - 540 = 1160, below the 1080 of
    // the screen, so neither of its buttons is on show and D is still the biggest.
    rt.anchoredPosition = {960, 1700};  // below the screen, sliding up
    auto& small = control(eng.scene(), panel, "small", {300, 100}, {250, 100});
    small.AddComponent<Button>();
    auto& big = control(eng.scene(), panel, "big", {960, 800}, {600, 200});
    big.AddComponent<Button>();
    key(Key::Tab);
    ASSERT_EQ(focus(), "D");
    // The top edge is now at 460, which puts the small button at y 560 and the big one at 1260,
    // still off the screen. The panel covers D, and of what is left the small one, 250 by 100, is
    // larger than A, B or C at 200 by 100.
    rt.anchoredPosition = {960, 1000};  // the small one is on show first
    frames(1);
    EXPECT_EQ(focus(), "small");
    // With its top edge at 0 the panel has its big button at y 800, on show. The Tab that brought
    // up the ring does not count as moving it, so the ring may still change to a bigger control by
    // itself.
    rt.anchoredPosition = {960, 540};
    frames(1);
    EXPECT_EQ(focus(), "big") << "the player had not moved it";
}

TEST_F(FocusRingTest, IsDrawnAroundTheControlInFocusOnlyWhileItShows) {
    // The ring is picked out of the draw list by its colour, green 235 and blue 255. If that
    // colour changes, or something else is filled with it, this filter has to change too.
    auto ringOf = [&](const engine::DrawList& list) {
        std::vector<engine::Rect> out;
        for (const engine::DrawCommand& c : list.commands)
            if (c.kind == engine::DrawCommand::Kind::FillRect && c.color.b == 255 &&
                c.color.g == 235)
                out.push_back(c.dst);
        return out;
    };
    engine::DrawList list;
    eng.buildDrawList(list);
    EXPECT_TRUE(ringOf(list).empty());
    key(Key::Tab);
    eng.buildDrawList(list);
    const std::vector<engine::Rect> ring = ringOf(list);
    ASSERT_EQ(ring.size(), 4u) << "four sides";
    // D's rectangle is 150..650 x 460..660: the ring lies just outside it, all round.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const engine::Rect& r : ring) {
        left = std::min(left, r.x);
        right = std::max(right, r.x + r.w);
        top = std::min(top, r.y);
        bottom = std::max(bottom, r.y + r.h);
    }
    // The bounds allow a ring up to 30 units outside the control at the left and right. A side
    // drawn on the edge itself or inside it would fail.
    EXPECT_LT(left, 150);
    EXPECT_GT(left, 120);
    EXPECT_GT(right, 650);
    EXPECT_LT(right, 680);
    EXPECT_LT(top, 460);
    EXPECT_GT(bottom, 660);
}

TEST_F(FocusRingTest, WithNothingOnShowTheJumpKeysAreTheFinger) {
    // With no control left for the ring to stand on, the jump keys are no longer taken by it and
    // go through to the game as a touch.
    for (Button* b : buttons)
        b->gameObject().SetActive(false);
    for (Key k : {Key::Space, Key::Up, Key::W, Key::Return, Key::PadA}) {
        eng.pushKey(k, true);
        frames(1);
        EXPECT_TRUE(eng.input().mouseButtonHeld(0)) << keyName(k);
        eng.pushKey(k, false);
        frames(1);
        EXPECT_FALSE(eng.input().mouseButtonHeld(0)) << keyName(k);
    }
    for (Key k : {Key::Down, Key::Tab, Key::PadUp, Key::PadB}) {
        eng.pushKey(k, true);
        frames(1);
        EXPECT_FALSE(eng.input().mouseButtonHeld(0)) << keyName(k);
        eng.pushKey(k, false);
        frames(1);
    }
    // A key held as the finger stays the finger when a control comes on show meanwhile.
    eng.pushKey(Key::Space, true);
    frames(1);
    // What a key does is settled when it goes down. If it were decided anew each frame, A's
    // appearing would lift the finger in the middle of a jump, or press A.
    buttons[0]->gameObject().SetActive(true);
    frames(5);
    EXPECT_TRUE(eng.input().mouseButtonHeld(0));
    eng.pushKey(Key::Space, false);
    frames(1);
    EXPECT_FALSE(eng.input().mouseButtonHeld(0));
    EXPECT_TRUE(clicks.empty());
}

// ---- In the run scene ----

class ControlsRunTest : public testsupport::RunTest {
protected:
    // An empty Menu is enough for the tests that leave the run, as they only look at the name of
    // the active scene.
    void SetUp() override {
        RunTest::SetUp();
        eng.registerScene("Menu", [](Scene&) {});
    }
    // save::flags is global and outlives the fixture, so it is cleared here lest one test's flags
    // reach the next.
    void TearDown() override { save::flags = {}; }
    void key(Key k) {
        eng.pushKey(k, true);
        frames(1);
        eng.pushKey(k, false);
        frames(1);
    }
    void settle() {
        // The wait is bounded at 120 frames, so a runner who never lands fails the assertion below
        // instead of hanging the test.
        for (int i = 0; i < 120 && !(pc().isOnGround() && !pc().hasJumped()); ++i)
            frames(1);
        frames(5);
        ASSERT_TRUE(pc().isOnGround());
    }
    // The highest the runner gets above the ground for a key held `holdFrames`.
    float jumpHeld(Key k, int holdFrames) {
        settle();
        // The height is measured from where the runner stands now, so jumps made at different
        // places along the run can be compared.
        const float ground = runner().position().y;
        float peak = ground;
        eng.pushKey(k, true);
        for (int i = 0; i < holdFrames; ++i) {
            frames(1);
            peak = std::max(peak, runner().position().y);
        }
        eng.pushKey(k, false);
        // After a tap of 2 frames the runner is still rising when the key comes up, so the peak is
        // followed until the landing and not only while the key is held.
        for (int i = 0; i < 120 && !pc().isOnGround(); ++i) {
            frames(1);
            peak = std::max(peak, runner().position().y);
        }
        return peak - ground;
    }
    std::string focus() {
        const Selectable* f = eng.ui().focused();
        return f ? f->gameObject().name : "";
    }
    // Plays a script from the next frame on.
    void script(const std::string& text) {
        std::vector<app::ScriptAction> actions;
        std::string error;
        ASSERT_TRUE(app::parseScript(text, "s", actions, error)) << error;
        script_ = std::make_unique<app::ScriptPlayer>(std::move(actions), "s");
        // The hook runs the player before each frame's input is read. It reaches the player
        // through the fixture, so a second call to script() simply puts a new player in its place.
        eng.beforeInput = [this](engine::Engine& e) { script_->beforeFrame(e); };
    }
    // Script frames are counted from the start of the engine, not from the start of the script. At
    // frame 200, at(30) gives "f230".
    std::string at(int framesFromNow) {
        std::string when = "f";
        when += std::to_string(eng.time().frameCount + uint64_t(framesFromNow));
        return when;
    }

    std::unique_ptr<app::ScriptPlayer> script_;
};

TEST_F(ControlsRunTest, InPlayEveryJumpKeyIsTheFingerAndHeldJumpsHigher) {
    loadRun(onlyBlock(1), false);
    untilRunning();
    for (Key k : {Key::Space, Key::Up, Key::W, Key::Return, Key::PadA}) {
        // Two frames stand for a tap and forty for a hold. The held jump must be higher by a clear
        // half unit, so tiny differences between two equal jumps do not pass.
        const float tapped = jumpHeld(k, 2);
        const float held = jumpHeld(k, 40);
        EXPECT_GT(tapped, 0.5f) << keyName(k);
        EXPECT_GT(held, tapped + 0.5f) << keyName(k) << " held as a finger is held";
    }
    // PadUp is in this list although Up is a jump key: on a controller only A jumps.
    for (Key k : {Key::Down, Key::Left, Key::Right, Key::Tab, Key::PadUp, Key::PadDown}) {
        settle();
        key(k);
        frames(2);
        EXPECT_FALSE(pc().hasJumped()) << keyName(k);
    }
    EXPECT_EQ(eng.ui().focused(), nullptr)
        << "no ring over the play: the pause button is not in it";
    EXPECT_FALSE(run().pausePanel->activeSelf());
}

TEST_F(ControlsRunTest, StartPressesThePauseButtonWhileItIsThere) {
    loadRun(onlyBlock(1), false);
    untilRunning();
    frames(10);
    key(Key::PadStart);
    EXPECT_TRUE(run().pausePanel->activeSelf());
    EXPECT_EQ(engine::log::count("Pausado"), 1);
    // The count staying at 1 shows that Start goes through the button, as a touch would, and does
    // not call the pause directly: a button covered by a panel cannot be pressed.
    key(Key::PadStart);
    EXPECT_EQ(engine::log::count("Pausado"), 1) << "the button is under the panel now";

    tap("QuitarPausa");
    runAndDie();
    ASSERT_TRUE(run().continuePanel->activeSelf());
    key(Key::PadStart);
    EXPECT_FALSE(run().pausePanel->activeSelf()) << "no pause button on the offer";
}

TEST_F(ControlsRunTest, AnUnpluggedControllerPausesARunningRunAndNothingElse) {
    loadRun(onlyBlock(1), false);
    untilRunning();
    frames(10);
    eng.pushWindowEvent(Type::ControllerRemoved);
    frames(2);
    EXPECT_TRUE(sceneController::pausa);
    EXPECT_TRUE(run().pausePanel->activeSelf());
    EXPECT_EQ(engine::log::count("Pausado"), 1);

    tap("QuitarPausa");
    // Closing the panel is followed by a wait of 3.5 seconds, and the assertion makes sure that
    // the run is going again before the second half of the test relies on it.
    seconds(3.5);
    ASSERT_FALSE(sceneController::pausa);
    runAndDie();
    // Taken before the controller goes, so that the lower value two frames later shows the
    // countdown still running, which a pause would have stopped.
    const float left = sceneController::timeLeft;
    eng.pushWindowEvent(Type::ControllerRemoved);
    frames(2);
    EXPECT_FALSE(run().pausePanel->activeSelf()) << "the offer waits for the player as it is";
    EXPECT_TRUE(run().continuePanel->activeSelf());
    EXPECT_LT(sceneController::timeLeft, left) << "and its countdown runs on";
}

TEST_F(ControlsRunTest, BIsTheBackKey) {
    loadRun(onlyBlock(1), false);
    untilRunning();
    key(Key::PadB);
    seconds(1.1);
    EXPECT_EQ(eng.activeSceneName(), "Menu");
}

TEST_F(ControlsRunTest, FromTheOfferToTheNextRunByKeysAlone) {
    loadRun(onlyBlock(1), false);
    runAndDie();
    ASSERT_TRUE(run().continuePanel->activeSelf());
    key(Key::Return);
    EXPECT_EQ(focus(), "ShowAd") << "the first key shows the ring on the biggest button";
    key(Key::Down);
    EXPECT_EQ(focus(), "Rendirse");
    key(Key::Return);
    // The end panel slides in; the ring goes with it to its first button.
    seconds(2);
    ASSERT_TRUE(run().endPanel->activeSelf());
    EXPECT_EQ(focus(), "RestartPartida");
    // The report gives the control's whole path in the scene, where focus() here gives just its
    // own name.
    EXPECT_EQ(app::buildReport(eng)["focus"], "Canvas/endPanel/RestartPartida");
    key(Key::Right);
    EXPECT_EQ(focus(), "BackToMenu");
    key(Key::Left);
    key(Key::Space);
    seconds(1.5);
    EXPECT_EQ(eng.activeSceneName(), "Run");
    EXPECT_FALSE(run().endPanel->activeSelf()) << "a new run";
    // The ring being switched on and a control having it are two separate things. The first lasts
    // into the new scene; the second is empty in play, as no control there can take the ring.
    EXPECT_TRUE(eng.ui().ringShown()) << "the ring goes on for a player on the keys";
    EXPECT_EQ(focus(), "") << "and is nowhere while the run plays";
    EXPECT_TRUE(app::buildReport(eng)["focus"].is_null());
}

TEST_F(ControlsRunTest, AJumpPressedAsTheRunnerFallsPressesNothingOnTheOffer) {
    loadRun(onlyBlock(1), false);
    untilRunning();
    frames(10);
    // Pausing and going on by controller leaves the ring switched on without a jump having hidden
    // it. That is the state in which a late jump could press a button on the next panel.
    key(Key::PadStart);
    key(Key::PadDown);
    ASSERT_EQ(focus(), "QuitarPausa");
    key(Key::PadA);
    untilRunning();
    ASSERT_TRUE(eng.ui().ringShown()) << "no jump yet: the ring would show on the next panel";
    settle();
    key(Key::Space);
    EXPECT_TRUE(pc().hasJumped());
    EXPECT_FALSE(eng.ui().ringShown()) << "the jump hid it";
    // The collision is called directly, so the offer comes up at a known moment right after the
    // jump and not wherever an obstacle happens to stand.
    pc().ChocaConObstaculo();
    frames(2);
    ASSERT_TRUE(run().continuePanel->activeSelf());
    // Only calls that show the extra life's ad are counted, so other calls to the ads do not
    // matter.
    auto shows = [&] {
        return std::count(ads.calls().begin(), ads.calls().end(), "show vidaExtra");
    };
    key(Key::Space);  // meant as a jump
    EXPECT_EQ(focus(), "ShowAd");
    EXPECT_EQ(shows(), 0) << "the jump only showed the ring";
    key(Key::Space);
    frames(2);
    EXPECT_EQ(shows(), 1) << "the second press is the player's";
}

TEST_F(ControlsRunTest, ScriptedKeysAndButtonsGoDownAndUpAsTold) {
    loadRun(onlyBlock(1), false);
    untilRunning();
    settle();
    // The key goes down on the next frame and up on the 30th. The checks fall on either side of
    // that: after 2 + 20 = 22 frames the finger is still held, and after 32 it is not. The
    // controller's A comes on the 90th, once the first jump is over.
    script(at(1) + " key up down\n" + at(30) + " key up up\n" + at(90) + " pad a\n");
    frames(2);
    EXPECT_TRUE(pc().hasJumped());
    frames(20);
    EXPECT_TRUE(eng.input().mouseButtonHeld(0)) << "held until its up";
    frames(10);
    EXPECT_FALSE(eng.input().mouseButtonHeld(0));
    settle();
    for (int i = 0; i < 120 && !pc().hasJumped(); ++i)
        frames(1);
    EXPECT_TRUE(pc().hasJumped()) << "pad a";
    // A line that fails while the script plays is kept as an error in the player, so without this
    // check a bad line would show only as a jump that never came.
    EXPECT_TRUE(script_->error().empty()) << script_->error();
}

// ---- In the menu scene ----

class ControlsMenuTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        save::flags = {};
        // The real menu is built here, with its panels and switches, while Run is only an empty
        // scene to arrive at.
        eng.registerScene("Menu", scenes::buildMenuScene);
        eng.registerScene("Run", [](Scene&) {});
        eng.loadScene("Menu");
        frames(1);
    }
    void TearDown() override { save::flags = {}; }
    // This holds only while the menu is the active scene: findFirst finds no menuController
    // elsewhere, and its result is used without a check.
    menuController& menu() { return *eng.scene().findFirst<menuController>(); }
    void key(Key k) {
        eng.pushKey(k, true);
        frames(1);
        eng.pushKey(k, false);
        frames(1);
    }
    std::string focus() {
        const Selectable* f = eng.ui().focused();
        return f ? f->gameObject().name : "";
    }
};

TEST_F(ControlsMenuTest, BClosesAPanelThenQuitsAsEscapeDoes) {
    // The challenges panel starts active, off the screen, and takes the first back key.
    key(Key::PadB);
    // A panel stays active until its slide is over, so the test waits a tenth of a second longer
    // than the slide takes.
    seconds(menu().tiempoTransicion + 0.1);
    ASSERT_FALSE(menu().challengesPanel->activeSelf());
    EXPECT_FALSE(eng.quitRequested());
    // Tab only shows the ring, on PLAY as the biggest button, and Down then moves it.
    key(Key::Tab);
    key(Key::Down);  // PLAY to HOW TO, its neighbour below on the left
    ASSERT_EQ(focus(), "MostrarInfo");
    key(Key::Return);
    seconds(menu().tiempoTransicion + 0.1);
    ASSERT_TRUE(menu().infoPanel->activeSelf());
    EXPECT_NE(focus(), "MostrarInfo") << "the ring left the button the panel covers";
    key(Key::PadB);
    seconds(menu().tiempoTransicion + 0.1);
    EXPECT_FALSE(menu().infoPanel->activeSelf());
    EXPECT_FALSE(eng.quitRequested());
    // No panel is open any more, so this third B finds nothing to close and asks to quit.
    key(Key::PadB);
    EXPECT_TRUE(eng.quitRequested());
}

TEST_F(ControlsMenuTest, TheSwitchesAndPlayByKeys) {
    // The value is only compared with the one after the press, so the test does not depend on
    // which way the switch starts.
    const int sound = save::read(*prefs, save::Sonido);
    key(Key::Return);
    ASSERT_EQ(focus(), "MenuTocado") << "PLAY, the biggest button";
    while (focus() != "soundToggleUI")
        key(Key::Tab);
    key(Key::Space);
    EXPECT_NE(save::read(*prefs, save::Sonido), sound) << "Space flipped the sound switch";
    key(Key::Down);
    ASSERT_EQ(focus(), "musicToggleUI");
    // From here PLAY has to be reached with the D-pad alone. The exact way there is left open, but
    // it may take at most eight presses down, and the assertion after the loop catches a layout in
    // which the ring goes round without reaching it.
    key(Key::PadDown);
    key(Key::PadLeft);
    for (int i = 0; i < 8 && focus() != "MenuTocado"; ++i)
        key(Key::PadDown);
    ASSERT_EQ(focus(), "MenuTocado");
    key(Key::PadA);
    seconds(1.2);
    EXPECT_EQ(eng.activeSceneName(), "Run");
}

}  // namespace
