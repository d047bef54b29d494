// The game's sound effects and music, synthesized by code: mono samples in [-1, 1] at 44100 Hz.
//
// Effects: "footstep_0".."footstep_2", "jump_0", "jump_1", "land", "hit", "swoosh", "tap",
// "cancel", "ready", "countdown", "go", "portal", "unlock", "record".
// Music (seamless loops, quieter than the effects): "music_run", "music_menu".
#pragma once

#include <string>

#include "engine/audio.h"

namespace content::sounds {

// A clip by name, made on first use and kept for the life of the process; the same name gives
// the same clip object. Safe to call from several threads. Unknown name: assert (a release build
// gives a null clip, which the engine plays as nothing).
engine::ClipPtr get(const std::string& name);

// A fresh clip made on every call, not kept; the same name always gives the same samples.
// Unknown name: assert (a release build gives an empty clip).
engine::AudioClip make(const std::string& name);

}  // namespace content::sounds
