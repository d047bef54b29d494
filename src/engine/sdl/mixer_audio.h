// The SDL backend's sound device, on SDL's own audio: the engine's mixer fills every buffer.
#pragma once

#include <SDL.h>

#include "engine/mixer.h"

namespace engine {

// Opens the sound device for the whole of its life at exactly the mixer's format, 44.1 kHz
// 16-bit stereo (SDL converts for hardware that runs otherwise), and plays the engine's Mixer on
// it from the device's own thread: the window hears the very samples a recording gets.
class MixerDevice {
public:
    explicit MixerDevice(Mixer& mixer);  // throws std::runtime_error when there is no sound device
    ~MixerDevice();
    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;

private:
    static void pull(void* mixer, Uint8* stream, int bytes);
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace engine
