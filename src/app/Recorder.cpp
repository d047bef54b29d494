/*
 * Gathers a launch's frames and input into a list of replay events, and puts finished replays on
 * disk. RecordingPlatform::nextFrame opens each frame in the Recorder, and input is stamped with
 * the number of the frame last opened, so a frame has to begin before its input is told.
 * ReplayKeeper queues replays for one worker thread, which writes them through
 * writeFileAtomically; the queue, the stop flag and the first fault are shared under mutex_.
 * playedPrefs and courseDigest make the saved values and the map digest that a replay carries.
 */
#include "app/Recorder.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <system_error>
#include <utility>

#include "content/BlockMaps.h"
#include "save/SaveKeys.h"

namespace app {

// The size is read from replay_, since header has been moved from by then; replay_ must stay
// declared before width_ and height_.
Recorder::Recorder(Replay header)
    : replay_(std::move(header)), width_(replay_.width), height_(replay_.height) {
    replay_.events.clear();
}

// Only changes are stored: frames of 0.016, 0.016 and 0.020 seconds give Dt events at frames 1 and
// 3. seconds_ starts at -1, which no real length equals, so the first frame gets its Dt.
void Recorder::frameBegins(double seconds, int width, int height) {
    ++frame_;
    ReplayEvent e;
    e.frame = frame_;
    if (seconds != seconds_) {
        e.kind = ReplayEvent::Kind::Dt;
        e.seconds = seconds_ = seconds;
        replay_.events.push_back(e);
    }
    if (width != width_ || height != height_) {
        e.kind = ReplayEvent::Kind::Size;
        e.width = width_ = width;
        e.height = height_ = height;
        replay_.events.push_back(e);
    }
}

void Recorder::event(const engine::PlatformEvent& p) {
    using Type = engine::PlatformEvent::Type;
    ReplayEvent e;
    e.frame = frame_;
    e.event = p;
    switch (p.type) {
        case Type::PointerDown:
        case Type::PointerMove:
        case Type::PointerUp:
            e.kind = ReplayEvent::Kind::Pointer;
            break;
        case Type::KeyDown:
        case Type::KeyUp:
            e.kind = ReplayEvent::Kind::Key;
            break;
        case Type::Resized:
            return;  // the size is taken at each frame's start
        default:
            e.kind = ReplayEvent::Kind::Window;
            break;
    }
    replay_.events.push_back(e);
}

// The events from frame 1 on are kept even when `start` is later, because playback must run the
// earlier frames, unseen, to arrive at the same state.
Replay Recorder::replay(uint64_t start) const {
    Replay r = replay_;
    r.start = start;
    r.end = frame_;
    return r;
}

double RecordingPlatform::nextFrame(int targetFrameRate) {
    // The inner call comes first, so the size recorded is the one the window has once the wait for
    // the frame is over.
    const double seconds = inner_.nextFrame(targetFrameRate);
    recorder_.frameBegins(seconds, inner_.width(), inner_.height());
    return seconds;
}

ReplayKeeper::ReplayKeeper(std::string folder) : folder_(std::move(folder)) {}

ReplayKeeper::~ReplayKeeper() {
    finish();
}

std::string ReplayKeeper::finish() {
    {
        // Set under the lock, or the worker could test the flag, miss the change and then sleep
        // through the notify.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // After the join the worker is no longer joinable, so the destructor's call after an explicit
    // finish only takes the fault.
    if (worker_.joinable())
        worker_.join();
    return takeFault();
}

// The thread is started by the first replay kept. A replay still waiting under the same name is
// replaced and never written; one already being written is finished first, then the newer one
// follows.
void ReplayKeeper::keep(const std::string& name, Replay replay) {
    if (!worker_.joinable()) {
        try {
            worker_ = std::thread([this] { work(); });
        } catch (const std::system_error&) {
            // No thread to be had (memory runs short): written here, then.
            std::string error;
            const std::string path = folder_ + name;
            if (!writeFileAtomically(path, writeReplay(replay), error)) {
                std::lock_guard<std::mutex> lock(mutex_);
                if (fault_.empty())
                    fault_ = path + ": " + error;
            }
            return;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_[name] = std::move(replay);
    }
    wake_.notify_one();
}

std::string ReplayKeeper::takeFault() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(fault_, std::string());
}

void ReplayKeeper::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        // The queue is tested, not stopping_, so replays still waiting at the stop are written
        // before the thread ends.
        if (pending_.empty())
            return;  // stopping, and every write given is done
        auto first = pending_.begin();
        // Path and replay are taken out before the erase, which ends the life of `first`. The
        // write then runs unlocked, so keep need not wait for the disk.
        const std::string path = folder_ + first->first;
        const Replay replay = std::move(first->second);
        pending_.erase(first);
        lock.unlock();
        std::string error;
        const bool written = writeFileAtomically(path, writeReplay(replay), error);
        lock.lock();
        if (!written && fault_.empty())
            fault_ = path + ": " + error;
    }
}

bool writeFileAtomically(const std::string& path, const std::string& text, std::string& error) {
    // The temporary file lies in the target's own folder, since rename cannot cross file systems.
    // clearStaleReplayFiles in app.cpp reads the process id back from this ending, so the two must
    // agree.
    const std::string temp = fmt::format("{}.tmp-{}", path, ::getpid());
    // A stale file of an earlier process with the same id, or a link planted there, goes first;
    // O_EXCL and O_NOFOLLOW then make sure the file written is a new one of ours.
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    int fault = 0;
    while (done < text.size()) {
        // A write may take only part of the text: if 4096 of 10000 bytes go through, the next turn
        // starts at byte 4096.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fault = errno;
            break;
        }
        done += size_t(n);
    }
    // Synced before the rename, so that after a crash the name does not lead to contents that
    // never reached the disk.
    if (!fault && ::fsync(fd) != 0)
        fault = errno;
    // Closed even after a fault, to give the descriptor back; the earlier fault is the one
    // reported.
    if (::close(fd) != 0 && !fault)
        fault = errno;
    if (!fault && ::rename(temp.c_str(), path.c_str()) != 0)
        fault = errno;
    if (fault) {
        ::unlink(temp.c_str());
        error = std::strerror(fault);
        return false;
    }
    return true;
}

std::vector<std::pair<std::string, std::variant<int, std::string>>> playedPrefs(
    std::vector<std::pair<std::string, std::variant<int, std::string>>> entries) {
    static const std::set<std::string, std::less<>> keys = [] {
        std::set<std::string, std::less<>> names;
        for (save::IntKey key : {save::HighScore,        save::HasPlayed,       save::VecesPerdido,
                                 save::Sonido,           save::Musica,          save::Skin,
                                 save::skinsBrillando,   save::questsBrillando, save::masDeUnaSkin,
                                 save::Casilla_1,        save::Casilla_2,       save::Casilla_3,
                                 save::PrimeraMision,    save::SegundaMision,   save::TerceraMision,
                                 save::WindowFullscreen, save::WindowWidth,     save::WindowHeight,
                                 save::WindowX,          save::WindowY})
            names.emplace(key.name);
        names.emplace(save::ultimoDia.name);
        for (int n = 1; n <= save::challengeCount; ++n) {
            names.insert(save::Mision(n));
            names.insert(save::myList(n));
        }
        return names;
    }();
    std::vector<std::pair<std::string, std::variant<int, std::string>>> kept;
    for (auto& [key, value] : entries) {
        if (!keys.count(key))
            continue;
        // A text of 64 bytes stays and one of 65 is emptied, but its key is kept. storeOf applies
        // the same filter to a replay that is read, so the limit holds both ways.
        if (auto* text = std::get_if<std::string>(&value); text && text->size() > kMaxReplayText)
            text->clear();
        kept.emplace_back(std::move(key), std::move(value));
    }
    return kept;
}

std::string courseDigest(const std::string& dir) {
    // FNV-1a over each map's number, length and bytes, read as the loader reads them: a map
    // that is no regular file, or too large, throws.
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](unsigned char c) {
        h ^= c;
        h *= 0x100000001b3ull;
    };
    for (int index : content::courseBlockIndices()) {
        const std::string bytes =
            content::readBlockFile(fmt::format("{}/block_{:02}.json", dir, index));
        // Number and length go in ahead of the bytes, so that moving bytes from the end of one map
        // to the start of the next changes the digest. Map 3 with 120 bytes starts with "3:120:".
        for (char c : fmt::format("{}:{}:", index, bytes.size()))
            mix(static_cast<unsigned char>(c));
        for (char c : bytes)
            mix(static_cast<unsigned char>(c));
    }
    // Padded to 16 digits, as readReplay compares digests as text.
    return fmt::format("{:016x}", h);
}

}  // namespace app
