// The command line of the underrun program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ads.h"
#include "engine/platform.h"

namespace app {

struct Screenshot {
    double time = 0;
    std::string path;
};

struct Options {
    bool headless = false;
    std::optional<uint64_t> frames;
    std::optional<double> seconds;
    std::string prefsPath;  // empty: the per-user data folder
    uint64_t seed = 1;
    std::optional<std::string> today;  // YYYY-MM-DD
    std::string scene = "Menu";
    std::string scriptPath;
    bool autopilot = false;
    engine::AdBehaviour ads = engine::AdBehaviour::Ready;
    engine::RendererChoice renderer = engine::RendererChoice::Auto;  // what draws the window
    std::string logTarget;  // "" nowhere, "-" standard error, else a file
    std::string reportPath;
    std::vector<Screenshot> screenshots;
    int width = 1280;
    int height = 720;
    bool windowGiven = false;  // --window: the size wins over the one the store remembers
    std::string blockDir;      // block maps to load instead of the shipped ones
    bool dumpPrefs = false;
    bool stats = false;
    bool logPrefs = false;     // every write to the saved state as info lines
    int hz = 60;               // frames per second: headless exactly, in a window the pacing target
    std::string tracePath;     // a JSON line a frame: the runner and the camera, drawn and stepped
    std::string audioOutPath;  // the mixed sound as WAV; empty: none
    std::string recordPath;    // the replay of this launch, written on exit
    std::string replayPath;    // a replay to play back instead of playing
    // --block: a course of this one map, played over and over at `blockSpeed`.
    std::string blockFile;
    int blockSpeed = 0;  // 0: the start speed
    // --check-blocks: the maps to check instead of playing, with a picture a block in
    // `picturesDir` when given, the findings as JSON when `json`.
    std::string checkBlocks;
    std::string picturesDir;
    bool json = false;
};

// Parses argv. Returns 0 to go on, -1 when the help or the version was printed (end with 0), or 2
// for a bad option with the message in `error` (the option and the fault, without the program's
// name).
int parseOptions(int argc, char** argv, Options& out, std::string& error);

}  // namespace app
