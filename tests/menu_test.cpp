// The menu scene, headless: panels, back key, play, sound and music switches, highlights, the map
// overlay, and the skin selector with its unlocking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "challenges/Catalogo.h"
#include "challenges/questController.h"
#include "engine/animation.h"
#include "engine/text.h"
#include "engine/ui.h"
#include "engine_fixture.h"
#include "menu/menuController.h"
#include "run/sceneController.h"
#include "runner/playerController.h"
#include "save/ProcessFlags.h"
#include "save/SaveKeys.h"
#include "scenes/MenuScene.h"
#include "scenes/scenes.h"

using engine::GameObject;
using engine::Vec2;
using testsupport::EngineTest;

namespace {

class MenuTest : public EngineTest {
protected:
    void SetUp() override { save::flags = {}; }

    // Loads (or reloads) the menu scene and runs its first frame, in which it starts.
    void openMenu() {
        // Registered at most once, so a test that has already registered the scenes keeps its own
        // registration.
        if (!eng.hasScene("Menu"))
            eng.registerScene("Menu", scenes::buildMenuScene);
        // A reload needs two frames: the old menu runs one more, at whose end the scenes change,
        // and the next one starts the new menu.
        const bool swap = eng.hasActiveScene();
        eng.loadScene("Menu");
        if (swap)
            frames(1);
        frames(1);
    }
    // Looked up at each call, because a reload replaces the controller. It needs a loaded menu
    // scene, as the result is dereferenced unchecked.
    menuController& menu() { return *eng.scene().findFirst<menuController>(); }

    // Challenges 17, 16, ... completed and drawn, far from the 1 to 6 that a fresh store draws.
    void completeChallenges(int n) {
        // Counts down from the last challenge: with n = 6 and 17 challenges it marks 17 to 12. A
        // challenge needs both its mark in the list and its 100 to count as completed.
        for (int i = save::challengeCount; i > save::challengeCount - n; --i) {
            prefs->setInt(save::myList(i), 1);
            prefs->setInt(save::Mision(i), 100);
        }
    }

    // Taps the active control with this name as a finger would: down over its centre in one
    // frame, up in the next (the click).
    void tap(const std::string& name) {
        // The pointer goes through hit testing, so a control covered by a panel does not get the
        // tap; press() is for those. A failed assertion here leaves this helper but not the
        // calling test.
        engine::Selectable* control = eng.ui().findControl(name);
        ASSERT_NE(control, nullptr) << "no active control named " << name;
        engine::Rect r = control->gameObject().GetComponent<engine::RectTransform>()->rect();
        Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
        eng.pushPointer(engine::PlatformEvent::Type::PointerDown, 2, centre);
        frames(1);
        eng.pushPointer(engine::PlatformEvent::Type::PointerUp, 2, centre);
        frames(1);
    }
    // Clicks a button from code, even one covered by a panel.
    void press(const std::string& name) {
        // The cast gives null for a missing control and also for one that is not a button, such as
        // a switch. No frame runs here, so callers see the state right after the handler.
        auto* b = dynamic_cast<engine::Button*>(eng.ui().findControl(name));
        ASSERT_NE(b, nullptr) << "no active button named " << name;
        b->press();
    }
    void backKey() {
        eng.pushKey(engine::Key::Escape, true);
        frames(1);
        // The release is only queued and is taken up by the next frame, so a call costs one frame
        // and a second call is a new press.
        eng.pushKey(engine::Key::Escape, false);
    }

    static Vec2 at(GameObject* o) {
        return o->GetComponent<engine::RectTransform>()->anchoredPosition;
    }
    Vec2 selector() { return at(menu().posicionSelector); }
    // A skin that was never stored reads as the default, 1.
    int storedSkin() { return save::read(*prefs, save::Skin); }
    // Counts by clip name over the whole log, so the numbers add up in the course of a test: a
    // second opening is expected to give 2, not 1.
    int oneShots(const engine::ClipPtr& clip) {
        return static_cast<int>(std::count_if(
            eng.audioLog().begin(), eng.audioLog().end(),
            [&](const auto& e) { return e.action == "playOneShot" && e.clip == clip->name; }));
    }
};

// ---- Start ----

TEST_F(MenuTest, StartClearsWhatTheRunLeftAndStartsTheSlotsAfterIt) {
    // Each of these starts with a value the menu must not leave in place, so that an untouched one
    // shows up below.
    sceneController::pausa = true;
    prefs->setInt(save::VecesPerdido.name, 4);
    menuController::list = {99};
    eng.setTargetFrameRate(30);
    openMenu();

    EXPECT_FALSE(sceneController::pausa);
    EXPECT_FALSE(prefs->hasKey(save::VecesPerdido.name));
    EXPECT_EQ(eng.targetFrameRate(), 60);
    // The slots started after the list was emptied, so their three draws are in it.
    EXPECT_EQ(std::count(menuController::list.begin(), menuController::list.end(), 99), 0);
    // One draw for each of the three challenge slots.
    EXPECT_EQ(menuController::list.size(), 3u);

    EXPECT_FALSE(menu().charSelectPanel->activeSelf());
    EXPECT_TRUE(menu().challengesPanel->activeSelf());
    EXPECT_FALSE(menu().infoPanel->activeSelf());
    EXPECT_FALSE(menu().infoMap->activeSelf());
    EXPECT_FALSE(menu().isPulsado());

    // The scene fades in over a second.
    EXPECT_GT(menu().transicion->alpha, 0.9f);
    // A little over the second, so that rounding to whole frames cannot leave the fade one frame
    // short.
    seconds(1.05);
    EXPECT_FLOAT_EQ(menu().transicion->alpha, 0);
}

// While a panel slides in or out the sound and music switches stand aside, so none covers a
// control of the panel; open or at home, they show and act.
TEST_F(MenuTest, TheSwitchesStandAsideWhileAPanelSlides) {
    openMenu();
    auto shown = [&] {
        bool any = false;
        for (auto* sw : {&menu().soundToggleUI->gameObject(), &menu().musicToggleUI->gameObject(),
                         &menu().reducedMotionToggleUI->gameObject()})
            for (engine::Image* img : sw->GetComponentsInChildren<engine::Image>())
                any |= img->alpha > 0 && img->raycastTarget;
        return any;
    };
    ASSERT_TRUE(shown());
    for (const char* open : {"MostrarCharSelect", "MostrarQuests", "MostrarInfo"}) {
        SCOPED_TRACE(open);
        tap(open);
        frames(2);
        EXPECT_FALSE(shown()) << "mid-slide";
        frames(90);
        EXPECT_TRUE(shown()) << "the panel open";
        tap("GoBack");
        frames(2);
        EXPECT_FALSE(shown()) << "sliding home";
        frames(90);
        EXPECT_TRUE(shown()) << "the panel home";
    }
}

TEST_F(MenuTest, HighScoreLabelPutsTheDistanceOnASecondLine) {
    struct Case {
        std::optional<int> stored;
        const char* shown;
    };
    // The case without a stored value has to come first: the store lives on through the loop, and
    // later cases leave the key set.
    for (const Case& c : {Case{std::nullopt, "HIGHSCORE \n0m"}, Case{0, "HIGHSCORE \n0m"},
                          Case{250, "HIGHSCORE \n250m"}}) {
        if (c.stored)
            prefs->setInt(save::HighScore.name, *c.stored);
        openMenu();
        EXPECT_EQ(menu().cartelHighscore->text, c.shown);
    }
}

// ---- Sound and music ----

struct AudioCase {
    const char* name;
    std::optional<int> sonido, musica;
    // Also decides the mute state of the menu's own audio source, which must be its opposite.
    bool soundShownOn;  // the sound switch
    int sonidoAfter;
    bool musicShownOn;  // the music switch, on while the music is off
    int musicaAfter;
};

// GoogleTest finds this overload for its failure messages and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const AudioCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuAudioTest : public MenuTest, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(MenuAudioTest, SwitchesShowAndWriteBackTheStoredState) {
    const AudioCase& c = GetParam();
    if (c.sonido)
        prefs->setInt(save::Sonido.name, *c.sonido);
    if (c.musica)
        prefs->setInt(save::Musica.name, *c.musica);
    openMenu();

    EXPECT_EQ(menu().soundToggleUI->isOn(), c.soundShownOn);
    EXPECT_EQ(save::read(*prefs, save::Sonido), c.sonidoAfter);
    // Holds for the fresh store too: starting the menu writes the value it settled on, even when
    // nothing was stored.
    EXPECT_TRUE(prefs->hasKey(save::Sonido.name));
    EXPECT_EQ(menu().gameObject().GetComponent<engine::AudioSource>()->mute(), !c.soundShownOn);
    // This switch reads the other way round from the sound one: on means that the music is
    // stopped.
    EXPECT_EQ(menu().musicToggleUI->isOn(), c.musicShownOn);
    EXPECT_EQ(save::read(*prefs, save::Musica), c.musicaAfter);
    EXPECT_TRUE(prefs->hasKey(save::Musica.name));
    EXPECT_EQ(menu().musica->isPlaying(), c.musicaAfter == 1);
}

// Only a stored 1 counts as on. In the last case 5 and -1 both come back as 0, so the menu also
// tidies the stored value.
INSTANTIATE_TEST_SUITE_P(
    Stored, MenuAudioTest,
    ::testing::Values(AudioCase{"FreshStore", std::nullopt, std::nullopt, true, 1, false, 1},
                      AudioCase{"BothOn", 1, 1, true, 1, false, 1},
                      AudioCase{"BothOff", 0, 0, false, 0, true, 0},
                      AudioCase{"OddValuesCountAsOff", 5, -1, false, 0, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, WithSoundOffNothingIsHeardUntilTheSwitchTurnsItOn) {
    prefs->setInt(save::Sonido.name, 0);
    openMenu();
    tap("MostrarCharSelect");
    // Lets the panel finish sliding in, so that the finger lands on the skin's button at its final
    // place.
    seconds(0.6);
    tap("Perso1");
    backKey();
    seconds(0.6);
    EXPECT_EQ(oneShots(menu().swoosh), 0);
    EXPECT_EQ(oneShots(menu().click), 0);

    tap("soundToggleUI");
    auto* sonido = menu().gameObject().GetComponent<engine::AudioSource>();
    EXPECT_TRUE(menu().soundToggleUI->isOn());
    EXPECT_EQ(save::read(*prefs, save::Sonido), 1);
    EXPECT_FALSE(sonido->mute());
    // Turning the sound on is itself heard, since the source is no longer muted when the click
    // plays.
    EXPECT_EQ(oneShots(menu().switchToggle), 1);

    tap("soundToggleUI");
    EXPECT_FALSE(menu().soundToggleUI->isOn());
    EXPECT_EQ(save::read(*prefs, save::Sonido), 0);
    EXPECT_TRUE(sonido->mute());
    // Still 1: turning the sound off adds no click of its own.
    EXPECT_EQ(oneShots(menu().switchToggle), 1);
}

TEST_F(MenuTest, MusicSwitchStopsAndRestartsTheMusicSilently) {
    openMenu();
    // Remembers the length of the log, so that the scan at the end covers only what the two taps
    // added.
    size_t before = eng.audioLog().size();
    tap("musicToggleUI");
    EXPECT_TRUE(menu().musicToggleUI->isOn());
    EXPECT_EQ(save::read(*prefs, save::Musica), 0);
    EXPECT_FALSE(menu().musica->isPlaying());
    tap("musicToggleUI");
    EXPECT_FALSE(menu().musicToggleUI->isOn());
    EXPECT_EQ(save::read(*prefs, save::Musica), 1);
    EXPECT_TRUE(menu().musica->isPlaying());
    for (size_t i = before; i < eng.audioLog().size(); ++i)
        EXPECT_NE(eng.audioLog()[i].action, "playOneShot") << eng.audioLog()[i].clip;
}

// The switches sit above every panel's veil: a finger flips them while any panel is open.
TEST_F(MenuTest, SwitchesActWhileAnyPanelIsOpen) {
    for (const char* opener : {"MostrarCharSelect", "MostrarQuests", "MostrarInfo"}) {
        SCOPED_TRACE(opener);
        prefs->setInt(save::Sonido.name, 1);
        prefs->setInt(save::Musica.name, 1);
        openMenu();
        tap(opener);
        seconds(0.6);
        tap("soundToggleUI");
        EXPECT_FALSE(menu().soundToggleUI->isOn());
        EXPECT_EQ(save::read(*prefs, save::Sonido), 0);
        tap("musicToggleUI");
        EXPECT_TRUE(menu().musicToggleUI->isOn());
        EXPECT_EQ(save::read(*prefs, save::Musica), 0);
        EXPECT_FALSE(menu().musica->isPlaying());
        tap("reducedMotionToggleUI");
        EXPECT_TRUE(menu().reducedMotionToggleUI->isOn());
        EXPECT_EQ(save::read(*prefs, save::ReducedMotion), 1);
        prefs->setInt(save::ReducedMotion.name, 0);
        // The switches leave the panel's close control uncovered.
        tap("GoBack");
        seconds(0.6);
        EXPECT_FALSE(menu().isPulsado());
    }
}

// Calm mode's switch: off on a store from before it existed, which it leaves without the key;
// each flip writes the key at once, and the next visit shows what is stored. Silent, as the
// music's switch is.
TEST_F(MenuTest, CalmModeSwitchStartsOffWithoutTheKeyAndFlipsIt) {
    openMenu();
    EXPECT_FALSE(menu().reducedMotionToggleUI->isOn());
    EXPECT_FALSE(prefs->hasKey(save::ReducedMotion.name));
    const size_t before = eng.audioLog().size();
    tap("reducedMotionToggleUI");
    EXPECT_TRUE(menu().reducedMotionToggleUI->isOn());
    EXPECT_EQ(prefs->getInt(save::ReducedMotion.name, -1), 1);
    openMenu();
    EXPECT_TRUE(menu().reducedMotionToggleUI->isOn());
    tap("reducedMotionToggleUI");
    EXPECT_FALSE(menu().reducedMotionToggleUI->isOn());
    EXPECT_EQ(prefs->getInt(save::ReducedMotion.name, -1), 0);
    for (size_t i = before; i < eng.audioLog().size(); ++i)
        EXPECT_NE(eng.audioLog()[i].action, "playOneShot") << eng.audioLog()[i].clip;
    // Only a stored 1 is calm: a value mended by hand counts as off.
    prefs->setInt(save::ReducedMotion.name, 7);
    openMenu();
    EXPECT_FALSE(menu().reducedMotionToggleUI->isOn());
}

// The skins panel's veil fades in as the panel slides in, and the requirement text of a locked
// skin shows once the page holding it is in place.
TEST_F(MenuTest, VeilFadesWithItsPanelAndRequirementWaitsForItsPage) {
    openMenu();
    auto* veil = eng.scene().findObject("charSelectPanelVelo")->GetComponent<engine::Image>();
    auto* challengesVeil =
        eng.scene().findObject("challengesPanelVelo")->GetComponent<engine::Image>();
    EXPECT_FALSE(challengesVeil->raycastTarget) << "the challenges panel waits at home";
    EXPECT_EQ(challengesVeil->alpha, 0);
    press("MostrarCharSelect");
    seconds(menu().tiempoTransicion / 2);
    EXPECT_GT(veil->alpha, 0.1f);
    EXPECT_LT(veil->alpha, 0.9f);
    seconds(menu().tiempoTransicion);
    EXPECT_FLOAT_EQ(veil->alpha, 1);
    EXPECT_TRUE(veil->raycastTarget);

    // A locked skin's requirement, then the page turned under it: the requirement shows only
    // while its page is in place.
    press("Perso2");
    frames(2);
    EXPECT_EQ(menu().requisitosLocked->alpha, 1);
    press("ChRightArrow");
    press("Perso4");
    frames(2);
    EXPECT_EQ(menu().requisitosLocked->text, "COMPLETE 6 CHALLENGES TO UNLOCK");
    EXPECT_EQ(menu().requisitosLocked->alpha, 0);
    seconds(0.7);
    EXPECT_EQ(menu().requisitosLocked->alpha, 1);
}

// ---- Panels and the back key ----

TEST_F(MenuTest, BackKeyFirstClosesTheChallengesPanelThenQuits) {
    openMenu();
    const float t = menu().tiempoTransicion;
    backKey();
    EXPECT_FALSE(eng.quitRequested());
    seconds(t - 0.1);
    ASSERT_TRUE(menu().challengesPanel->activeSelf());
    // Still active: the key closes it again instead of quitting.
    backKey();
    // The panel counts as open until its closing wait has ended, so this press still finds
    // something to close.
    EXPECT_FALSE(eng.quitRequested());
    // Since the first key t - 0.1 + 0.15 s and a frame have passed, just over t. It is the first
    // key's wait that hides the panel; the second key's is still running.
    seconds(0.15);
    EXPECT_FALSE(menu().challengesPanel->activeSelf());
    // With no panel left active the key falls through to quitting.
    backKey();
    EXPECT_TRUE(eng.quitRequested());
}

TEST_F(MenuTest, PanelsSlideInAndBackToWhereTheSceneAppliedThem) {
    openMenu();
    const float t = menu().tiempoTransicion;
    // The challenges panel, active from the start, would take the first back key.
    backKey();
    seconds(t + 0.05);
    ASSERT_FALSE(menu().challengesPanel->activeSelf());
    struct Case {
        const char* opener;
        GameObject* panel;
    };
    for (const Case& c : {Case{"MostrarCharSelect", menu().charSelectPanel},
                          Case{"MostrarInfo", menu().infoPanel}}) {
        SCOPED_TRACE(c.opener);
        // Read before the tap, while the panel is still at rest; afterwards it would be a place on
        // the way in.
        const Vec2 home = at(c.panel);
        tap(c.opener);
        EXPECT_TRUE(c.panel->activeSelf());
        EXPECT_TRUE(menu().isPulsado());
        seconds(t);
        EXPECT_EQ(at(c.panel), (Vec2{0, 0}));
        backKey();
        // Stops just short of the end of the slide. The panel stays active and the menu stays
        // blocked until the wait is over, which the next 0.1 s brings.
        seconds(t - 0.05);
        EXPECT_TRUE(c.panel->activeSelf());
        EXPECT_TRUE(menu().isPulsado());
        seconds(0.1);
        EXPECT_FALSE(c.panel->activeSelf());
        EXPECT_FALSE(menu().isPulsado());
        // Compared exactly: a slide that stopped a little short would shift the panel's resting
        // place at each use.
        EXPECT_EQ(at(c.panel), home);
    }
    // The challenges panel shares the skins panel's home.
    const Vec2 home = at(menu().charSelectPanel);
    tap("MostrarQuests");
    seconds(t);
    EXPECT_EQ(at(menu().challengesPanel), (Vec2{0, 0}));
    backKey();
    seconds(t + 0.05);
    EXPECT_EQ(at(menu().challengesPanel), home);
    EXPECT_FALSE(menu().challengesPanel->activeSelf());
}

TEST_F(MenuTest, InfoOpenedOverTheStartingChallengesPanelClosesSecond) {
    openMenu();
    const float t = menu().tiempoTransicion;
    tap("MostrarInfo");
    seconds(t);
    // The back key prefers the challenges panel to the info panel, although the challenges panel
    // is the one out of sight. The player's first press therefore seems to change nothing.
    backKey();
    seconds(t + 0.05);
    EXPECT_FALSE(menu().challengesPanel->activeSelf());
    EXPECT_TRUE(menu().infoPanel->activeSelf());
    EXPECT_EQ(at(menu().infoPanel), (Vec2{0, 0}));
    backKey();
    seconds(t + 0.05);
    EXPECT_FALSE(menu().infoPanel->activeSelf());
    EXPECT_FALSE(eng.quitRequested());
}

TEST_F(MenuTest, TwoQuickBackKeysCloseTwoPanels) {
    openMenu();
    const float t = menu().tiempoTransicion;
    tap("MostrarInfo");
    seconds(t);
    // Both pick the challenges panel, still active; the second wait ends on the info panel.
    backKey();
    seconds(t / 2);
    backKey();
    // Now t + 0.05 s after the first key but only half of t after the second, so one wait has
    // ended and the other has not.
    seconds(t / 2 + 0.05);
    EXPECT_FALSE(menu().challengesPanel->activeSelf());
    EXPECT_TRUE(menu().infoPanel->activeSelf());
    // Takes the clock past the end of the second wait, which picks its panel anew and finds the
    // info panel.
    seconds(t / 2);
    EXPECT_FALSE(menu().infoPanel->activeSelf());
    EXPECT_FALSE(menu().isPulsado());
}

TEST_F(MenuTest, OpeningAPanelPutsItsHighlightOut) {
    prefs->setInt(save::skinsBrillando.name, 1);
    prefs->setInt(save::questsBrillando.name, 1);
    openMenu();
    const float t = menu().tiempoTransicion;
    ASSERT_TRUE(menu().skinsHighlight->activeSelf());
    ASSERT_TRUE(menu().questsHighlight->activeSelf());
    tap("MostrarCharSelect");
    // The skins highlight goes to 2, not 0: 2 means seen, and it keeps a later start from raising
    // the highlight again. The quests highlight below simply returns to 0.
    EXPECT_EQ(save::read(*prefs, save::skinsBrillando), 2);
    EXPECT_FALSE(menu().skinsHighlight->activeSelf());
    EXPECT_TRUE(menu().questsHighlight->activeSelf());
    EXPECT_EQ(oneShots(menu().swoosh), 1);
    backKey();
    seconds(t + 0.05);
    tap("MostrarQuests");
    EXPECT_EQ(save::read(*prefs, save::questsBrillando), 0);
    EXPECT_FALSE(menu().questsHighlight->activeSelf());
    // The back key in between added no swoosh, so the count has risen by just the second opening.
    EXPECT_EQ(oneShots(menu().swoosh), 2);
}

struct HighlightCase {
    const char* name;
    std::optional<int> skinsBrillando, questsBrillando;
    // How many challenges are completed before the menu opens; 17 is enough to unlock a skin.
    int completed;
    bool skinsShown, questsShown;
    int skinsBrillandoAfter;
};

void PrintTo(const HighlightCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuHighlightTest : public MenuTest, public ::testing::WithParamInterface<HighlightCase> {};

TEST_P(MenuHighlightTest, ShowsTheStoredStateAndAFirstUnlock) {
    const HighlightCase& c = GetParam();
    if (c.skinsBrillando)
        prefs->setInt(save::skinsBrillando.name, *c.skinsBrillando);
    if (c.questsBrillando)
        prefs->setInt(save::questsBrillando.name, *c.questsBrillando);
    // Has to come before openMenu(), since the menu looks for a first unlock while it starts.
    completeChallenges(c.completed);
    openMenu();
    EXPECT_EQ(menu().skinsHighlight->activeSelf(), c.skinsShown);
    EXPECT_EQ(menu().questsHighlight->activeSelf(), c.questsShown);
    EXPECT_EQ(save::read(*prefs, save::skinsBrillando), c.skinsBrillandoAfter);
}

// With the same 17 completed, a stored 0 is raised to 1 while a stored 2 stays. A stored 1 remains
// lit even with nothing completed.
INSTANTIATE_TEST_SUITE_P(
    Stored, MenuHighlightTest,
    ::testing::Values(HighlightCase{"NothingYet", std::nullopt, std::nullopt, 0, false, false, 0},
                      HighlightCase{"FirstUnlockRaisesIt", 0, 1, 17, true, true, 1},
                      HighlightCase{"ShownStaysShown", 1, 0, 0, true, false, 1},
                      HighlightCase{"SeenIsNotRaisedAgain", 2, 0, 17, false, false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Play ----

class MenuPlayTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // An empty scene takes the place of the real run: the menu can switch to it, and the
        // builder counts how often that happens.
        eng.registerScene("Run", [this](engine::Scene&) { ++runLoads; });
    }
    int runLoads = 0;
};

TEST_F(MenuPlayTest, PlayPressedTwiceFadesOutOnceAndLoadsTheRunScene) {
    openMenu();
    seconds(1.1);       // the fade-in is over
    tap("MenuTocado");  // clicked in the second of its two frames
    seconds(0.5);
    tap("MenuTocado");
    // The fade was not started over: the screen is black by the time the run scene loads,
    // a second after the first press.
    int sinceClick = 30 + 2;
    float lastAlpha = 0;
    // The limit of 120 ends the loop if the run scene does not load; the checks below then fail
    // instead of the test hanging.
    while (eng.activeSceneName() == "Menu" && sinceClick < 120) {
        // Read before the frame, because the menu and its fade are gone once the scene has
        // changed.
        lastAlpha = menu().transicion->alpha;
        frames(1);
        ++sinceClick;
    }
    EXPECT_EQ(eng.activeSceneName(), "Run");
    EXPECT_EQ(runLoads, 1);
    // A fade begun again at frame 32 would have had only about 28 of its 60 frames by now and
    // would be far from black.
    EXPECT_GT(lastAlpha, 0.99f);
    EXPECT_NEAR(sinceClick, 60, 1);
}

TEST_F(MenuPlayTest, PlayDoesNothingWhileAPanelIsOpenOrClosing) {
    openMenu();
    const float t = menu().tiempoTransicion;
    tap("MostrarCharSelect");
    // Pressed from code because the open panel covers the play button; a finger's tap would not
    // get through to it.
    press("MenuTocado");
    // Longer than the one-second fade-out, so a play wrongly accepted would have changed the scene
    // by now.
    seconds(1.2);
    EXPECT_EQ(eng.activeSceneName(), "Menu");
    // Closes the skins panel, which comes before the challenges panel in the back key's order.
    backKey();
    seconds(t / 2);
    press("MenuTocado");
    seconds(1.2);
    EXPECT_EQ(eng.activeSceneName(), "Menu");
    // Not even a fade was started, so the ignored presses leave nothing on the screen.
    EXPECT_FLOAT_EQ(menu().transicion->alpha, 0);
    EXPECT_EQ(runLoads, 0);
    // Once closed, play works, even with the challenges panel still resting at its home.
    ASSERT_TRUE(menu().challengesPanel->activeSelf());
    press("MenuTocado");
    seconds(1.05);
    EXPECT_EQ(runLoads, 1);
}

TEST_F(MenuPlayTest, PanelButtonsDoNothingDuringTheFadeOut) {
    openMenu();
    press("MenuTocado");
    seconds(0.3);
    for (const char* opener : {"MostrarCharSelect", "MostrarInfo"})
        press(opener);
    // The first press has already claimed the menu, so the openers return without showing a panel
    // or playing a sound.
    EXPECT_FALSE(menu().charSelectPanel->activeSelf());
    EXPECT_FALSE(menu().infoPanel->activeSelf());
    EXPECT_EQ(oneShots(menu().swoosh), 0);
}

// ---- The map overlay ----

TEST_F(MenuTest, MapClosesWithinHalfASecondEvenWhenShownAgainMeanwhile) {
    openMenu();
    tap("MostrarInfo");
    seconds(menu().tiempoTransicion);
    tap("MostrarInfoMap");
    GameObject* map = menu().infoMap;
    ASSERT_TRUE(map->activeSelf());
    // The argument asks for inactive children as well, so the check covers the whole overlay.
    auto images = map->GetComponentsInChildren<engine::Image>(true);
    auto allAt = [&](float alpha) {
        return std::all_of(images.begin(), images.end(),
                           [&](engine::Image* i) { return std::abs(i->alpha - alpha) < 1e-3f; });
    };
    EXPECT_TRUE(allAt(1));

    tap("CerrarInfoMap");  // clicked in the second of its two frames
    seconds(0.2);
    // Pressed 12 frames after the click, in the middle of closing. It must not cancel the closing,
    // which hides the map on its first schedule.
    press("MostrarInfoMap");
    EXPECT_TRUE(map->activeSelf());
    frames(5);  // 0.283 s after the click
    EXPECT_TRUE(map->activeSelf());
    frames(9);  // 0.433 s: the closing animation is over before the map goes
    EXPECT_TRUE(map->activeSelf());
    // The animation has already faded the pictures out here, so hiding the map a few frames later
    // is not seen as a jump.
    EXPECT_TRUE(allAt(0));
    frames(5);  // 0.517 s
    EXPECT_FALSE(map->activeSelf());

    // Shown again, it is whole.
    tap("MostrarInfoMap");
    EXPECT_TRUE(map->activeSelf());
    // Being shown has to undo the fade, as the closing left the pictures at alpha 0.
    EXPECT_TRUE(allAt(1));
    EXPECT_EQ(at(map), (Vec2{0, 0}));
}

// ---- Skins ----

constexpr engine::Color kUnlockedTint{255, 255, 255, 225};
// The last number is the picture's opacity: 170 / 255 is about 0.67 for a locked skin, against 225
// / 255, about 0.88, for an unlocked one.
constexpr engine::Color kLockedTint{10, 10, 10, 170};

// The menu puts a tint's opacity into the image's own alpha and leaves the colour's at 255, so the
// two parts are checked apart.
void expectTint(GameObject* picture, engine::Color tint) {
    auto* img = picture->GetComponent<engine::Image>();
    EXPECT_EQ(img->color, (engine::Color{tint.r, tint.g, tint.b, 255}));
    EXPECT_NEAR(img->alpha, tint.a / 255.0f, 1e-6f);
}

TEST_F(MenuTest, NewPlayerHasOnlyTheFirstSkinAndLockedOnesKeepTheChoice) {
    openMenu();
    const int thresholds[] = {menu().numChallengesSkin2, menu().numChallengesSkin3,
                              menu().numChallengesSkin4, menu().numChallengesSkin5,
                              menu().numChallengesSkin6};
    GameObject* pictures[] = {menu().objSkin2, menu().objSkin3, menu().objSkin4, menu().objSkin5,
                              menu().objSkin6};
    EXPECT_TRUE(menu().skinUnlocked(1));
    for (int n = 2; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_GE(thresholds[n - 2], 1);
        EXPECT_FALSE(menu().skinUnlocked(n));
        expectTint(pictures[n - 2], kLockedTint);
    }
    EXPECT_EQ(menu().textoCompletadas->text, "Completed: 0");

    tap("MostrarCharSelect");
    seconds(menu().tiempoTransicion);
    ASSERT_EQ(selector(), menu().primeraPos.xy());
    tap("Perso2");
    EXPECT_EQ(selector(), menu().primeraPos.xy()) << "the frame stays on the chosen skin";
    EXPECT_EQ(menu().requisitosLocked->text,
              "COMPLETE " + std::to_string(thresholds[0]) + " CHALLENGES TO UNLOCK");
    EXPECT_EQ(storedSkin(), 1);
    EXPECT_EQ(oneShots(menu().click), 1);

    // Closing puts the selector back on the saved skin.
    tap("GoBack");
    EXPECT_EQ(selector(), menu().primeraPos.xy());
    EXPECT_EQ(menu().requisitosLocked->text, "");
}

TEST_F(MenuTest, EachSkinUnlocksAtItsOwnThresholdAndIsTintedSo) {
    // This first visit serves only to read the threshold; the second one starts with the
    // challenges completed.
    openMenu();
    const int count = menu().numChallengesSkin3;
    completeChallenges(count);
    openMenu();
    const int thresholds[] = {menu().numChallengesSkin2, menu().numChallengesSkin3,
                              menu().numChallengesSkin4, menu().numChallengesSkin5,
                              menu().numChallengesSkin6};
    GameObject* pictures[] = {menu().objSkin2, menu().objSkin3, menu().objSkin4, menu().objSkin5,
                              menu().objSkin6};
    EXPECT_EQ(menu().completadas(), count);
    EXPECT_EQ(menu().textoCompletadas->text, "Completed: " + std::to_string(count));
    for (int n = 2; n <= 6; ++n) {
        SCOPED_TRACE(n);
        // The threshold itself is enough: exactly numChallengesSkin3 challenges are completed, and
        // skin 3 must be open.
        bool unlocked = count >= thresholds[n - 2];
        EXPECT_EQ(menu().skinUnlocked(n), unlocked);
        expectTint(pictures[n - 2], unlocked ? kUnlockedTint : kLockedTint);
    }
    EXPECT_TRUE(menu().skinUnlocked(3));
    // Together with the line above this makes sure that the loop met both an open and a locked
    // skin.
    EXPECT_FALSE(menu().skinUnlocked(6));
}

// A slot that finds its challenge's count reached when it starts completes it: the count and
// the skins it unlocks follow at once, not at the next visit of the menu.
TEST_F(MenuTest, AChallengeASlotCompletesCountsAtOnce) {
    const int n = challenges::kJump99Times;
    prefs->setInt(save::Casilla_1.name, 1);
    prefs->setInt(save::PrimeraMision.name, n);
    prefs->setInt(save::myList(n), 1);
    prefs->setInt(save::Mision(n), challenges::mision(n).total);
    openMenu();
    ASSERT_EQ(prefs->getInt(save::Mision(n), 0), challenges::kCompletado)
        << "the slot completed it";
    EXPECT_EQ(menu().completadas(), 1);
    EXPECT_EQ(menu().textoCompletadas->text, "Completed: 1");
    EXPECT_EQ(menu().skinUnlocked(2), menu().numChallengesSkin2 <= 1);
}

TEST_F(MenuTest, OnlyChallengesGivenToASlotCount) {
    prefs->setInt(save::Mision(9), 100);
    prefs->setInt(save::Mision(10), 100);
    prefs->setInt(save::myList(10), 1);
    prefs->setInt(save::Mision(11), 50);
    prefs->setInt(save::myList(11), 1);
    openMenu();
    // Of the three, challenge 9 is at 100 but was not given to a slot, and 11 was given but stands
    // at 50. Only 10 meets both conditions.
    EXPECT_EQ(menu().completadas(), 1);
    EXPECT_EQ(menu().textoCompletadas->text, "Completed: 1");
}

TEST_F(MenuTest, SecondSkinWidensTheDrawAtEveryStart) {
    openMenu();
    EXPECT_FALSE(prefs->hasKey(save::masDeUnaSkin.name));
    completeChallenges(save::challengeCount);
    for (int visit = 0; visit < 2; ++visit) {
        // Removed before each visit, so the menu has to write it at every start and not just at
        // the moment of an unlock.
        prefs->deleteKey(save::masDeUnaSkin.name);
        openMenu();
        EXPECT_EQ(save::read(*prefs, save::masDeUnaSkin), 1) << "visit " << visit;
    }
}

// Turning the page chooses nothing: the frame stays with the chosen skin and shows only on the
// page that holds it, once that page is in place; on page 2 a skin unlocked is chosen by a tap
// and the frame goes with it, a locked one only shows its requirement.
struct PageCase {
    const char* name;
    int completed;
    int skinAfterTap;  // after a tap on skin 4
    bool requirementShown;
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuPageTest : public MenuTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(MenuPageTest, TurningThePageChoosesNothingAndTheFrameFollowsTheChosenSkin) {
    completeChallenges(GetParam().completed);
    openMenu();
    tap("MostrarCharSelect");
    seconds(menu().tiempoTransicion);
    ASSERT_TRUE(menu().posicionSelector->activeSelf()) << "on skin 1, on page 1";
    tap("ChRightArrow");
    EXPECT_EQ(menu().pagina(), 2);
    EXPECT_TRUE(menu().segundaPaginaSkins->activeSelf());
    EXPECT_TRUE(menu().primeraPaginaSkins->activeSelf());  // the page sliding away stays
    EXPECT_TRUE(menu().ChLeftArrow->interactable);
    EXPECT_FALSE(menu().ChRightArrow->interactable);
    EXPECT_EQ(storedSkin(), 1) << "turning the page chooses nothing";
    EXPECT_EQ(menu().requisitosLocked->text, "");
    EXPECT_FALSE(menu().posicionSelector->activeSelf()) << "no frame over a sliding page";
    seconds(0.6);
    EXPECT_EQ(at(menu().segundaPaginaSkins), (Vec2{0, 0}));
    EXPECT_EQ(at(menu().primeraPaginaSkins), menu().posFinalPagina1);
    EXPECT_FALSE(menu().posicionSelector->activeSelf()) << "skin 1 is not on page 2";

    tap("Perso4");
    frames(1);
    EXPECT_EQ(storedSkin(), GetParam().skinAfterTap);
    EXPECT_EQ(
        menu().requisitosLocked->text,
        GetParam().requirementShown
            ? "COMPLETE " + std::to_string(menu().numChallengesSkin4) + " CHALLENGES TO UNLOCK"
            : "");
    EXPECT_EQ(menu().posicionSelector->activeSelf(), GetParam().skinAfterTap == 4);
    if (GetParam().skinAfterTap == 4) {
        EXPECT_EQ(selector(), menu().primeraPos.xy()) << "on skin 4, the first slot of page 2";
    }

    // Closing on page 2 with skin 1 saved goes back to page 1, the frame on it.
    if (GetParam().skinAfterTap == 1) {
        tap("GoBack");
        EXPECT_EQ(menu().pagina(), 1);
        EXPECT_EQ(selector(), menu().primeraPos.xy());
        EXPECT_EQ(menu().requisitosLocked->text, "");
        EXPECT_TRUE(menu().primeraPaginaSkins->activeSelf());
    }
}

INSTANTIATE_TEST_SUITE_P(Skins, MenuPageTest,
                         ::testing::Values(PageCase{"Unlocked", save::challengeCount, 4, false},
                                           PageCase{"Locked", 0, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, SavedSkinFiveShowsPageOneUntilThePlayerTurnsIt) {
    prefs->setInt(save::Skin.name, 5);
    completeChallenges(save::challengeCount);
    openMenu();
    const float t = menu().tiempoTransicion;
    // Page 0 means that no page has been turned yet; the first page is shown meanwhile.
    EXPECT_EQ(menu().pagina(), 0);
    // Skin 5 is the second of its page (4, 5, 6), so the selector stands in the second slot even
    // while page 1 is showing.
    EXPECT_EQ(selector(), menu().segundaPos.xy());
    EXPECT_TRUE(menu().primeraPaginaSkins->activeSelf());
    EXPECT_FALSE(menu().segundaPaginaSkins->activeSelf());
    EXPECT_FALSE(menu().ChLeftArrow->interactable);

    tap("MostrarCharSelect");
    seconds(t);
    tap("GoBack");
    seconds(t + 0.05);
    EXPECT_EQ(menu().pagina(), 0);
    EXPECT_TRUE(menu().primeraPaginaSkins->activeSelf());
    EXPECT_FALSE(menu().segundaPaginaSkins->activeSelf());
    // Opening and closing without turning the page must not store skin 2, whose slot the selector
    // occupies.
    EXPECT_EQ(storedSkin(), 5);

    // Turned to page 2, skin 5 is chosen again and the panel closes and reopens on page 2.
    tap("MostrarCharSelect");
    seconds(t);
    tap("ChRightArrow");
    EXPECT_EQ(storedSkin(), 5);
    seconds(0.6);
    tap("GoBack");
    // Page 1 was left active while it slid away; closing on page 2 switches it off, so that the
    // panel reopens with one page.
    EXPECT_FALSE(menu().primeraPaginaSkins->activeSelf());
    seconds(t + 0.05);
    tap("MostrarCharSelect");
    EXPECT_EQ(menu().pagina(), 2);
    EXPECT_TRUE(menu().segundaPaginaSkins->activeSelf());
    EXPECT_FALSE(menu().primeraPaginaSkins->activeSelf());
    EXPECT_TRUE(menu().ChLeftArrow->interactable);
    EXPECT_FALSE(menu().ChRightArrow->interactable);
}

TEST_F(MenuTest, SelectorIgnoresUnknownSkinsPagesAndPlaces) {
    openMenu();
    const Vec2 first = menu().primeraPos.xy();
    // Called directly, since the test wants a number that none of the six skins has. The click is
    // heard, but selector and store stay as they are.
    menu().Perso(7);
    EXPECT_EQ(selector(), first);
    EXPECT_EQ(storedSkin(), 1);
    EXPECT_EQ(oneShots(menu().click), 1);

    // A direction the selector does not know leaves the page as it was.
    menu().CambiarPaginaSkins("arriba");
    EXPECT_EQ(menu().pagina(), 0);

    // A selector at none of the slots stays put and clicks nothing.
    menu().posicionSelector->GetComponent<engine::RectTransform>()->anchoredPosition = {5, 5};
    menu().Perso(2);
    EXPECT_EQ(selector(), (Vec2{5, 5}));
    // Still the one click of the unknown skin above.
    EXPECT_EQ(oneShots(menu().click), 1);
}

TEST_F(MenuTest, ChosenSkinReachesTheRunner) {
    // Registers the real scenes, so this test goes on into the real run. It comes before
    // openMenu(), which adds a menu scene only when there is none.
    scenes::registerScenes(eng, {});
    completeChallenges(save::challengeCount);
    openMenu();
    tap("MostrarCharSelect");
    seconds(menu().tiempoTransicion);
    tap("Perso2");
    EXPECT_EQ(storedSkin(), 2);
    // The skin is stored at the tap; the panel still has to be closed, because play is ignored
    // while one is open.
    backKey();
    seconds(menu().tiempoTransicion + 0.05);
    tap("MenuTocado");
    seconds(1.1);
    ASSERT_EQ(eng.activeSceneName(), "Run");
    // Gives the new scene time to start, as the runner has to read the stored skin before its
    // animator is looked at.
    frames(2);
    auto* runner = eng.scene().findFirst<playerController>();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->gameObject().GetComponent<engine::Animator>()->controller()->name, "korvak");
}

}  // namespace
