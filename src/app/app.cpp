#include "app/app.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>

#include <fmt/format.h>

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
#include "dev/Autopilot.h"
#include "dev/DebugOverlay.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/store_lock.h"
#include "engine/ui.h"
#include "engine/wav_writer.h"
#include "save/ProcessFlags.h"
#include "save/SaveKeys.h"
#include "scenes/Music.h"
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

// A store in memory holding the values a replay started with.
std::unique_ptr<engine::Prefs> storeOf(const Replay& replay) {
    auto prefs = engine::Prefs::open(":memory:");
    for (const auto& [key, value] : replay.prefs) {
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
    Game(engine::Platform& platform, engine::Prefs& prefs, const Replay& play, bool autopilot)
        : ads_(adSettings(play)), engine_(platform, prefs, ads_, play.seed) {
        engine_.fixFrameRate(play.hz);
        engine_.calendar().setToday(std::stoi(play.today.substr(0, 4)),
                                    std::stoi(play.today.substr(5, 2)),
                                    std::stoi(play.today.substr(8, 2)));
        scenes::Settings settings;
        if (autopilot)
            settings.bot = dev::addAutopilot;
        settings.blockDir = play.blocks;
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
        while (!e.quitRequested() && !screen.over())
            e.frame();
        closed = screen.closed();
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

}  // namespace

int runGame(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    Options opt;
    std::string err;
    int parsed = parseOptions(argc, argv, opt, err);
    if (parsed == -1)
        return 0;
    if (parsed != 0) {
        std::cerr << err << "\n";
        return 2;
    }
    if (!engine::log::setTarget(opt.logTarget)) {
        std::cerr << "underrun: --log: cannot open '" << opt.logTarget << "' for writing\n";
        return 2;
    }
    Trace trace;
    if (!opt.tracePath.empty()) {
        std::string why;
        if (!trace.open(opt.tracePath, why)) {
            std::cerr << "underrun: --trace: cannot write '" << opt.tracePath << "': " << why
                      << "\n";
            return 2;
        }
    }
    if (opt.dumpPrefs) {
        // Only reads: no folder is made for the default store and a missing store prints {}.
        std::string path = opt.prefsPath;
        if (path.empty()) {
            std::string why;
            const std::string folder = engine::userDataFolder(why, false);
            if (folder.empty()) {
                std::cout << "{}\n";
                return 0;
            }
            path = folder + "prefs.db";
        }
        std::string error;
        auto prefs = engine::Prefs::read(path, error);
        if (!prefs) {
            std::cerr << "underrun: --dump-prefs: " << error << "\n";
            return 2;
        }
        std::cout << prefs->toJson() << "\n";
        return 0;
    }
    const bool replaying = !opt.replayPath.empty();
    Replay play;  // what shapes play: from the replay, or from the options
    if (replaying) {
        std::string text;
        if (!readFile(opt.replayPath, text)) {
            std::cerr << "underrun: --replay: cannot read '" << opt.replayPath << "'\n";
            return 2;
        }
        if (!parseReplay(text, opt.replayPath, UNDERRUN_VERSION, play, err)) {
            std::cerr << "underrun: --replay: " << err << "\n";
            return 2;
        }
        if (courseDigest(blockFolder(play.blocks)) != play.blocksHash) {
            std::cerr << "underrun: --replay: " << opt.replayPath << ": the block maps in '"
                      << blockFolder(play.blocks) << "' are not those it was recorded with\n";
            return 2;
        }
    } else {
        play.game = UNDERRUN_VERSION;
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
    }

    std::string prefsPath = opt.prefsPath;
    if (prefsPath.empty() && !replaying) {
        std::string why;
        const std::string folder = engine::userDataFolder(why);
        prefsPath = engine::Prefs::defaultPath(folder, why);
    }

    std::vector<ScriptAction> actions;
    if (!opt.scriptPath.empty()) {
        std::string text;
        if (!readFile(opt.scriptPath, text)) {
            std::cerr << "underrun: --script: cannot read '" << opt.scriptPath << "'\n";
            return 2;
        }
        if (!parseScript(text, opt.scriptPath, actions, err)) {
            std::cerr << "underrun: " << err << "\n";
            return 2;
        }
    }

    engine::WavWriter audioOut;
    if (!opt.audioOutPath.empty() && !audioOut.open(opt.audioOutPath, err)) {
        std::cerr << "underrun: --audio-out: " << err << "\n";
        return 2;
    }

    scenes::makeMusicAhead(opt.scene);
    if (!opt.headless) {
        std::string why;
        if (!engine::displayAvailable(why, kWindowClass)) {
            std::cerr << "underrun: " << why
                      << "; to play without a window run: underrun --headless --autopilot "
                         "--seconds 60 --report report.json\n";
            return 1;
        }
    }

    // One game per store: a second would read the store once and later write its own values
    // over the first's. Taken before the store or a window is opened, so a second game touches
    // nothing.
    engine::StoreLock storeLock;
    if (!replaying && prefsPath != ":memory:") {
        std::string why;
        switch (storeLock.acquire(prefsPath, why)) {
            case engine::StoreLock::Result::Held:
                break;
            case engine::StoreLock::Result::InUse: {
                const std::string text =
                    "the save " + prefsPath + " is in use by another running game";
                std::cerr << "underrun: " << text << "\n";
                if (!opt.headless)
                    engine::showErrorBox("Underrun", "The save " + prefsPath +
                                                         " is in use by another running game.");
                return 3;
            }
            case engine::StoreLock::Result::Unavailable:
                // A folder that takes no lock file takes no writes either; the store says so.
                engine::log::info("prefs: no lock is held (" + why + ")");
                break;
        }
    }

    // Opened before the window, which opens where the store says it was left.
    std::unique_ptr<engine::Prefs> prefs;
    if (replaying) {
        prefs = storeOf(play);
    } else {
        prefs = engine::Prefs::open(prefsPath);
        endIfMemoryRanOut();
        prefs->setWriteLog(opt.logPrefs);
        for (auto& entry : prefs->entries())
            play.prefs.push_back(std::move(entry));
    }

    std::unique_ptr<engine::Platform> platform;
    try {
        // A replay opens at the size it was recorded at, not where the store left the window.
        engine::WindowSetup setup = windowSetup(opt, *prefs);
        if (replaying) {
            setup.placement = {};
            setup.placement.width = play.width;
            setup.placement.height = play.height;
        }
        platform = opt.headless ? engine::makeHeadlessPlatform(play.width, play.height)
                                : engine::makeSdlPlatform(setup);
    } catch (const std::bad_alloc&) {
        throw;  // said as out of memory by main
    } catch (const std::exception& ex) {
        std::cerr << "underrun: " << ex.what() << "\n";
        return 1;
    }
    std::optional<engine::WindowPlacement> placement;
    if (!replaying)
        placement = platform->windowPlacement();

    // A launch is recorded through a platform that tells each frame to the recorder; a replay
    // plays through one that gives the recorded frames.
    Recorder recorder(play);
    RecordingPlatform recording(*platform, recorder);
    ReplayPlatform playback(*platform, play);
    engine::Platform& screen = replaying ? static_cast<engine::Platform&>(playback)
                                         : static_cast<engine::Platform&>(recording);

    std::unique_ptr<Game> game;
    try {
        game = std::make_unique<Game>(screen, *prefs, play, opt.autopilot);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& ex) {
        std::cerr << "underrun: " << ex.what() << "\n";
        return 2;
    }
    endIfMemoryRanOut();
    engine::Engine& eng = game->engine();
    dev::DebugOverlay overlay(eng);  // F3
    if (!scenes::sceneAvailable(eng, play.scene)) {
        std::cerr << "underrun: --scene: the scene '" << play.scene << "' is not built yet\n";
        return 2;
    }

    ScriptPlayer script(std::move(actions), opt.scriptPath);
    std::vector<Screenshot> shots = opt.screenshots;
    std::stable_sort(shots.begin(), shots.end(),
                     [](const Screenshot& a, const Screenshot& b) { return a.time < b.time; });
    size_t nextShot = 0;
    eng.beforeInput = [&](engine::Engine& e) {
        if (replaying)
            playback.pushInput(e);
        else
            script.beforeFrame(e);
        // A shot due at T is the frame that ends at or just after T.
        while (nextShot < shots.size() && e.time().time + 1.0 / 120 >= shots[nextShot].time) {
            e.requestScreenshot(shots[nextShot].path);
            ++nextShot;
        }
    };
    if (!replaying)
        eng.onInput = [&recorder](const engine::PlatformEvent& e) { recorder.event(e); };

    // The run under way: the frame it began at, and its scene once it has ended (until the next
    // scene load), when F5 watches it again.
    uint64_t runStart = 1;
    const engine::Scene* endedRun = nullptr;
    std::optional<Replay> lastRun;
    const std::string folder = replaying ? "" : replayFolder(prefsPath);
    std::optional<ReplayKeeper> keeper;
    if (!folder.empty())
        keeper.emplace(folder);
    bool warnedReplayFile = false;
    eng.onSceneLoaded = [&](engine::Scene& s) {
        trace.sceneLoaded(eng, s);
        runStart = eng.time().frameCount + 1;
        endedRun = nullptr;
    };
    scenes::RunTally tally = scenes::runTally(*prefs);
    if (!opt.audioOutPath.empty())
        platform->audio().setSink(&audioOut);
    eng.loadScene(play.scene);
    FrameStats stats;
    bool shownFirst = false;
    auto start = std::chrono::steady_clock::now();
    while (!eng.quitRequested()) {
        if (opt.frames && eng.time().frameCount >= *opt.frames)
            break;
        if (opt.seconds && eng.time().time >= *opt.seconds - 1e-9)
            break;
        if (replaying && playback.over())
            break;
        auto t0 = std::chrono::steady_clock::now();
        eng.frame();
        endIfMemoryRanOut();
        trace.frame(eng);
        // Full screen is remembered as soon as it is switched; the window's size and place at
        // the end.
        if (placement && platform->fullscreen() != placement->fullscreen) {
            if (auto now = platform->windowPlacement()) {
                save::writeWindow(*prefs, *now);
                placement = now;
            }
        }
        if (!shownFirst && !opt.headless) {
            shownFirst = true;
            const auto now = std::chrono::steady_clock::now();
            const double after = std::chrono::duration<double>(now - started).count();
            const double unixNow =
                std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                    .count();
            engine::log::info(fmt::format("first picture {:.1f} ms after start", after * 1e3));
            stats.setFirstPicture(after, unixNow);
        }
        if (opt.stats) {
            auto t1 = std::chrono::steady_clock::now();
            stats.add(std::chrono::duration<double>(t1 - t0).count(), eng.time().time,
                      std::chrono::duration<double>(t1 - start).count());
            engine::Platform::FrameTimes shown = screen.lastFrameTimes();
            if (shown.shown > 0) {
                stats.setTargetFrameRate(eng.targetFrameRate());
                stats.addShown(shown.begun, shown.ready, shown.shown);
            }
        }
        if (replaying)
            continue;
        // A run has ended when the end screen has counted it.
        const scenes::RunTally now = scenes::runTally(*prefs);
        if (now.ended > tally.ended && eng.activeSceneName() == "Run") {
            lastRun = recorder.replay(runStart);
            endedRun = &eng.scene();
            if (keeper) {
                keeper->keep("last.replay", *lastRun);
                if (now.best > tally.best)
                    keeper->keep("best.replay", *lastRun);
            }
        }
        if (std::string fault;
            keeper && !warnedReplayFile && !(fault = keeper->takeFault()).empty()) {
            engine::log::warn("replay: cannot write " + fault);
            warnedReplayFile = true;
        }
        tally = now;
        if (endedRun == &eng.scene() && eng.input().keyDown(engine::Key::F5) && lastRun &&
            watch(*platform, *lastRun))
            eng.quit();
    }

    if (std::string fault; keeper && !warnedReplayFile && !(fault = keeper->finish()).empty())
        engine::log::warn("replay: cannot write " + fault);
    if (placement) {
        if (auto now = platform->windowPlacement())
            save::writeWindow(*prefs, *now);
    }
    // Writes another program's lock turned away get a last chance before they are lost.
    prefs->finish();
    int code = 0;
    if (!opt.audioOutPath.empty()) {
        platform->audio().setSink(nullptr);
        if (!audioOut.finish(err)) {
            std::cerr << "underrun: --audio-out: " << err << "\n";
            code = 1;
        }
    }
    if (!script.error().empty()) {
        std::cerr << "underrun: " << script.error() << "\n";
        code = 2;
    }
    if (!eng.screenshotError().empty()) {
        std::cerr << "underrun: --screenshot: " << eng.screenshotError() << "\n";
        code = code ? code : 1;
    }
    if (!opt.recordPath.empty()) {
        std::string why;
        if (!writeFileAtomically(opt.recordPath, writeReplay(recorder.replay(1)), why)) {
            std::cerr << "underrun: --record: cannot write '" << opt.recordPath << "': " << why
                      << "\n";
            code = code ? code : 1;
        }
    }
    if (!opt.reportPath.empty()) {
        std::ofstream out(opt.reportPath);
        out << buildReport(eng).dump(2) << "\n";
        if (!out) {
            std::cerr << "underrun: --report: cannot write '" << opt.reportPath << "'\n";
            code = code ? code : 1;
        }
    }
    if (std::string why; !trace.close(why)) {
        std::cerr << "underrun: --trace: cannot write '" << opt.tracePath << "': " << why << "\n";
        code = code ? code : 1;
    }
    if (opt.stats)
        stats.print(stdout);
    return code;
}

}  // namespace app
