#include "engine/sdl/mixer_audio.h"

#include <SDL_mixer.h>
#include <fmt/format.h>

#include <stdexcept>
#include <string>

namespace engine {

MixerDevice::MixerDevice(Mixer& mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        throw std::runtime_error(fmt::format("cannot start SDL audio: {}", SDL_GetError()));
    }
    // No format change allowed: SDL converts to the hardware, the mixer always makes 44.1 kHz.
    if (Mix_OpenAudioDevice(Mixer::kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        std::string why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw std::runtime_error(fmt::format("cannot open the sound device: {}", why));
    }
    Mix_HookMusic(&MixerDevice::pull, &mixer);
}

MixerDevice::~MixerDevice() {
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerDevice::pull(void* mixer, Uint8* stream, int bytes) {
    static_cast<Mixer*>(mixer)->render(reinterpret_cast<int16_t*>(stream),
                                       size_t(bytes) / (2 * sizeof(int16_t)));
}

}  // namespace engine
