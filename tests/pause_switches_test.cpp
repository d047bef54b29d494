// The pause panel's sound and music switches: the menu's keys and sense, shown as stored each
// time the panel opens, acting at once on the run's effects and music.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio.h"
#include "engine/ui.h"
#include "run/PauseSwitches.h"
#include "run_flow_fixture.h"
#include "save/SaveKeys.h"

namespace {

using testsupport::RunFlowTest;

class PauseSwitchesTest : public RunFlowTest {
protected:
    void beginWith(int sonido, int musica) {
        prefs->setInt(save::Sonido.name, sonido);
        prefs->setInt(save::Musica.name, musica);
        begin(1, 1);
        untilRunning();
    }
    void pause() {
        tap("botonDePausa");
        ASSERT_TRUE(run().pausePanel->activeSelf());
    }
    void resume() {
        tap("QuitarPausa");
        untilRunning();
    }
    engine::Toggle& toggle(const std::string& name) {
        return *dynamic_cast<engine::Toggle*>(eng.ui().findControl(name));
    }
    PauseSwitches& switches() { return *run().pausePanel->GetComponent<PauseSwitches>(); }
    engine::AudioSource& runSource() {
        return *run().gameObject().GetComponent<engine::AudioSource>();
    }
};

TEST_F(PauseSwitchesTest, TheSwitchesShowTheStoreInTheMenusSense) {
    struct Case {
        int sonido, musica;
        bool soundOn, musicShownOn;
    };
    for (const Case c : {Case{1, 1, true, false}, Case{0, 0, false, true}, Case{1, 0, true, true},
                         Case{5, 1, false, false}}) {
        SCOPED_TRACE(std::to_string(c.sonido) + "/" + std::to_string(c.musica));
        beginWith(c.sonido, c.musica);
        pause();
        ASSERT_NE(eng.ui().findControl("pausePanel/panel/soundToggleUI"), nullptr);
        ASSERT_NE(eng.ui().findControl("pausePanel/panel/musicToggleUI"), nullptr);
        EXPECT_EQ(toggle("soundToggleUI").isOn(), c.soundOn);
        EXPECT_EQ(toggle("musicToggleUI").isOn(), c.musicShownOn);
        // Changed behind the panel's back (another switch, a mended store): shown at the next
        // opening.
        resume();
        prefs->setInt(save::Sonido.name, c.soundOn ? 0 : 1);
        pause();
        EXPECT_EQ(toggle("soundToggleUI").isOn(), !c.soundOn);
    }
}

// A run begun with sound off, switched on in the pause: the switch's sound plays, and the death
// after it is heard on the run's own source, which began muted. Off again mutes every effect at
// once.
TEST_F(PauseSwitchesTest, SoundSwitchedOnInThePauseIsHeardAtOnce) {
    beginWith(0, 1);
    ASSERT_TRUE(runSource().mute());
    pause();
    tap("soundToggleUI");
    EXPECT_EQ(save::read(*prefs, save::Sonido), 1);
    EXPECT_TRUE(toggle("soundToggleUI").isOn());
    EXPECT_EQ(audioCount("playOneShot", "ready"), 1);
    for (engine::AudioSource* s : switches().efectos)
        EXPECT_FALSE(s->mute()) << s->gameObject().name;
    resume();
    pc().ChocaConObstaculo();
    frames(1);
    EXPECT_EQ(audioCount("playOneShot", "hit"), 1);
    EXPECT_FALSE(runSource().mute());

    // Back under the shield, whose run the pause button waits out: paused from code.
    run().Continuar();
    frames(2);
    run().Pausa();
    frames(1);
    tap("soundToggleUI");
    EXPECT_EQ(save::read(*prefs, save::Sonido), 0);
    EXPECT_FALSE(toggle("soundToggleUI").isOn());
    EXPECT_EQ(audioCount("playOneShot", "ready"), 1) << "switching off is silent";
    ASSERT_GE(switches().efectos.size(), 4u) << "the run's, the runner's, the countdown's, ...";
    for (engine::AudioSource* s : switches().efectos)
        EXPECT_TRUE(s->mute()) << s->gameObject().name;
    EXPECT_FALSE(run().musica->mute()) << "the music is the other switch's";
}

// Music off in the pause stops it for the rest of the run; on again, it comes back with the run
// as a paused track does.
TEST_F(PauseSwitchesTest, MusicSwitchedInThePauseFollowsTheRun) {
    beginWith(1, 1);
    ASSERT_TRUE(run().musica->isPlaying());
    pause();
    tap("musicToggleUI");
    EXPECT_EQ(save::read(*prefs, save::Musica), 0);
    EXPECT_TRUE(toggle("musicToggleUI").isOn());
    resume();
    seconds(0.5);
    EXPECT_FALSE(run().musica->isPlaying());

    pause();
    tap("musicToggleUI");
    EXPECT_EQ(save::read(*prefs, save::Musica), 1);
    EXPECT_FALSE(toggle("musicToggleUI").isOn());
    EXPECT_FALSE(run().musica->isPlaying()) << "paused, as the pause keeps it";
    resume();
    EXPECT_TRUE(run().musica->isPlaying());
}

}  // namespace
