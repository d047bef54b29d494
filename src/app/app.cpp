#include "app/app.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>

#include <fmt/format.h>

#include "app/FrameStats.h"
#include "app/ScriptPlayer.h"
#include "app/Trace.h"
#include "app/options.h"
#include "app/report.h"
#include "app/script.h"
#include "dev/DebugOverlay.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/wav_writer.h"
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
    std::string prefsPath = opt.prefsPath;
    if (prefsPath.empty()) {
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
        if (!engine::displayAvailable(why)) {
            std::cerr << "underrun: " << why
                      << "; to play without a window run: underrun --headless --autopilot "
                         "--seconds 60 --report report.json\n";
            return 1;
        }
    }

    std::unique_ptr<engine::Platform> platform;
    try {
        platform = opt.headless ? engine::makeHeadlessPlatform(opt.width, opt.height)
                                : engine::makeSdlPlatform(opt.width, opt.height, "Underrun");
    } catch (const std::bad_alloc&) {
        throw;  // said as out of memory by main
    } catch (const std::exception& ex) {
        std::cerr << "underrun: " << ex.what() << "\n";
        return 1;
    }

    auto prefs = engine::Prefs::open(prefsPath);
    prefs->setWriteLog(opt.logPrefs);
    engine::LocalAdService::Settings adSettings;
    adSettings.behaviour = opt.ads;
    engine::LocalAdService ads(adSettings);
    engine::Engine eng(*platform, *prefs, ads, opt.seed);
    eng.fixFrameRate(opt.hz);
    dev::DebugOverlay overlay(eng);  // F3
    if (opt.today) {
        // Checked as YYYY-MM-DD by parseOptions.
        eng.calendar().setToday(std::stoi(opt.today->substr(0, 4)),
                                std::stoi(opt.today->substr(5, 2)),
                                std::stoi(opt.today->substr(8, 2)));
    }

    scenes::Settings settings;
    settings.autopilot = opt.autopilot;
    settings.blockDir = opt.blockDir;
    try {
        scenes::registerScenes(eng, settings);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& ex) {
        std::cerr << "underrun: " << ex.what() << "\n";
        return 2;
    }
    if (!scenes::sceneAvailable(eng, opt.scene)) {
        std::cerr << "underrun: --scene: the scene '" << opt.scene << "' is not built yet\n";
        return 2;
    }

    ScriptPlayer script(std::move(actions), opt.scriptPath);
    std::vector<Screenshot> shots = opt.screenshots;
    std::stable_sort(shots.begin(), shots.end(),
                     [](const Screenshot& a, const Screenshot& b) { return a.time < b.time; });
    size_t nextShot = 0;
    eng.beforeInput = [&](engine::Engine& e) {
        script.beforeFrame(e);
        // A shot due at T is the frame that ends at or just after T.
        while (nextShot < shots.size() && e.time().time + 1.0 / 120 >= shots[nextShot].time) {
            e.requestScreenshot(shots[nextShot].path);
            ++nextShot;
        }
    };

    eng.onSceneLoaded = [&](engine::Scene& s) { trace.sceneLoaded(eng, s); };
    if (!opt.audioOutPath.empty())
        platform->audio().setSink(&audioOut);
    eng.loadScene(opt.scene);
    FrameStats stats;
    bool shownFirst = false;
    auto start = std::chrono::steady_clock::now();
    while (!eng.quitRequested()) {
        if (opt.frames && eng.time().frameCount >= *opt.frames)
            break;
        if (opt.seconds && eng.time().time >= *opt.seconds - 1e-9)
            break;
        auto t0 = std::chrono::steady_clock::now();
        eng.frame();
        trace.frame(eng);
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
            engine::Platform::FrameTimes shown = platform->lastFrameTimes();
            if (shown.shown > 0) {
                stats.setTargetFrameRate(eng.targetFrameRate());
                stats.addShown(shown.begun, shown.shown);
            }
        }
    }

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
