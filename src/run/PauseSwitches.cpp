/*
 * Flips the stored sound and music settings from the pause panel and applies them to the run's
 * sources, while OnEnable sets both switches from the store again.
 */
#include "run/PauseSwitches.h"

#include <cassert>

#include "engine/engine.h"
#include "engine/ui.h"
#include "save/SaveKeys.h"

void PauseSwitches::Awake() {
    assert(soundToggleUI && musicToggleUI && !efectos.empty() && musica &&
           "the pause panel wires its switches, the run's sources and its music");
}

void PauseSwitches::OnEnable() {
    const engine::Prefs& prefs = engine().prefs();
    soundToggleUI->setIsOn(save::soundOn(prefs));
    musicToggleUI->setIsOn(save::read(prefs, save::Musica) != 1);
}

void PauseSwitches::soundToggle() {
    const bool on = save::flip(engine().prefs(), save::Sonido);
    for (engine::AudioSource* source : efectos)
        source->setMute(!on);
    // Switching off plays nothing, since the sources have just been muted; front() relies on
    // Awake's check that efectos is not empty.
    if (on && switchToggle)
        efectos.front()->PlayOneShot(switchToggle, 1);
}

void PauseSwitches::musicToggle() {
    // Music switched on comes back when the run resumes, not under the pause panel.
    if (!save::flip(engine().prefs(), save::Musica))
        musica->Stop();
}
