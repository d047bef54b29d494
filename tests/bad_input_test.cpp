// Bad command-line values, script files and block-map folders given to the real game: each ends
// the start with exit code 2 and one line that names the option or file and the fault.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game_process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Starts the built game as a separate headless process and judges it only from outside, by how it
// ended and what it wrote to stderr. Bad inputs are prepared first in the test's own folder:
// blocksWith makes altered block maps, and the first test writes its script files. run then starts
// the game with a row's arguments, waits for it to end and packs the outcome into a Result, which
// the tests compare with what they expect. The last test checks the opposite side, that window
// sizes on the boundary still start.
class BadInputTest : public testsupport::TempDirTest {
protected:
    // A copy of the shipped block maps with one map changed.
    std::string blocksWith(const std::string& name, const std::string& file,
                           const std::function<void(json&)>& change) const {
        // Use a new name for each call within a test: fs::copy with default options fails on a
        // file that already exists in the target.
        const std::string folder = path(name);
        fs::copy(std::string(UNDERRUN_SOURCE_DIR) + "/assets/blocks", folder);
        std::ifstream in(folder + "/" + file);
        json map = json::parse(in);
        change(map);
        // The temporary stream closes at the end of this statement, so the whole map is on disk
        // before a game can read it.
        std::ofstream(folder + "/" + file) << map.dump();
        return folder;
    }

    struct Result {
        // Stays -1 when the game did not exit by itself. A real exit status is 0 to 255, so -1 can
        // match neither expected code.
        int code = -1;
        bool signalled = false;
        std::string err;
    };
    Result run(const std::vector<std::string>& args) const {
        // The prefs file goes in the test's folder, and the case's own arguments come after these
        // fixed ones.
        std::vector<std::string> all = {UNDERRUN_BINARY, "--headless", "--prefs", path("prefs.db")};
        all.insert(all.end(), args.begin(), args.end());
        testsupport::Child game;
        game.argv = all;
        // Runs within a test share this one path, so it must be read back before the next run
        // starts.
        game.errorFile = path("stderr");
        game.quietOutput = true;
        game.alarmSeconds = 60;  // a start that hangs fails instead of stopping the suite
        const int status = testsupport::wait(testsupport::start(game));
        Result r;
        r.signalled = WIFSIGNALED(status);
        // WEXITSTATUS means something only after a normal exit, hence the WIFEXITED check first.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(path("stderr"));
        r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return r;
    }
};

TEST_F(BadInputTest, EachEndsTheStartWithOneLineNamingTheOptionOrFileAndTheFault) {
    // The length 5 is needed because the text begins with a zero byte; without it the string would
    // end there and the file would be empty.
    std::ofstream(path("bytes.script"), std::ios::binary) << std::string("\x00\x01\xff\xfe\n", 5);
    fs::create_directories(path("folder.script"));
    std::ofstream(path("long.script")) << "1 tap " << std::string(100000, 'A') << "\n2 hop\n";
    fs::create_directories(path("noMaps"));
    std::ofstream(path("aFile")) << "x";

    struct Case {
        std::vector<std::string> args;
        // Pieces of text that must all appear in the error line; the rest of the wording is free
        // to change.
        std::vector<std::string> mentions;
    };
    // Building this table also writes the wide, kind and index map folders, before the first game
    // starts. Several numbers sit just past a limit: 18446744073709551616 is 2^64, one more than
    // 64 unsigned bits hold, and 7681x720 and 1280x4321 are each one pixel over 7680x4320.
    const std::vector<Case> cases = {
        // Numbers a parser would take, or turn into something else.
        {{"--seconds", "nan"}, {"--seconds", "'nan'"}},
        {{"--seconds", "inf"}, {"--seconds", "'inf'"}},
        {{"--seconds", "1e999"}, {"--seconds", "'1e999'"}},
        {{"--seconds", "1 "}, {"--seconds"}},
        {{"--frames", "-1"}, {"--frames", "'-1'"}},
        {{"--frames", "2.5"}, {"--frames", "'2.5'"}},
        {{"--frames", "0x10"}, {"--frames", "'0x10'"}},
        {{"--frames", "18446744073709551616"}, {"--frames", "18446744073709551616"}},
        {{"--frames"}, {"--frames"}},
        {{"--seed", "18446744073709551616"}, {"--seed"}},
        {{"--seed", "0x10"}, {"--seed"}},
        {{"--seed", ""}, {"--seed"}},
        {{"--window", "0x0"}, {"--window", "'0x0'"}},
        {{"--window", "99999x720"}, {"--window"}},
        {{"--window", "16384x16384"}, {"--window", "'16384x16384'", "7680x4320"}},
        {{"--window", "7681x720"}, {"--window", "'7681x720'"}},
        {{"--window", "1280x4321"}, {"--window", "'1280x4321'"}},
        {{"--window", "4321x7680"}, {"--window", "'4321x7680'"}},
        {{"--window", "1280x720x3"}, {"--window"}},
        {{"--window", "-1280x720"}, {"--window"}},
        {{"--today", "2026-02-30"}, {"--today", "2026-02-30"}},
        {{"--today", "0000-01-01"}, {"--today"}},
        {{"--today", "2026-1-1"}, {"--today"}},
        {{"--scene", "menu"}, {"--scene", "'menu'"}},
        {{"--scene", ""}, {"--scene"}},
        {{"--ads", ""}, {"--ads"}},
        {{"--ads", "READY"}, {"--ads", "'READY'"}},
        {{"--screenshot", "1:"}, {"--screenshot"}},
        {{"--screenshot", ":x.png"}, {"--screenshot"}},
        {{"--screenshot", "nan:x.png"}, {"--screenshot"}},
        {{"--hz", "29"}, {"--hz", "'29'", "30 to 240"}},
        {{"--hz", "241"}, {"--hz", "'241'"}},
        {{"--hz", "59.94"}, {"--hz", "'59.94'"}},
        {{"--hz", "0x3c"}, {"--hz"}},
        {{"--hz", ""}, {"--hz"}},
        // Files that are not what they should be.
        {{"--script", path("folder.script")}, {"--script", "folder.script"}},
        {{"--script", path("bytes.script")}, {"bytes.script:1", "bad time"}},
        {{"--script", path("long.script")}, {"long.script:2", "unknown action 'hop'"}},
        {{"--log", path("folder.script")}, {"--log", "folder.script"}},
        {{"--trace", path("folder.script")}, {"--trace", "folder.script", "Is a directory"}},
        {{"--trace", path("missing/t.jsonl")}, {"--trace", "missing/t.jsonl", "No such file"}},
        {{"--trace", path("aFile/t.jsonl")}, {"--trace", "aFile/t.jsonl", "Not a directory"}},
        // Not even root may make a file there.
        {{"--trace", "/sys/kernel/underrun.jsonl"}, {"--trace", "/sys/kernel/underrun.jsonl"}},
        {{"--blocks", path("missing")}, {"missing/block_01.json", "no such file"}},
        {{"--blocks", path("aFile")}, {"aFile/block_01.json"}},
        {{"--blocks", path("noMaps")}, {"noMaps/block_01.json", "no such file"}},
        {{"--blocks", blocksWith("wide", "block_05.json", [](json& m) { m["width"] = 21; })},
         {"wide/block_05.json", "21 tiles wide"}},
        {{"--blocks", blocksWith("kind", "block_09.json",
                                 [](json& m) {
                                     // The layer is found by name, so its position in the map does
                                     // not matter. It must already hold an object: indexing an
                                     // empty JSON array here would add a new entry instead of
                                     // failing.
                                     for (auto& layer : m["layers"])
                                         if (layer["name"] == "objects")
                                             layer["objects"][0]["type"] = "dragon";
                                 })},
         {"kind/block_09.json", "unknown kind 'dragon'"}},
        {{"--blocks",
          blocksWith("index", "block_12.json", [](json& m) { m["properties"][0]["value"] = 13; })},
         {"index/block_12.json"}},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Cut to 60 characters per argument to keep failure messages short.
        for (const auto& a : c.args)
            shown += a.substr(0, 60) + " ";
        SCOPED_TRACE(shown);
        const Result r = run(c.args);
        // ASSERT leaves the whole test, so a crash skips the remaining cases, while the EXPECT
        // checks below let them go on.
        ASSERT_FALSE(r.signalled) << "the game crashed";
        EXPECT_EQ(r.code, 2) << r.err;
        // Counts newlines, so a message without a final newline fails too, with 0.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
        // Also catches an error that echoes its input at length, such as the 100000 letters in
        // long.script.
        EXPECT_LT(r.err.size(), 400u) << "a line a person can read";
        for (const auto& m : c.mentions)
            EXPECT_NE(r.err.find(m), std::string::npos) << "missing '" << m << "' in " << r.err;
    }
}

TEST_F(BadInputTest, WindowSizesAtTheLimitsAreAccepted) {
    // 7680x4320 is the largest size, and 4320x4320 has the full height with a smaller width. The
    // table above refuses 4321x7680, so width and height have separate limits.
    for (const char* size : {"64x64", "7680x4320", "4320x4320"}) {
        SCOPED_TRACE(size);
        // Two frames are enough to get past the start, and the frame limit makes the game end by
        // itself.
        const Result r = run({"--window", size, "--frames", "2"});
        EXPECT_EQ(r.code, 0) << r.err;
    }
}

}  // namespace
