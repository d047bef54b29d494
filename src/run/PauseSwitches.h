// The pause panel's sound and music switches: the menu's two, on the same keys and in the same
// sense (the music switch is on while the music is off), acting at once. Sound off mutes every
// source of the run's effects, cutting what is playing; on unmutes them and plays the switch's
// sound. Music off stops the run's music; on lets it come back as the run resumes, as a paused
// track does.
#pragma once

#include <vector>

#include "engine/audio.h"
#include "engine/scene.h"

namespace engine {
class Toggle;
}

class PauseSwitches : public engine::ComponentOf<PauseSwitches> {
public:
    engine::Toggle* soundToggleUI = nullptr;
    engine::Toggle* musicToggleUI = nullptr;
    // Every source the run's effects play on; the first plays the switch's sound.
    std::vector<engine::AudioSource*> efectos;
    engine::AudioSource* musica = nullptr;
    engine::ClipPtr switchToggle;

    void Awake() override;
    // Each time the panel opens, the switches show the store as it is.
    void OnEnable() override;

    void soundToggle();
    void musicToggle();
};
