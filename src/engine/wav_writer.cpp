/*
 * Streams 16-bit stereo PCM into a WAV file. open() writes a header with zero lengths, write()
 * appends blocks and counts frames, and finish() goes back to fill in the lengths and closes the
 * file. The first error is kept in error_, turns later writes into no-ops and comes back from
 * finish().
 */
#include "engine/wav_writer.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/mixer.h"
#include "engine/output_file.h"

namespace engine {
namespace {

constexpr uint32_t kChannels = 2;
constexpr uint32_t kBytesPerFrame = kChannels * 2;
// The RIFF size is the data plus 36 header bytes, so taking 36 off here keeps the sum in header()
// from wrapping.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;  // the RIFF size is 32 bits

// Shifting puts the low byte first whatever the machine's own byte order.
void put32(unsigned char* at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(v >> (8 * i));
}

void put16(unsigned char* at, uint16_t v) {
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
}

void header(unsigned char (&h)[44], uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, kChannels);
    put32(h + 24, Mixer::kRate);
    put32(h + 28, Mixer::kRate * kBytesPerFrame);
    put16(h + 32, kBytesPerFrame);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
}

}  // namespace

// An error is lost here; a caller that wants it calls finish() first, after which this call finds
// no file.
WavWriter::~WavWriter() {
    std::string ignored;
    finish(ignored);
}

// Must directly follow the failed call, before anything else changes errno.
bool WavWriter::fail(const char* what) {
    if (error_.empty())
        error_ = fmt::format("cannot {} '{}': {}", what, path_, std::strerror(errno));
    return false;
}

bool WavWriter::open(const std::string& path, std::string& error) {
    path_ = path;
    std::error_code ec;
    // With ec a failed query does not throw; it counts as no folder, and opening the file decides.
    if (std::filesystem::is_directory(path, ec)) {
        error = fmt::format("cannot write '{}': it is a folder", path);
        return false;
    }
    std::string why;
    file_ = openOutputFile(path, why);
    if (!file_) {
        error = fmt::format("cannot write '{}': {}", path, why);
        return false;
    }
    unsigned char h[44];
    header(h, 0);
    if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) {
        fail("write");
        error = error_;
        std::fclose(file_);
        file_ = nullptr;
        return false;
    }
    return true;
}

void WavWriter::write(const int16_t* samples, size_t frames) {
    if (!file_ || !error_.empty())
        return;
    // A block that would pass the limit is refused whole, so the byte count in finish() fits 32
    // bits.
    if ((frames_ + frames) * kBytesPerFrame > kMaxDataBytes) {
        error_ = fmt::format("cannot write '{}': longer than a WAV file can hold", path_);
        return;
    }
    // WAV is little-endian.
    std::vector<unsigned char> bytes(frames * kBytesPerFrame);
    // The cast keeps the bits: -2 becomes 0xFFFE and is stored as FE FF.
    for (size_t i = 0; i < frames * kChannels; ++i)
        put16(bytes.data() + 2 * i, static_cast<uint16_t>(samples[i]));
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
        fail("write");
    frames_ += frames;
}

bool WavWriter::finish(std::string& error) {
    if (file_) {
        unsigned char h[44];
        header(h, uint32_t(frames_ * kBytesPerFrame));
        // A pipe cannot be gone back over: its header keeps the lengths of an open-ended stream.
        if (std::fseek(file_, 0, SEEK_SET) != 0) {
            if (errno != ESPIPE)
                fail("write");
        } else if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) {
            fail("write");
        }
        // Closing flushes what is still buffered, so a full disk may show only here.
        if (std::fclose(file_) != 0)
            fail("write");
        file_ = nullptr;
    }
    error = error_;
    return error_.empty();
}

}  // namespace engine
