/*
 * Turns the command line into an Options value, using CLI11 for the syntax and its own checks for
 * numbers, words and forbidden combinations. Values that need checking land first in local strings
 * or in Words, and the rest are written by CLI11 straight into Options. After parsing,
 * parseOptions tests the combinations, then the numbers, and hands the words to readWords last.
 * The first failure ends the work with 2 and a message in `error`. Because Options is filled along
 * the way, its contents count only when the result is 0.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include "BuildIdentity.h"

#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/calendar.h"
#include "engine/platform.h"

namespace app {
namespace {

// Accepts the text only when all of it is one finite number. from_chars stops at the first
// character it cannot use, so "1.5s" leaves the pointer short of the end and fails, though `out`
// already holds 1.5. It also reads "inf" and "nan", which isfinite turns away. Callers must not
// use `out` after false.
bool parseDouble(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

constexpr int kMaxWidth = engine::kMaxWindowWidth, kMaxHeight = engine::kMaxWindowHeight;

// Splits at the first lowercase x: "1280x720" gives "1280" and "720". A second x stays in the
// height part, so "1280x720x2" fails there. The width is stored before the height is tried, so `w`
// may have changed when this returns false.
bool parseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    if (x == std::string::npos)
        return false;
    // Whole numbers only, with one lower limit for both sides and a separate upper limit passed in
    // as `most`. An empty part, as in "x720", fails because from_chars finds no digits.
    auto parse = [](const std::string& part, int& v, int most) {
        const char* end = part.data() + part.size();
        auto r = std::from_chars(part.data(), end, v);
        return r.ec == std::errc() && r.ptr == end && v >= engine::kMinWindowSide && v <= most;
    };
    return parse(s.substr(0, x), w, kMaxWidth) && parse(s.substr(x + 1), h, kMaxHeight);
}

// The options given as words, checked once the command line is parsed.
struct Words {
    // These defaults go through the same checks as typed words, so each must be a spelling
    // readWords accepts. The scene starts empty here, and parseOptions has to fill it before
    // parsing.
    std::string ads = "ready", renderer = "auto", window, scene;
    // Kept apart from the text so that an empty size given on the command line is still checked
    // and refused, not taken for an absent option.
    bool windowGiven = false;
    std::vector<std::string> shots;
};

bool parseRenderer(const std::string& s, engine::RendererChoice& out) {
    using engine::RendererChoice;
    // Spelling out std::pair in the first entry fixes the element type for the braced entries
    // after it. Comparing with a std::string compares the text, so the match is exact and case
    // counts.
    for (auto [name, choice] : {std::pair{"auto", RendererChoice::Auto},
                                {"software", RendererChoice::Software},
                                {"gpu", RendererChoice::Gpu}}) {
        if (s == name) {
            out = choice;
            return true;
        }
    }
    return false;
}

// 0, or 2 with `error` set.
int readWords(const Words& w, Options& o, std::string& error) {
    if (!engine::parseAdBehaviour(w.ads, o.ads)) {
        error =
            "--ads: unknown behaviour '" + w.ads + "' (ready, never, error, fail, skip or slow)";
        return 2;
    }
    if (!parseRenderer(w.renderer, o.renderer)) {
        error = "--renderer: unknown renderer '" + w.renderer + "' (auto, software or gpu)";
        return 2;
    }
    // Without --window the width and height in Options keep the values they came with, and the
    // flag tells the caller which case it has.
    o.windowGiven = w.windowGiven;
    if (o.windowGiven && !parseSize(w.window, o.width, o.height)) {
        // The upper limits in the message follow the constants, but the lower one is written out
        // as text, so a change to kMinWindowSide needs a change here too.
        error = "--window: '" + w.window + "' is not a size like 1280x720 (64x64 to " +
                std::to_string(kMaxWidth) + "x" + std::to_string(kMaxHeight) + ")";
        return 2;
    }
    if (w.scene != "Menu" && w.scene != "Run") {
        error = "--scene: unknown scene '" + w.scene + "' (Menu or Run)";
        return 2;
    }
    o.scene = w.scene;
    for (const auto& s : w.shots) {
        // Only the first colon separates time from path, so the path may hold more: "2.5:C:/a.png"
        // gives time 2.5 and path "C:/a.png". A colon at the very end means an empty path and is
        // refused.
        size_t colon = s.find(':');
        Screenshot shot;
        if (colon == std::string::npos || !parseDouble(s.substr(0, colon), shot.time) ||
            shot.time < 0 || colon + 1 >= s.size()) {
            error = "--screenshot: '" + s + "' is not T:PATH (T in seconds of game time)";
            return 2;
        }
        shot.path = s.substr(colon + 1);
        // Shots stay in the order they were given; nothing here sorts them by time.
        o.screenshots.push_back(shot);
    }
    return 0;
}

// --block and --speed, --check-blocks with --pictures and --json: 0, or 2 with `error` set.
int readBlockOptions(const CLI::Option& block, const CLI::Option& speedOpt,
                     const std::string& speed, const CLI::Option& check,
                     const CLI::Option& pictures, const CLI::Option& json, CLI::App& cli,
                     Options& o, std::string& error) {
    // count() says whether an option was on the command line, whatever its value, so this must run
    // after cli.parse. Without --speed, blockSpeed keeps its default and the range check is
    // skipped.
    if (speedOpt.count() && !block.count()) {
        error = "--speed: only with --block";
        return 2;
    }
    if (speedOpt.count()) {
        const char* end = speed.data() + speed.size();
        auto r = std::from_chars(speed.data(), end, o.blockSpeed);
        if (speed.empty() || r.ec != std::errc() || r.ptr != end || o.blockSpeed < 7 ||
            o.blockSpeed > 10) {
            error = "--speed: '" + speed + "' is not a speed from 7 to 10";
            return 2;
        }
    }
    if ((pictures.count() || json.count()) && !check.count()) {
        // When both are given without --check-blocks, the message names --pictures.
        error =
            std::string(pictures.count() ? "--pictures" : "--json") + ": only with --check-blocks";
        return 2;
    }
    if (block.count() && check.count()) {
        error = "--block: cannot be given with --check-blocks";
        return 2;
    }
    // A block played alone is a course of its own: nothing else may shape it, and what it
    // plays is not a launch to record or to play back.
    if (block.count()) {
        // get_option throws for a name that was never registered, so each name here must match one
        // added in parseOptions.
        for (const char* name : {"--blocks", "--replay", "--record", "--scene", "--prefs"}) {
            if (cli.get_option(name)->count()) {
                error = std::string("--block: ") + name + " cannot be given with it";
                return 2;
            }
        }
    }
    return 0;
}

}  // namespace

// Returns 0 to go on, 2 for a bad command line with `error` set, or -1 when help or the version
// was printed and nothing is left to do.
int parseOptions(int argc, char** argv, Options& o, std::string& error) {
    CLI::App cli{"Underrun: a one-touch endless runner", "underrun"};
    // The macros must be string literals, since the pieces are joined by the compiler.
    cli.set_version_flag("--version", "Underrun " UNDERRUN_VERSION " build " UNDERRUN_BUILD,
                         "print the name and version");
    cli.add_flag("--headless", o.headless,
                 "no window and no audio device; every frame is exactly 1/60 s (1/N with --hz)");
    // Taken as text and checked here: CLI11 would let hex, overflow and NaN through.
    std::string frames, seconds;
    // The option objects belong to `cli`; the pointers are kept to ask count() once parsing is
    // done.
    auto* framesOpt = cli.add_option("--frames", frames, "stop after N frames")->type_name("N");
    auto* secondsOpt =
        cli.add_option("--seconds", seconds, "stop after S seconds of game time")->type_name("S");
    cli.add_option("--prefs", o.prefsPath, "the saved-state file")->type_name("PATH");
    std::string seed;
    auto* seedOpt =
        cli.add_option("--seed", seed, "seed of every random draw (0 or more)")->type_name("N");
    Words words;
    // Carries the default scene over, because readWords checks and copies back the word even when
    // --scene is absent. Left empty, it would make a plain launch fail.
    words.scene = o.scene;
    std::string today;
    auto* todayOpt =
        cli.add_option("--today", today, "the calendar's today")->type_name("YYYY-MM-DD");
    cli.add_option("--scene", words.scene, "the first scene: Menu or Run")->type_name("NAME");
    cli.add_option("--script", o.scriptPath, "scripted input file")->type_name("PATH");
    cli.add_flag("--autopilot", o.autopilot, "a player bot taps to jump");
    cli.add_option("--ads", words.ads,
                   "the local ad service: ready, never, error, fail, skip, slow")
        ->type_name("MODE");
    cli.add_option("--renderer", words.renderer,
                   "what draws the window: auto (SDL_RENDER_DRIVER when set, else a GPU when there "
                   "is one), software, or gpu (SDL's accelerated renderer, even an OpenGL drawn by "
                   "the CPU)")
        ->type_name("KIND");
    cli.add_option("--log", o.logTarget,
                   "info and warning lines to a file (- for standard error); without it, warnings "
                   "go to standard error")
        ->type_name("PATH");
    cli.add_option("--report", o.reportPath, "write a JSON report on exit")->type_name("PATH");
    cli.add_option("--screenshot", words.shots, "save the frame at game time T as PNG")
        ->type_name("T:PATH");
    auto* windowOpt =
        cli.add_option("--window", words.window, "window size (default 1280x720, or the last one)")
            ->type_name("WxH");
    cli.add_option("--blocks", o.blockDir,
                   "folder of block maps to play instead of the shipped ones")
        ->type_name("DIR");
    cli.add_flag("--dump-prefs", o.dumpPrefs, "print the saved state as JSON and exit");
    cli.add_flag("--stats", o.stats, "print frame statistics at the end");
    cli.add_flag("--log-prefs", o.logPrefs,
                 "log every write to the saved state (key and value) at info level");
    std::string hz;
    auto* hzOpt =
        cli.add_option("--hz", hz,
                       "frames per second, 30 to 240 (headless exactly; in a window without vsync)")
            ->type_name("N");
    cli.add_option("--trace", o.tracePath,
                   "a JSON line a frame: the runner's drawn and stepped x, the camera's x")
        ->type_name("PATH");
    cli.add_option("--audio-out", o.audioOutPath,
                   "write the game's mixed sound to a WAV file (16-bit, 44.1 kHz stereo)")
        ->type_name("PATH");
    cli.add_option("--record", o.recordPath, "write the replay of this launch to a file on exit")
        ->type_name("PATH");
    auto* replayOpt =
        cli.add_option("--replay", o.replayPath, "play a replay back")->type_name("PATH");
    auto* blockOpt =
        cli.add_option("--block", o.blockFile,
                       "play a course of this one block map over and over; Escape or the end of "
                       "a run reads the file again")
            ->type_name("FILE");
    std::string speed;
    auto* speedOpt =
        cli.add_option("--speed", speed, "with --block: the runner's speed, 7 to 10 (default 7)")
            ->type_name("N");
    auto* checkOpt =
        cli.add_option("--check-blocks", o.checkBlocks,
                       "say whether each block map (and each pair the course lays) can be "
                       "cleared at every speed, and how; exit 1 when one cannot")
            ->type_name("DIR|FILE");
    auto* picturesOpt =
        cli.add_option("--pictures", o.picturesDir,
                       "with --check-blocks: a picture a block of its jumps and windows")
            ->type_name("DIR");
    auto* jsonOpt = cli.add_flag("--json", o.json, "with --check-blocks: the findings as JSON");

    try {
        // Help and version requests arrive as exceptions derived from ParseError, so their
        // handlers must come before the general one or they would be reported as errors.
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        cli.exit(e);  // prints the help
        return -1;
    } catch (const CLI::CallForVersion& e) {
        cli.exit(e);
        return -1;
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return 2;
    }
    // A replay brings what shapes its play with it.
    for (const char* name : {"--seed", "--today", "--scene", "--script", "--autopilot", "--ads",
                             "--blocks", "--window", "--hz", "--prefs", "--record"}) {
        // --block is not in this list, but the pair is still refused: readBlockOptions finds
        // --replay among the options it forbids beside --block.
        if (replayOpt->count() && cli.get_option(name)->count()) {
            error = std::string("--replay: ") + name +
                    " cannot be given with a replay (the replay sets what shapes its play)";
            return 2;
        }
    }
    if (auto end = readBlockOptions(*blockOpt, *speedOpt, speed, *checkOpt, *picturesOpt, *jsonOpt,
                                    cli, o, error))
        return end;
    if (seedOpt->count()) {
        const char* end = seed.data() + seed.size();
        auto r = std::from_chars(seed.data(), end, o.seed);
        if (seed.empty() || r.ec != std::errc() || r.ptr != end) {
            error = "--seed: '" + seed + "' is not a whole number from 0 to 2^64-1";
            return 2;
        }
    }
    if (framesOpt->count()) {
        uint64_t n = 0;
        const char* end = frames.data() + frames.size();
        auto r = std::from_chars(frames.data(), end, n);
        // With an unsigned target from_chars takes no minus sign, and a value past 2^64-1 comes
        // back as an error instead of wrapping. "1e3" stops at the e and is refused. Zero is
        // refused too, though --seconds accepts 0.
        if (frames.empty() || r.ec != std::errc() || r.ptr != end || n == 0) {
            error = "--frames: '" + frames + "' is not a whole number from 1 to 2^64-1";
            return 2;
        }
        o.frames = n;
    }
    if (secondsOpt->count()) {
        double t = 0;
        if (!parseDouble(seconds, t) || t < 0) {
            error = "--seconds: '" + seconds + "' is not a number of seconds, 0 or more";
            return 2;
        }
        o.seconds = t;
    }
    if (hzOpt->count()) {
        const char* end = hz.data() + hz.size();
        auto r = std::from_chars(hz.data(), end, o.hz);
        if (hz.empty() || r.ec != std::errc() || r.ptr != end || o.hz < 30 || o.hz > 240) {
            error = "--hz: '" + hz + "' is not a whole number of frames a second from 30 to 240";
            return 2;
        }
    }
    if (todayOpt->count()) {
        // The parsed date serves only as a test; Options keeps the text.
        if (!engine::Calendar::parseIsoDate(today)) {
            error = "--today: '" + today + "' is not a date of the form YYYY-MM-DD";
            return 2;
        }
        o.today = today;
    }
    words.windowGiven = windowOpt->count() > 0;
    // Runs last, so a bad --hz is reported ahead of a bad --ads when both are given.
    return readWords(words, o, error);
}

}  // namespace app
