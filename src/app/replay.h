// A replay: what a launch of the game was started with and every input it was given, frame by
// frame, so that playing it back gives the same run. Text, one item a line:
//
//   underrun-replay 1          the format; always the first line
//   game 1.0.0                 the game's version (another version plays another game)
//   build HEX                  the build's identity, 16 hex digits: a digest of what shapes play
//                              (replays written before builds had one lack the line)
//   seed N | hz N | window W H | scene Menu|Run | ads MODE | today YYYY-MM-DD
//   blocks PATH HASH           the block maps' folder ("-": the shipped ones) and their digest
//   pref KEY VALUE             the saved state at the start, a line a key (VALUE: integer or text)
//   start N | end N            the frame the watching begins at, the last frame played
//   N EVENT ...                from here on, by frame (1 is the first), in the order applied:
//     dt S                     every frame from this one lasts S seconds (until the next dt)
//     size W H                 the window is W x H from this frame on
//     down|move|up FINGER X Y  a finger, in canvas units of the 1920x1080 reference
//     key escape|space|f3|f5 down|up
//     focus lost|gained | hidden | shown | quit
//
// Texts are quoted, with \\, \" and \xHH for any byte outside printable ASCII.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/platform.h"

namespace app {

inline constexpr int kReplayFormat = 1;
// A replay holds every frame's input, and a frame time at least at its first frame: it may claim
// no more frames past its last event than this (19 hours at 60 frames a second, nearly 5 at
// 240), so that a line of a few bytes cannot keep a playback going for ever.
inline constexpr uint64_t kMaxFramesAfterEvents = uint64_t{1} << 22;

struct ReplayEvent {
    enum class Kind { Dt, Size, Pointer, Key, Window };
    uint64_t frame = 1;
    Kind kind = Kind::Window;
    double seconds = 0;           // Dt
    int width = 0, height = 0;    // Size
    engine::PlatformEvent event;  // Pointer, Key, Window (Quit, focus, visibility)
};

struct Replay {
    std::string game;   // the version that recorded it
    std::string build;  // the build's identity; empty in a replay from before builds had one
    uint64_t seed = 1;
    int hz = 60;
    int width = 1280, height = 720;
    std::string scene = "Menu";
    std::string ads = "ready";
    std::string today;   // YYYY-MM-DD
    std::string blocks;  // empty: the shipped maps
    std::string blocksHash;
    std::vector<std::pair<std::string, std::variant<int, std::string>>> prefs;
    uint64_t start = 1;
    uint64_t end = 0;
    std::vector<ReplayEvent> events;  // by frame, none after `end`
};

std::string writeReplay(const Replay& replay);

// Reads a replay recorded by `gameVersion`. On a fault returns false with `error` set to
// "<source>:<line>: <what is wrong>"; a replay of another format or game version is a fault.
bool parseReplay(std::string_view text, const std::string& source, const std::string& gameVersion,
                 Replay& out, std::string& error);

// The ads modes a replay may name, as the command line takes them.
bool knownAdsMode(std::string_view mode);

}  // namespace app
