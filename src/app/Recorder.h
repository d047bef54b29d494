// Records a launch as a replay while it plays: each frame's length and window size (through a
// platform that wraps the real one) and every input event the engine applies.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "app/replay.h"
#include "engine/platform.h"

namespace app {

class Recorder {
public:
    // `header`: the settings and the saved state the launch starts with.
    explicit Recorder(Replay header);
    // The frame about to run (1 is the first).
    uint64_t frame() const { return frame_; }
    void frameBegins(double seconds, int width, int height);
    void event(const engine::PlatformEvent& e);
    // The launch from its start to the last frame begun, to be watched from frame `start`.
    Replay replay(uint64_t start) const;

private:
    Replay replay_;
    uint64_t frame_ = 0;
    double seconds_ = -1;
    int width_, height_;
};

// The real backend with every frame's length and window size told to a Recorder.
class RecordingPlatform : public engine::Platform {
public:
    RecordingPlatform(engine::Platform& inner, Recorder& recorder)
        : inner_(inner), recorder_(recorder) {}
    bool headless() const override { return inner_.headless(); }
    double nextFrame(int targetFrameRate) override;
    void pollEvents(std::vector<engine::PlatformEvent>& out) override { inner_.pollEvents(out); }
    int width() const override { return inner_.width(); }
    int height() const override { return inner_.height(); }
    void present(const engine::DrawList& list, const engine::TextureStore& textures) override {
        inner_.present(list, textures);
    }
    bool screenshot(const engine::DrawList& list, const engine::TextureStore& textures,
                    const std::string& path, std::string& error) override {
        return inner_.screenshot(list, textures, path, error);
    }
    engine::AudioOutput& audio() override { return inner_.audio(); }
    FrameTimes lastFrameTimes() const override { return inner_.lastFrameTimes(); }
    std::string rendererName() const override { return inner_.rendererName(); }

private:
    engine::Platform& inner_;
    Recorder& recorder_;
};

// Keeps replays as files in a folder, written off the main loop (a long launch's replay takes
// tens of milliseconds to write): the newest replay given for a name wins. The destructor waits
// for every write given (finish).
class ReplayKeeper {
public:
    explicit ReplayKeeper(std::string folder);
    ~ReplayKeeper();
    ReplayKeeper(const ReplayKeeper&) = delete;
    ReplayKeeper& operator=(const ReplayKeeper&) = delete;

    void keep(const std::string& name, Replay replay);
    // "PATH: why" of the first write that failed since the last call; empty when none did.
    std::string takeFault();
    // Waits for every write given, then takes the fault as takeFault does; keeps nothing more.
    std::string finish();

private:
    void work();

    const std::string folder_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::string, Replay> pending_;
    std::string fault_;
    bool stopping_ = false;
    std::thread worker_;
};

// Writes `text` to `path` as a new file of mode 0600 that replaces the old one at once (a file
// beside it, then renamed): never written through a symbolic link, never seen half-written.
bool writeFileAtomically(const std::string& path, const std::string& text, std::string& error);

// The longest text a replay carries as it is; the game writes none longer than 19 bytes (the
// "ultimoDia" date).
inline constexpr size_t kMaxReplayText = 64;

// The saved values a replay carries of a store's `entries`: those of the game's own keys (it
// reads no other), each text longer than kMaxReplayText carried as an empty text, which every
// key reads as it reads the long one (an integer key's text as its default, an unreadable day
// as a day long past). So a replay holds at most every key the game has, each a few bytes.
std::vector<std::pair<std::string, std::variant<int, std::string>>> playedPrefs(
    std::vector<std::pair<std::string, std::variant<int, std::string>>> entries);

// A digest of the block maps in `dir` (the files the course reads), so that a replay of one
// course is not played on another. Throws content::BlockMapError for a map that cannot be read.
std::string courseDigest(const std::string& dir);

}  // namespace app
