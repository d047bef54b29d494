// The music of a scene: a looping track on an object of its own, which the scene's controller
// plays, pauses and stops.
#pragma once

#include <string>

#include "engine/audio.h"
#include "engine/scene.h"

namespace scenes {

// An object "musica" with a source that loops the sound named `clip` at `volume`.
engine::AudioSource& musicSource(engine::Scene& s, const std::string& clip, float volume);

}  // namespace scenes
