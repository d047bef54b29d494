#include "engine/sdl/mixer_audio.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/log.h"

namespace engine {
namespace {

constexpr int kMixerChannels = 32;

int mixVolume(float volume) {
    return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

MixerAudio::MixerAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        throw std::runtime_error(fmt::format("cannot start SDL audio: {}", SDL_GetError()));
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        std::string why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw std::runtime_error(fmt::format("cannot open the sound device: {}", why));
    }
    // The device may have granted another format than the one asked for; clips follow it.
    Mix_QuerySpec(&frequency_, &format_, &channels_);
    Mix_AllocateChannels(kMixerChannels);
    starts_.assign(kMixerChannels, 0);
    paused_.assign(kMixerChannels, false);
}

MixerAudio::~MixerAudio() {
    Mix_HaltChannel(-1);
    for (auto& [key, c] : chunks_) {
        if (c.chunk)
            Mix_FreeChunk(c.chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::chunkFor(const AudioClip& clip) {
    auto key = std::make_pair(&clip, clip.samples.size());
    if (auto it = chunks_.find(key); it != chunks_.end())
        return it->second.chunk;
    if (clip.samples.empty())
        return nullptr;

    Converted& c = chunks_[key];  // a clip that cannot be converted stays silent, warned once
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, clip.sampleRate, format_, Uint8(channels_),
                          frequency_) < 0) {
        log::warn(fmt::format("cannot convert sound \"{}\" ({} Hz): {}", clip.name, clip.sampleRate,
                              SDL_GetError()));
        return nullptr;
    }
    size_t bytes = clip.samples.size() * sizeof(float);
    c.data.resize(bytes * size_t(cvt.len_mult));
    std::memcpy(c.data.data(), clip.samples.data(), bytes);
    cvt.buf = c.data.data();
    cvt.len = int(bytes);
    if (cvt.needed)
        SDL_ConvertAudio(&cvt);
    c.data.resize(size_t(cvt.len_cvt));
    c.chunk = Mix_QuickLoad_RAW(c.data.data(), Uint32(c.data.size()));
    return c.chunk;
}

int MixerAudio::channelOf(int voice) const {
    if (voice < 0)
        return -1;
    int channel = voice % kMixerChannels;
    return starts_[channel] == voice / kMixerChannels ? channel : -1;
}

int MixerAudio::start(const AudioClip& clip, float volume, bool loop) {
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk)
        return -1;
    // Pick the channel first, so its volume is set before the first sample is mixed.
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0)
        return -1;  // every channel is busy
    Mix_Volume(channel, mixVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0)
        return -1;
    if (allPaused_)
        Mix_Pause(channel);
    paused_[channel] = false;
    starts_[channel] = starts_[channel] % (INT_MAX / kMixerChannels - 1) + 1;
    return starts_[channel] * kMixerChannels + channel;
}

void MixerAudio::stop(int voice) {
    if (int channel = channelOf(voice); channel >= 0)
        Mix_HaltChannel(channel);
}

void MixerAudio::pause(int voice) {
    if (int channel = channelOf(voice); channel >= 0) {
        paused_[channel] = true;
        Mix_Pause(channel);
    }
}

void MixerAudio::resume(int voice) {
    if (int channel = channelOf(voice); channel >= 0) {
        paused_[channel] = false;
        if (!allPaused_)
            Mix_Resume(channel);
    }
}

void MixerAudio::setVolume(int voice, float volume) {
    if (int channel = channelOf(voice); channel >= 0)
        Mix_Volume(channel, mixVolume(volume));
}

bool MixerAudio::isPlaying(int voice) const {
    int channel = channelOf(voice);
    return channel >= 0 && Mix_Playing(channel) && !Mix_Paused(channel);
}

void MixerAudio::pauseAll() {
    allPaused_ = true;
    Mix_Pause(-1);
}

void MixerAudio::resumeAll() {
    allPaused_ = false;
    for (int channel = 0; channel < kMixerChannels; ++channel) {
        if (!paused_[channel])
            Mix_Resume(channel);
    }
}

}  // namespace engine
