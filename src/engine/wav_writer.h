// A sound output's recording as a WAV file: 16-bit PCM, stereo, 44.1 kHz.
#pragma once

#include <cstdio>
#include <string>

#include "engine/audio.h"

namespace engine {

class WavWriter : public AudioSink {
public:
    WavWriter() = default;
    ~WavWriter() override;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates (or empties) the file. False, with `error` naming the path and the fault, when it
    // cannot.
    bool open(const std::string& path, std::string& error);
    void write(const int16_t* samples, size_t frames) override;
    // Puts the lengths in the header and closes the file. False, with `error` naming the path and
    // the fault, when any write failed.
    bool finish(std::string& error);

private:
    bool fail(const char* what);
    std::string path_;
    std::FILE* file_ = nullptr;
    uint64_t frames_ = 0;
    std::string error_;  // the first fault
};

}  // namespace engine
