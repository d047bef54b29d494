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
    engine::Prefs& prefs = engine().prefs();
    const bool on = !save::soundOn(prefs);
    prefs.setInt(save::Sonido.name, on ? 1 : 0);
    for (engine::AudioSource* source : efectos)
        source->setMute(!on);
    if (on && switchToggle)
        efectos.front()->PlayOneShot(switchToggle, 1);
}

void PauseSwitches::musicToggle() {
    engine::Prefs& prefs = engine().prefs();
    if (save::read(prefs, save::Musica) == 1) {
        prefs.setInt(save::Musica.name, 0);
        musica->Stop();
    } else {
        prefs.setInt(save::Musica.name, 1);
    }
}
