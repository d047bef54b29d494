// The game's sound effects and music, synthesized by code: mono samples in [-1, 1] at 44100 Hz.
//
// Effects: "footstep_0".."footstep_2", "jump_0", "jump_1", "land", "hit", "swoosh", "tap",
// "cancel", "ready", "countdown", "go", "portal", "unlock", "record", "best", "challenge".
// Music (seamless loops, quieter than the effects): "music_run", "music_menu".
#pragma once

#include <string>
#include <vector>

#include "engine/audio.h"

namespace content::sounds {

// A clip by name, made on first use and kept for the life of the process; the same name gives
// the same clip object. Safe to call from several threads. Unknown name: assert (a release build
// gives a null clip, which the engine plays as nothing).
engine::ClipPtr get(const std::string& name);

// A fresh clip made on every call, not kept; the same name always gives the same samples.
// Unknown name: assert (a release build gives an empty clip).
engine::AudioClip make(const std::string& name);

// Starts making these clips on a thread of its own, at once; get() hands them out before they
// are made (not ready() yet). Called at start-up, so that a start need not wait for the music
// before the first picture; a second call waits for the first one's clips. Unknown or already
// made names are left out.
void makeAhead(const std::vector<std::string>& names);

}  // namespace content::sounds
