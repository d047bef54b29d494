/*
 * Creates a scene's looping music source and picks which track to prepare early for the opening
 * scene.
 */
#include "scenes/Music.h"

#include "content/Sounds.h"

namespace scenes {

engine::AudioSource& musicSource(engine::Scene& s, const std::string& clip, float volume) {
    auto& track = s.create("musica").AddComponent<engine::AudioSource>();
    track.clip = content::sounds::get(clip);
    track.loop = true;
    track.volume = volume;
    return track;
}

void makeMusicAhead(const std::string& firstScene) {
    // A name other than these two prepares nothing.
    if (firstScene == "Menu") {
        content::sounds::makeAhead({kMenuMusic});
    } else if (firstScene == "Run") {
        content::sounds::makeAhead({kRunMusic});
    }
}

}  // namespace scenes
