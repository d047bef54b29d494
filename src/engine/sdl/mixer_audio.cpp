/*
 * Opens SDL's default sound device and has its callback fill each buffer straight from the Mixer,
 * which must therefore outlive this object.
 */
#include "engine/sdl/mixer_audio.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string>

namespace engine {

MixerDevice::MixerDevice(Mixer& mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        throw std::runtime_error(fmt::format("cannot start SDL audio: {}", SDL_GetError()));
    }
    SDL_AudioSpec want{};
    want.freq = Mixer::kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &MixerDevice::pull;
    want.userdata = &mixer;
    // No format change allowed: SDL converts to the hardware, the mixer always makes 44.1 kHz.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
        // Copied before the shutdown below can change SDL's error text. A throwing constructor
        // runs no destructor, so the subsystem is released here.
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw std::runtime_error(fmt::format("cannot open the sound device: {}", error));
    }
    SDL_PauseAudioDevice(device_, 0);
}

MixerDevice::~MixerDevice() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerDevice::pull(void* mixer, Uint8* stream, int bytes) {
    // Bytes become stereo frames of four bytes: 4096 bytes ask for 1024 frames.
    static_cast<Mixer*>(mixer)->render(reinterpret_cast<int16_t*>(stream),
                                       size_t(bytes) / (2 * sizeof(int16_t)));
}

}  // namespace engine
