#include "app/app.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "BuildIdentity.h"
#include "app/FrameStats.h"
#include "app/MemoryReserve.h"
#include "app/Playback.h"
#include "app/Recorder.h"
#include "app/ScriptPlayer.h"
#include "app/Trace.h"
#include "app/options.h"
#include "app/replay.h"
#include "app/report.h"
#include "app/script.h"
#include "content/Art.h"
#include "content/BlockMaps.h"
#include "dev/Autopilot.h"
#include "dev/BlockPlay.h"
#include "dev/BlockReport.h"
#include "dev/DebugOverlay.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/output_file.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/store_lock.h"
#include "engine/ui.h"
#include "engine/wav_writer.h"
#include "run/sceneController.h"
#include "save/ProcessFlags.h"
#include "save/SaveKeys.h"
#include "scenes/Music.h"
#include "scenes/RunSettings.h"
#include "scenes/scenes.h"

namespace app {
namespace {

bool readFile(const std::string& path, std::string& out) {
    // A folder opens as a stream that reads nothing; it is no script.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

// SIGHUP (the terminal or the session gone) in a window: the game ends at the next frame as it
// ends on SIGTERM, which SDL turns into a quit, instead of at once with nothing saved.
volatile std::sig_atomic_t hungUp = 0;

void onHangup(int) {
    hungUp = 1;
}

void endOnHangup() {
    struct sigaction now {};
    // A game started under nohup keeps SIGHUP ignored.
    if (::sigaction(SIGHUP, nullptr, &now) != 0 || now.sa_handler == SIG_IGN)
        return;
    struct sigaction on {};
    on.sa_handler = onHangup;
    sigemptyset(&on.sa_mask);
    on.sa_flags = SA_RESTART;
    ::sigaction(SIGHUP, &on, nullptr);
}

// What a task bar groups the game's windows by.
constexpr const char* kWindowClass = "Underrun";

// The desktop window as the last launch left it, with the size of --window when given.
engine::WindowSetup windowSetup(const Options& opt, const engine::Prefs& prefs) {
    engine::WindowSetup setup;
    save::readWindow(prefs, setup.placement);
    if (opt.windowGiven) {
        setup.placement.width = opt.width;
        setup.placement.height = opt.height;
    }
    setup.title = "Underrun";
    setup.className = kWindowClass;
    setup.icon = content::art::windowIcon();
    setup.renderer = opt.renderer;
    return setup;
}

// "YYYY-MM-DD" of a calendar's today.
std::string isoDate(const engine::Calendar& calendar) {
    const std::string t = engine::Calendar::toText(calendar.today());  // MM/dd/yyyy HH:mm:ss
    return t.substr(6, 4) + "-" + t.substr(0, 2) + "-" + t.substr(3, 2);
}

std::string blockFolder(const std::string& dir) {
    return dir.empty() ? std::string(UNDERRUN_ASSET_DIR) + "/blocks" : dir;
}

// A store in memory holding the values a replay started with, as a replay carries them (one
// written before replays were bounded may hold more).
std::unique_ptr<engine::Prefs> storeOf(const Replay& replay) {
    auto prefs = engine::Prefs::open(":memory:");
    for (const auto& [key, value] : playedPrefs(replay.prefs)) {
        if (const int* i = std::get_if<int>(&value))
            prefs->setInt(key, *i);
        else
            prefs->setString(key, std::get<std::string>(value));
    }
    return prefs;
}

// One game over a platform and a store: its ad service and engine, set up as `play` says, its
// scenes registered. Throws content::BlockMapError when a block map cannot be used.
class Game {
public:
    // `blockFile`: a course of that one map, played over and over at `blockSpeed`.
    Game(engine::Platform& platform, engine::Prefs& prefs, const Replay& play, bool autopilot,
         const std::string& blockFile = "", int blockSpeed = 0)
        : ads_(adSettings(play)), engine_(platform, prefs, ads_, play.seed) {
        engine_.fixFrameRate(play.hz);
        engine_.calendar().setToday(std::stoi(play.today.substr(0, 4)),
                                    std::stoi(play.today.substr(5, 2)),
                                    std::stoi(play.today.substr(8, 2)));
        scenes::Settings settings;
        if (autopilot)
            settings.bot = dev::addAutopilot;
        settings.blockDir = play.blocks;
        if (!blockFile.empty()) {
            auto course = std::make_shared<dev::BlockCourse>(blockFile);
            settings.course = [course] { return course->read(); };
            settings.bot = [bot = settings.bot, blockSpeed](engine::Scene& s,
                                                            engine::GameObject& runner) {
                if (bot)
                    bot(s, runner);
                dev::addBlockTry(s, runner, blockSpeed);
            };
        }
        scenes::registerScenes(engine_, settings);
    }
    engine::Engine& engine() { return engine_; }

private:
    static engine::LocalAdService::Settings adSettings(const Replay& play) {
        engine::LocalAdService::Settings s;
        engine::parseAdBehaviour(play.ads, s.behaviour);
        return s;
    }
    engine::LocalAdService ads_;
    engine::Engine engine_;
};

// Over a replay watched from the end screen: a plate at the bottom saying that it is one and the
// way out.
void drawReplayCue(engine::Engine& e, engine::DrawList& list) {
    constexpr engine::Rect kPlate{660, 975, 600, 70};  // canvas units, over the ground
    const float s = e.ui().scale();
    // Below 16:9 the canvas grows taller: the plate stays at its bottom.
    const float top = engine::UiSystem::canvasSize(list.width, list.height).y - 1080;
    engine::DrawCommand plate;
    plate.kind = engine::DrawCommand::Kind::FillRect;
    plate.dst = {kPlate.x * s, (kPlate.y + top) * s, kPlate.w * s, kPlate.h * s};
    plate.color = {0, 0, 0, 150};
    list.commands.push_back(plate);
    engine::DrawCommand words;
    words.kind = engine::DrawCommand::Kind::Text;
    words.dst = plate.dst;
    words.color = {255, 255, 255, 255};
    words.text = "REPLAY - Esc to leave";
    words.fontSize = 40 * s;
    words.alignX = 0;
    words.alignY = 0;
    list.commands.push_back(std::move(words));
}

// Plays `replay` in the window of a game that is under way, from the replay's start until its
// end, Escape or the window closing (true then). The game waits meanwhile; the replay plays
// from a store in memory, so nothing it does is saved.
bool watch(engine::Platform& platform, const Replay& replay) {
    const save::ProcessFlags kept = save::flags;
    save::flags = {};
    bool closed = false;
    {
        auto prefs = storeOf(replay);
        ReplayPlatform screen(platform, replay);
        Game game(screen, *prefs, replay, false);
        engine::Engine& e = game.engine();
        dev::DebugOverlay overlay(e);
        e.onDraw = [&e, overlaid = e.onDraw](engine::DrawList& list) {
            overlaid(list);
            drawReplayCue(e, list);
        };
        e.beforeInput = [&screen](engine::Engine& en) { screen.pushInput(en); };
        e.loadScene(replay.scene);
        while (!e.quitRequested() && !screen.over() && !hungUp)
            e.frame();
        closed = screen.closed() || hungUp;
    }
    save::flags = kept;
    return closed;
}

// Where the last and the best run's replays are kept: the store's folder; empty for a store in
// memory.
std::string replayFolder(const std::string& prefsPath) {
    if (prefsPath == ":memory:")
        return "";
    const std::filesystem::path parent = std::filesystem::path(prefsPath).parent_path();
    return parent.empty() ? "./" : parent.string() + "/";
}

// The names of a store's last and best run's replays, in its folder: named after the store, so
// that stores sharing a folder keep replays of their own.
std::string lastReplayName(const std::string& prefsPath) {
    return std::filesystem::path(prefsPath).filename().string() + ".last.replay";
}
std::string bestReplayName(const std::string& prefsPath) {
    return std::filesystem::path(prefsPath).filename().string() + ".best.replay";
}

// A replay file a killed launch was writing, "<name>.replay.tmp-PID", whose process is gone: left
// there it would stay for ever.
void clearStaleReplayFiles(const std::string& folder) {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t at = name.rfind(".replay.tmp-");
        if (at == std::string::npos)
            continue;
        const std::string pid = name.substr(at + std::string_view(".replay.tmp-").size());
        if (pid.empty() || pid.size() > 9 ||
            pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (const long id = std::stol(pid); id != ::getpid() && engine::processGone(id))
            ::unlink(it->path().c_str());
    }
}

// path made absolute, its links followed (the last one too, even when it leads nowhere yet).
std::filesystem::path resolvedPath(std::filesystem::path path) {
    std::error_code ec;
    path = std::filesystem::absolute(path, ec);
    for (int hop = 0; hop < 40 && std::filesystem::is_symlink(path, ec); ++hop) {
        const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
        if (ec)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : canonical;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Why the output at path may not be written: it is the store, or a file kept beside it (its
// log, shared memory, journal, lock file or replays), by name or by link. Empty when it may.
std::string clashWithStore(const std::string& path, const std::string& store) {
    if (store.empty() || store == ":memory:")
        return "";
    const std::vector<std::string> kept = {store,
                                           store + "-wal",
                                           store + "-shm",
                                           store + "-journal",
                                           store + ".lock",
                                           engine::StoreLock::lockFilePath(store),
                                           replayFolder(store) + lastReplayName(store),
                                           replayFolder(store) + bestReplayName(store)};
    const std::filesystem::path output = resolvedPath(path);
    for (const std::string& file : kept) {
        if (sameFile(path, file) || output == resolvedPath(file))
            return file == store ? "would overwrite the save " + store
                                 : "would overwrite " + file + ", kept beside the save " + store;
    }
    return "";
}

// The one way the program's own lines go to standard error: "underrun: " and the message. (main
// writes its out-of-memory line apart, without allocating.)
void say(const std::string& message) {
    std::cerr << "underrun: " << message << "\n";
}

// --dump-prefs: the saved state as JSON on standard output. Only reads: no folder is made for the
// default store and a missing store prints {}.
int dumpPrefs(const Options& opt) {
    std::string path = opt.prefsPath;
    if (path.empty()) {
        std::string error;
        const std::string folder = engine::userDataFolder(error, false);
        if (folder.empty()) {
            std::cout << "{}\n";
            return 0;
        }
        path = folder + "prefs.db";
    }
    std::string error;
    auto prefs = engine::Prefs::read(path, error);
    if (!prefs) {
        say("--dump-prefs: " + error);
        return 2;
    }
    std::cout << prefs->toJson() << "\n";
    return 0;
}

// --replay: the file read into `play`, and the block maps checked against those it was recorded
// with. False, said, when it cannot be played.
bool readReplay(const std::string& path, Replay& play) {
    std::string text;
    if (!readFile(path, text)) {
        say("--replay: cannot read '" + path + "'");
        return false;
    }
    std::string error;
    if (!parseReplay(text, path, UNDERRUN_VERSION, play, error)) {
        say("--replay: " + error);
        return false;
    }
    // Another build may play the same input as another run.
    if (!play.build.empty() && play.build != UNDERRUN_BUILD) {
        say("--replay: " + path + ": recorded by build " + play.build +
            " of the game; this is build " UNDERRUN_BUILD ", which would not play the same run");
        return false;
    }
    std::string digest;
    try {
        digest = courseDigest(blockFolder(play.blocks));
    } catch (const content::BlockMapError& e) {
        say("--replay: " + path + ": " + e.what());
        return false;
    }
    if (digest != play.blocksHash) {
        say("--replay: " + path + ": the block maps in '" + blockFolder(play.blocks) +
            "' are not those it was recorded with");
        return false;
    }
    if (play.build.empty())
        engine::log::warn("replay: " + path +
                          " names no build (it was recorded before builds had one); if another "
                          "build recorded it, it may show a run that never happened");
    return true;
}

// What shapes a new launch's play, from the options; the saved state is added once it is open.
// Throws content::BlockMapError when a block map cannot be read.
Replay playOf(const Options& opt) {
    Replay play;
    play.game = UNDERRUN_VERSION;
    play.build = UNDERRUN_BUILD;
    play.seed = opt.seed;
    play.hz = opt.hz;
    play.width = opt.width;
    play.height = opt.height;
    play.scene = opt.scene;
    play.ads = engine::adBehaviourName(opt.ads);
    // A launch keeps the day it started on, so that its replay plays the same day.
    play.today = opt.today ? *opt.today : isoDate(engine::Calendar());
    play.blocks = opt.blockDir;
    play.blocksHash = courseDigest(blockFolder(opt.blockDir));
    if (!opt.blockFile.empty())
        play.scene = "Run";
    return play;
}

// --script: the file read into `actions`. False, said, when it cannot be.
bool readScript(const std::string& path, std::vector<ScriptAction>& actions) {
    std::string text;
    if (!readFile(path, text)) {
        say("--script: cannot read '" + path + "'");
        return false;
    }
    std::string error;
    if (!parseScript(text, path, actions, error)) {
        say(error);
        return false;
    }
    return true;
}

// One launch of the program, in the order it goes: setup (the options, the store, the platform,
// the game), the loop of frames, then the end with its exit code. Its parts are members so that
// they are torn down in the reverse of the order they were made, whichever step ended the launch.
class Launch {
public:
    // The exit code when the launch ends before its first frame; nothing to go on to the loop.
    std::optional<int> setup(int argc, char** argv);
    // Frames until the game quits or the options' limit, or the replay's end, is reached.
    void loop();
    // Saves what is kept at exit and writes the outputs asked for; the exit code.
    int cleanup();

private:
    std::optional<int> readOptions(int argc, char** argv);
    std::optional<int> checkOutputs();
    std::optional<int> readInputs();
    std::optional<int> findDisplay();
    std::optional<int> lockStore();
    void openStore();
    std::optional<int> openPlatform();
    std::optional<int> startGame();
    void hookFrames();

    bool stopDue();
    void rememberFullscreen();
    void noteFirstPicture();
    void countFrame(std::chrono::steady_clock::time_point begun);
    void keepEndedRun();
    void afterPlayedFrame();

    void saveAtExit();
    int writeOutputs();
    [[noreturn]] void endAtOnce();

    engine::Engine& eng() { return game_->engine(); }

    const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    Options opt_;
    Trace trace_;
    bool replaying_ = false;
    Replay play_;  // what shapes play: from the replay, or from the options
    std::string prefsPath_;
    std::vector<ScriptAction> actions_;
    engine::WavWriter audioOut_;
    engine::StoreLock storeLock_;
    std::optional<std::string> unlocked_;  // why no lock could be had on the store
    std::unique_ptr<engine::Prefs> prefs_;
    std::unique_ptr<engine::Platform> platform_;
    std::optional<engine::WindowPlacement> placement_;
    // A launch is recorded through a platform that tells each frame to the recorder; a replay
    // plays through one that gives the recorded frames.
    std::optional<Recorder> recorder_;
    std::optional<RecordingPlatform> recording_;
    std::optional<ReplayPlatform> playback_;
    engine::Platform* screen_ = nullptr;
    std::unique_ptr<Game> game_;
    std::optional<dev::DebugOverlay> overlay_;  // F3
    std::optional<ScriptPlayer> script_;
    std::vector<Screenshot> shots_;
    size_t nextShot_ = 0;
    // The run under way: the frame it began at, and its scene once it has ended (until the next
    // scene load), when F5 watches it again.
    uint64_t runStart_ = 1;
    const engine::Scene* endedRun_ = nullptr;
    std::optional<Replay> lastRun_;
    std::optional<ReplayKeeper> keeper_;
    bool warnedReplayFile_ = false;
    bool runEnded_ = false;  // in the frame under way
    int best_ = 0;           // the best distance at the start, then as each ended run left it
    FrameStats stats_;
    bool shownFirst_ = false;
    bool ending_ = false;  // cleanup has begun
    std::chrono::steady_clock::time_point loopStart_;
};

std::optional<int> Launch::setup(int argc, char** argv) {
    if (auto end = readOptions(argc, argv))
        return end;
    if (opt_.dumpPrefs)
        return dumpPrefs(opt_);
    if (!opt_.checkBlocks.empty())
        return dev::checkBlocks({opt_.checkBlocks, opt_.picturesDir, opt_.json}, std::cout,
                                std::cerr);
    if (auto end = readInputs())
        return end;
    scenes::makeMusicAhead(opt_.scene);
    if (auto end = findDisplay())
        return end;
    if (!opt_.headless)
        endOnHangup();
    if (auto end = lockStore())
        return end;
    openStore();
    if (auto end = openPlatform())
        return end;
    if (auto end = startGame())
        return end;
    hookFrames();
    best_ = save::read(*prefs_, save::HighScore);
    if (!opt_.audioOutPath.empty())
        platform_->audio().setSink(&audioOut_);
    eng().loadScene(play_.scene);
    return std::nullopt;
}

// The command line, and the log and trace it names.
std::optional<int> Launch::readOptions(int argc, char** argv) {
    std::string error;
    const int parsed = parseOptions(argc, argv, opt_, error);
    if (parsed == -1)
        return 0;
    if (parsed != 0) {
        say(error);
        return 2;
    }
    if (auto end = checkOutputs())
        return end;
    if (!engine::log::setTarget(opt_.logTarget)) {
        say("--log: cannot open '" + opt_.logTarget + "' for writing");
        return 2;
    }
    if (!opt_.tracePath.empty() && !trace_.open(opt_.tracePath, error)) {
        say("--trace: cannot write '" + opt_.tracePath + "': " + error);
        return 2;
    }
    return std::nullopt;
}

// No output may land on the store a launch plays on, or on the files kept beside it: given the
// store's path, a recording would turn the save into replay text. Checked before anything is
// written, for a replay too (its store is in memory, but the file is still the player's).
std::optional<int> Launch::checkOutputs() {
    std::string store = opt_.prefsPath;
    if (store.empty()) {
        std::string error;
        const std::string folder = engine::userDataFolder(error, false);
        if (!folder.empty())
            store = folder + "prefs.db";
    }
    std::vector<std::pair<std::string, std::string>> outputs = {
        {"--record", opt_.recordPath},
        {"--report", opt_.reportPath},
        {"--trace", opt_.tracePath},
        {"--audio-out", opt_.audioOutPath},
        {"--log", opt_.logTarget == "-" ? "" : opt_.logTarget}};
    for (const Screenshot& shot : opt_.screenshots)
        outputs.emplace_back("--screenshot", shot.path);
    for (const auto& [option, path] : outputs) {
        if (path.empty())
            continue;
        if (const std::string clash = clashWithStore(path, store); !clash.empty()) {
            say(option + ": '" + path + "' " + clash);
            return 2;
        }
    }
    return std::nullopt;
}

// The files the options name: the replay or what shapes play, the store's path, the script, and
// the sound's output.
std::optional<int> Launch::readInputs() {
    replaying_ = !opt_.replayPath.empty();
    if (replaying_) {
        if (!readReplay(opt_.replayPath, play_))
            return 2;
    } else {
        try {
            play_ = playOf(opt_);
        } catch (const content::BlockMapError& e) {
            say(e.what());
            return 2;
        }
    }
    prefsPath_ = opt_.prefsPath;
    // A block's tries are not the player's game: they play from a store in memory.
    if (!opt_.blockFile.empty())
        prefsPath_ = ":memory:";
    if (prefsPath_.empty() && !replaying_) {
        std::string error;
        const std::string folder = engine::userDataFolder(error);
        prefsPath_ = engine::Prefs::defaultPath(folder, error);
    }
    // A store is a regular file, or a path to make one: a device or a folder is refused before
    // anything is made beside it.
    if (const std::string why = engine::Prefs::unusablePath(prefsPath_);
        !replaying_ && !why.empty()) {
        say("the save " + prefsPath_ + " is " + why);
        return 2;
    }
    if (!opt_.scriptPath.empty() && !readScript(opt_.scriptPath, actions_))
        return 2;
    if (std::string error;
        !opt_.audioOutPath.empty() && !audioOut_.open(opt_.audioOutPath, error)) {
        say("--audio-out: " + error);
        return 2;
    }
    return std::nullopt;
}

// A window needs a display; without one, the player is told how to play without a window.
std::optional<int> Launch::findDisplay() {
    if (opt_.headless)
        return std::nullopt;
    if (std::string error; !engine::displayAvailable(error, kWindowClass)) {
        say(error +
            "; to play without a window run: underrun --headless --autopilot --seconds 60 "
            "--report report.json");
        return 1;
    }
    return std::nullopt;
}

// One game per store: a second would read the store once and later write its own values over
// the first's. Taken before the store or a window is opened, so a second game touches nothing.
std::optional<int> Launch::lockStore() {
    if (replaying_ || prefsPath_ == ":memory:")
        return std::nullopt;
    std::string error;
    switch (storeLock_.acquire(prefsPath_, error)) {
        case engine::StoreLock::Result::Held:
            break;
        case engine::StoreLock::Result::InUse:
            say("the save " + prefsPath_ + " is in use by another running game");
            if (!opt_.headless)
                engine::showErrorBox(
                    "Underrun", "The save " + prefsPath_ + " is in use by another running game.");
            return 3;
        case engine::StoreLock::Result::Unavailable:
            // Without a lock another game could share the store: this session keeps to memory.
            unlocked_ = error;
            break;
    }
    return std::nullopt;
}

// Opened before the window, which opens where the store says it was left. A replay plays from a
// store in memory holding what it was recorded with; a launch's replay starts with the store.
void Launch::openStore() {
    if (replaying_) {
        prefs_ = storeOf(play_);
        return;
    }
    prefs_ = unlocked_ ? engine::Prefs::openWithoutWriting(
                             prefsPath_, prefsPath_ + " cannot be locked against another game (" +
                                             *unlocked_ + ")")
                       : engine::Prefs::open(prefsPath_, &storeLock_);
    endIfMemoryRanOut();
    if (!opt_.blockFile.empty()) {
        // Played before: straight to the countdown.
        prefs_->setInt(std::string(save::HasPlayed.name), 1);
        prefs_->setInt(std::string(save::VecesPerdido.name), 1);
    }
    prefs_->setWriteLog(opt_.logPrefs);
    play_.prefs = playedPrefs(prefs_->entries());
}

std::optional<int> Launch::openPlatform() {
    try {
        // A replay opens at the size it was recorded at, not where the store left the window.
        engine::WindowSetup setup = windowSetup(opt_, *prefs_);
        setup.onDisplayLost = [this] { endAtOnce(); };
        if (replaying_) {
            setup.placement = {};
            setup.placement.width = play_.width;
            setup.placement.height = play_.height;
        }
        platform_ = opt_.headless ? engine::makeHeadlessPlatform(play_.width, play_.height)
                                  : engine::makeSdlPlatform(setup);
    } catch (const std::bad_alloc&) {
        throw;  // said as out of memory by main
    } catch (const std::exception& ex) {
        say(ex.what());
        return 1;
    }
    if (!replaying_)
        placement_ = platform_->windowPlacement();
    return std::nullopt;
}

// The game over the recording or the replaying platform, with its scenes.
std::optional<int> Launch::startGame() {
    recorder_.emplace(play_);
    recording_.emplace(*platform_, *recorder_);
    playback_.emplace(*platform_, play_);
    screen_ = replaying_ ? static_cast<engine::Platform*>(&*playback_)
                         : static_cast<engine::Platform*>(&*recording_);
    stats_.setRenderer(screen_->rendererName());
    try {
        game_ =
            std::make_unique<Game>(*screen_, *prefs_, play_, opt_.autopilot, opt_.blockFile,
                                   opt_.blockSpeed ? opt_.blockSpeed : scenes::run::kStartSpeed);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& ex) {
        say(ex.what());
        return 2;
    }
    endIfMemoryRanOut();
    overlay_.emplace(eng());
    if (!scenes::sceneAvailable(eng(), play_.scene)) {
        say("--scene: the scene '" + play_.scene + "' is not built yet");
        return 2;
    }
    return std::nullopt;
}

// What the launch does around the game's frames: input from the replay or the script, the
// screenshots due, the recording of input, the trace, and the runs as they begin and end.
void Launch::hookFrames() {
    script_.emplace(std::move(actions_), opt_.scriptPath);
    shots_ = opt_.screenshots;
    std::stable_sort(shots_.begin(), shots_.end(),
                     [](const Screenshot& a, const Screenshot& b) { return a.time < b.time; });
    eng().beforeInput = [this](engine::Engine& e) {
        if (replaying_)
            playback_->pushInput(e);
        else
            script_->beforeFrame(e);
        // A shot due at T is the frame that ends at or just after T.
        while (nextShot_ < shots_.size() && e.time().time + 1.0 / 120 >= shots_[nextShot_].time) {
            e.requestScreenshot(shots_[nextShot_].path);
            ++nextShot_;
        }
    };
    if (!replaying_) {
        eng().onInput = [this](const engine::PlatformEvent& e) { recorder_->event(e); };
        eng().onGameEvent = [this](std::string_view name) {
            if (name == sceneController::kRunEnded)
                runEnded_ = true;
        };
    }
    const std::string folder = replaying_ || unlocked_ ? "" : replayFolder(prefsPath_);
    if (!folder.empty()) {
        clearStaleReplayFiles(folder);
        keeper_.emplace(folder);
    }
    eng().onSceneLoaded = [this](engine::Scene& s) {
        trace_.sceneLoaded(eng(), s);
        runStart_ = eng().time().frameCount + 1;
        endedRun_ = nullptr;
    };
}

void Launch::loop() {
    loopStart_ = std::chrono::steady_clock::now();
    while (!eng().quitRequested() && !stopDue()) {
        const auto begun = std::chrono::steady_clock::now();
        eng().frame();
        endIfMemoryRanOut();
        trace_.frame(eng());
        rememberFullscreen();
        if (!shownFirst_ && !opt_.headless)
            noteFirstPicture();
        if (opt_.stats)
            countFrame(begun);
        if (!replaying_)
            afterPlayedFrame();
    }
}

bool Launch::stopDue() {
    if (opt_.frames && eng().time().frameCount >= *opt_.frames)
        return true;
    if (opt_.seconds && eng().time().time >= *opt_.seconds - 1e-9)
        return true;
    if (hungUp)
        return true;
    return replaying_ && playback_->over();
}

// Full screen is remembered as soon as it is switched; the window's size and place at the end.
void Launch::rememberFullscreen() {
    if (placement_ && platform_->fullscreen() != placement_->fullscreen) {
        if (auto now = platform_->windowPlacement()) {
            save::writeWindow(*prefs_, *now);
            placement_ = now;
        }
    }
}

void Launch::noteFirstPicture() {
    shownFirst_ = true;
    const auto now = std::chrono::steady_clock::now();
    const double after = std::chrono::duration<double>(now - started_).count();
    const double unixNow =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    engine::log::info(fmt::format("first picture {:.1f} ms after start", after * 1e3));
    stats_.setFirstPicture(after, unixNow);
}

void Launch::countFrame(std::chrono::steady_clock::time_point begun) {
    const auto now = std::chrono::steady_clock::now();
    stats_.add(std::chrono::duration<double>(now - begun).count(), eng().time().time,
               std::chrono::duration<double>(now - loopStart_).count());
    engine::Platform::FrameTimes shown = screen_->lastFrameTimes();
    if (shown.shown > 0) {
        stats_.setTargetFrameRate(eng().targetFrameRate());
        stats_.addShown(shown.begun, shown.ready, shown.shown);
    }
}

// After a frame that was played, not replayed: the run that ended kept as a replay, a replay
// file that could not be written warned of once, and F5 on the end screen watching the run.
void Launch::afterPlayedFrame() {
    keepEndedRun();
    if (std::string fault;
        keeper_ && !warnedReplayFile_ && !(fault = keeper_->takeFault()).empty()) {
        engine::log::warn("replay: cannot write " + fault);
        warnedReplayFile_ = true;
    }
    if (endedRun_ == &eng().scene() && eng().input().keyDown(engine::Key::F5) && lastRun_ &&
        watch(*platform_, *lastRun_))
        eng().quit();
}

// The end screen counted a run this frame: its replay is the last run's, and the best run's
// when it set a new best distance.
void Launch::keepEndedRun() {
    if (!runEnded_)
        return;
    runEnded_ = false;
    const int best = save::read(*prefs_, save::HighScore);
    // A block's try is no course a replay can hold.
    if (eng().activeSceneName() == "Run" && opt_.blockFile.empty()) {
        lastRun_ = recorder_->replay(runStart_);
        endedRun_ = &eng().scene();
        if (keeper_) {
            keeper_->keep(lastReplayName(prefsPath_), *lastRun_);
            if (best > best_)
                keeper_->keep(bestReplayName(prefsPath_), *lastRun_);
        }
    }
    best_ = best;
}

int Launch::cleanup() {
    ending_ = true;
    saveAtExit();
    return writeOutputs();
}

// The display is gone (the X server ended, say): the window can show nothing more, and the
// window system ends the process if this returns. The game ends here as on SIGTERM: what is kept
// at exit saved (the window's last place and size as SDL last knew them) and the outputs
// written; then the process ends without tearing down the window, which would ask the display.
void Launch::endAtOnce() {
    engine::log::warn("the display was lost; the game ends");
    int code = 1;
    if (!ending_ && game_) {
        code = cleanup();
    } else if (!ending_ && prefs_) {
        prefs_->finish();
    }
    prefs_.reset();
    std::fflush(nullptr);
    ::_exit(code);
}

void Launch::saveAtExit() {
    if (std::string fault; keeper_ && !warnedReplayFile_ && !(fault = keeper_->finish()).empty())
        engine::log::warn("replay: cannot write " + fault);
    if (placement_) {
        if (auto now = platform_->windowPlacement())
            save::writeWindow(*prefs_, *now);
    }
    // Writes another program's lock turned away get a last chance before they are lost.
    prefs_->finish();
}

// The outputs the options asked for; the first fault gives the exit code.
int Launch::writeOutputs() {
    int code = 0;
    if (!opt_.audioOutPath.empty()) {
        platform_->audio().setSink(nullptr);
        if (std::string error; !audioOut_.finish(error)) {
            say("--audio-out: " + error);
            code = 1;
        }
    }
    if (!script_->error().empty()) {
        say(script_->error());
        code = 2;
    }
    if (!eng().screenshotError().empty()) {
        say("--screenshot: " + eng().screenshotError());
        code = code ? code : 1;
    }
    if (std::string error;
        !opt_.recordPath.empty() &&
        !writeFileAtomically(opt_.recordPath, writeReplay(recorder_->replay(1)), error)) {
        say("--record: cannot write '" + opt_.recordPath + "': " + error);
        code = code ? code : 1;
    }
    if (!opt_.reportPath.empty()) {
        std::string error;
        std::FILE* out = engine::openOutputFile(opt_.reportPath, error);
        if (out) {
            const std::string text = buildReport(eng()).dump(2) + "\n";
            const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
            const int fault = written ? 0 : errno;
            if (std::fclose(out) != 0 || !written)
                error = std::strerror(fault ? fault : errno);
        }
        if (!error.empty()) {
            say("--report: cannot write '" + opt_.reportPath + "': " + error);
            code = code ? code : 1;
        }
    }
    if (std::string error; !trace_.close(error)) {
        say("--trace: cannot write '" + opt_.tracePath + "': " + error);
        code = code ? code : 1;
    }
    if (opt_.stats)
        stats_.print(stdout);
    return code;
}

}  // namespace

int runGame(int argc, char** argv) {
    Launch launch;
    if (std::optional<int> end = launch.setup(argc, argv))
        return *end;
    launch.loop();
    return launch.cleanup();
}

}  // namespace app
