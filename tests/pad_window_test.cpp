// A game controller as the window backend gets it: a real SDL virtual controller
// (SDL_JoystickAttachVirtualEx), plugged in before or during a run, its buttons and stick set
// through SDL's joystick layer and read by the backend through SDL's game controller API.
// SDL drops controller events while no window of the game has the keyboard focus, which SDL's
// dummy video driver never gives: these tests need a real window, and ctest runs them under
// Xvfb (pad_window); elsewhere they skip.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/ui.h"
#include "run_fixture.h"
#include "save/ProcessFlags.h"
#include "steady_window.h"

namespace {

// One virtual controller with every button and axis of SDL's game controller layout, which SDL
// maps as a game controller of its own accord.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "underrun test pad";
        index_ = SDL_JoystickAttachVirtualEx(&d);
        if (index_ >= 0)
            joystick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualPad() { unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool plugged() const { return joystick_ != nullptr; }
    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    }
    void axis(SDL_GameControllerAxis a, Sint16 value) {
        SDL_JoystickSetVirtualAxis(joystick_, a, value);
    }
    void unplug() {
        if (!joystick_)
            return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

class PadWindowTest : public testsupport::RunTest {
protected:
    PadWindowTest()
        : RunTest(std::make_unique<testsupport::SteadyWindow>(640, 360, "controller test")) {}

    void SetUp() override {
        RunTest::SetUp();
        if (std::string(SDL_GetCurrentVideoDriver()) == "dummy")
            GTEST_SKIP() << "SDL passes controller events only to a window with the keyboard "
                            "focus, which the dummy driver never gives";
        eng.registerScene("Menu", [](engine::Scene&) {});
        // The window has the keyboard focus once the X server has shown it.
        for (int i = 0; i < 300 && !SDL_GetKeyboardFocus(); ++i) {
            SDL_PumpEvents();
            SDL_Delay(10);
        }
        ASSERT_NE(SDL_GetKeyboardFocus(), nullptr) << "the window never got the focus";
    }
    void TearDown() override { save::flags = {}; }

    // Frames until the backend has opened the controller (its log line).
    void untilOpened() {
        for (int i = 0; i < 60 && engine::log::count("controller underrun test pad") == 0; ++i)
            frames(1);
        ASSERT_EQ(engine::log::count("controller underrun test pad"), 1);
    }
    void press(SDL_GameControllerButton b) {
        pad->button(b, true);
        frames(2);
        pad->button(b, false);
        frames(2);
    }
    void settle() {
        for (int i = 0; i < 120 && !pc().isOnGround(); ++i)
            frames(1);
        frames(10);
        ASSERT_TRUE(pc().isOnGround());
    }
    std::string focus() {
        const engine::Selectable* f = eng.ui().focused();
        return f ? f->gameObject().name : "";
    }

    std::unique_ptr<VirtualPad> pad;
};

TEST_F(PadWindowTest, PluggedInBeforeTheRunAIsTheFingerAndStartPauses) {
    pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->plugged()) << SDL_GetError();
    loadRun(onlyBlock(1), false);
    untilOpened();
    untilRunning();
    settle();
    const float ground = runner().position().y;
    pad->button(SDL_CONTROLLER_BUTTON_A, true);
    frames(2);
    EXPECT_TRUE(pc().hasJumped()) << "A is the finger in play";
    EXPECT_TRUE(eng.input().mouseButtonHeld(0)) << "held as a finger is held";
    frames(20);
    pad->button(SDL_CONTROLLER_BUTTON_A, false);
    frames(2);
    EXPECT_FALSE(eng.input().mouseButtonHeld(0));
    EXPECT_GT(runner().position().y, ground + 1);

    settle();
    press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(run().pausePanel->activeSelf()) << "Start presses the pause button";
    EXPECT_EQ(engine::log::count("Pausado"), 1);
}

TEST_F(PadWindowTest, PluggedInDuringTheRunItSteersTheFocusOfThePausePanel) {
    loadRun(onlyBlock(1), false);
    untilRunning();
    frames(30);
    pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->plugged()) << SDL_GetError();
    untilOpened();
    press(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(run().pausePanel->activeSelf());
    // The first button shows the ring on the panel's first, biggest button; the D-pad and the
    // stick move it.
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(focus(), "QuitarPausa");
    press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(focus(), "MostrarInfo");
    pad->axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    frames(2);
    EXPECT_EQ(focus(), "BackToMenu") << "the stick pushed down";
    pad->axis(SDL_CONTROLLER_AXIS_LEFTY, 20000);
    frames(2);
    EXPECT_EQ(focus(), "BackToMenu") << "a stick held down moves the ring once";
    pad->axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    frames(2);
    pad->axis(SDL_CONTROLLER_AXIS_LEFTY, -30000);
    frames(2);
    pad->axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    frames(2);
    EXPECT_EQ(focus(), "MostrarInfo") << "the stick pushed up";
    press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    ASSERT_EQ(focus(), "QuitarPausa");
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(run().pausePanel->activeSelf()) << "A pressed RESUME";
    EXPECT_EQ(eng.ui().focused(), nullptr) << "no ring in play";
}

TEST_F(PadWindowTest, BIsTheBackKey) {
    loadRun(onlyBlock(1), false);
    pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->plugged()) << SDL_GetError();
    untilOpened();
    untilRunning();
    press(SDL_CONTROLLER_BUTTON_B);
    seconds(1.2);
    EXPECT_EQ(eng.activeSceneName(), "Menu");
}

TEST_F(PadWindowTest, UnpluggedMidRunItPausesTheRunAsAFocusLossDoes) {
    loadRun(onlyBlock(1), false);
    pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->plugged()) << SDL_GetError();
    untilOpened();
    untilRunning();
    settle();
    pad->button(SDL_CONTROLLER_BUTTON_A, true);
    frames(2);
    ASSERT_TRUE(eng.input().mouseButtonHeld(0));
    pad->unplug();
    frames(2);
    EXPECT_TRUE(sceneController::pausa);
    EXPECT_TRUE(run().pausePanel->activeSelf());
    EXPECT_EQ(engine::log::count("Pausado"), 1);
    EXPECT_FALSE(eng.input().mouseButtonHeld(0)) << "the button it held came up with it";
    // Plugged in again, it resumes the run from the panel.
    pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->plugged()) << SDL_GetError();
    for (int i = 0; i < 60 && engine::log::count("controller underrun test pad") < 2; ++i)
        frames(1);
    press(SDL_CONTROLLER_BUTTON_A);  // shows the ring on RESUME
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(run().pausePanel->activeSelf());
    seconds(3.5);
    EXPECT_FALSE(sceneController::pausa) << "the countdown ended the pause";
}

}  // namespace
