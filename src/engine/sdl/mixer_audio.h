// The SDL backend's sound device, on SDL2_mixer.
#pragma once

#include <SDL.h>

#include "engine/mixer.h"

namespace engine {

// Opens the sound device for the whole of its life at exactly the mixer's format, 44.1 kHz
// 16-bit stereo (SDL converts for hardware that runs otherwise), and plays the engine's Mixer on
// it through SDL2_mixer's music hook: the window hears the very samples a recording gets.
class MixerDevice {
public:
    explicit MixerDevice(Mixer& mixer);  // throws std::runtime_error when there is no sound device
    ~MixerDevice();
    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;

private:
    static void pull(void* mixer, Uint8* stream, int bytes);
};

}  // namespace engine
