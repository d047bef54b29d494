// The music of a scene: a looping track on an object of its own, which the scene's controller
// plays, pauses and stops.
#pragma once

#include <string>

#include "engine/audio.h"
#include "engine/scene.h"

namespace scenes {

inline constexpr const char* kMenuMusic = "music_menu";
inline constexpr const char* kRunMusic = "music_run";

// An object "musica" with a source that loops the sound named `clip` at `volume`.
engine::AudioSource& musicSource(engine::Scene& s, const std::string& clip, float volume);

// Starts making the music of the scene a start opens with ("Menu" or "Run") on a thread of its
// own: making it is most of a start's work, and the first picture need not wait for it.
void makeMusicAhead(const std::string& firstScene);

}  // namespace scenes
