// Hostile inputs beyond broken values: block maps nested without end, crowded with objects, or
// that are no files (a FIFO, a link to /dev/zero, a file too large); replays that claim more
// frames than they hold, that come from another build, or that would carry a huge store. Each
// ends in one line naming the file and the fault, or plays as the game plays, never a crash, a
// hang or memory without bound.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "BuildIdentity.h"
#include "app/Recorder.h"
#include "app/replay.h"
#include "block_map_fixture.h"
#include "content/BlockMaps.h"
#include "game_process.h"
#include "scenes/RunSettings.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string failure(const std::function<void()>& load) {
    try {
        load();
    } catch (const content::BlockMapError& e) {
        return e.what();
    }
    return "(loaded)";
}

std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---------------------------------------------------------------------------------------------
// The loader

using MapLimits = testsupport::BlockMapFiles;

TEST_F(MapLimits, JsonNestedAnyDepthIsOneError) {
    // A property's value nested so deep: past the limit the depth is named, the deepest case
    // overflowed the stack when the value was copied.
    for (int depth : {8, 1000, 100'000, 150'000}) {
        SCOPED_TRACE(depth);
        json map = testsupport::validMap();
        map["layers"][1]["objects"][0]["properties"].push_back(
            testsupport::property("deep", "string", "@"));
        std::string text = map.dump();
        const size_t at = text.find("\"@\"");
        text.replace(at, 3, std::string(depth, '[') + std::string(depth, ']'));
        const std::string file = write("deep.json", text);
        const std::string message =
            failure([&] { content::loadBlockMap(file, scenes::run::kBlockWidth, 8); });
        EXPECT_EQ(message.rfind(file + ": ", 0), 0u) << message.substr(0, 300);
        if (depth + 6 > content::kMaxJsonDepth)
            EXPECT_NE(message.find("nested more than 64 levels deep"), std::string::npos)
                << message.substr(0, 300);
        else
            EXPECT_NE(message.find("unknown property 'deep'"), std::string::npos)
                << message.substr(0, 300);
    }
}

TEST_F(MapLimits, BracketsInTextsAreNoNesting) {
    json map = testsupport::validMap();
    map["layers"][1]["objects"][0]["name"] = std::string(100, '[') + "\\\"" + "{{";
    EXPECT_EQ(failure([&] { load(map); }), "(loaded)");
}

TEST_F(MapLimits, ABlockHoldsABoundedNumberOfObjectsOfEachKind) {
    auto withObjects = [](const std::vector<std::pair<std::string, int>>& kinds) {
        json map = testsupport::validMap();
        json& objects = map["layers"][1]["objects"];
        objects = json::array();
        int id = 1;
        for (const auto& [kind, count] : kinds)
            for (int i = 0; i < count; ++i) {
                json props = json::array();
                if (kind == "walker")
                    props.push_back(testsupport::property("look", "string", "creeper"));
                objects.push_back(testsupport::rectObject(id++, "o", kind, 64, 224, 32, 32, props));
            }
        return map;
    };
    const struct {
        std::vector<std::pair<std::string, int>> kinds;
        const char* expected;  // nullptr: loads
    } cases[] = {
        {{{"walker", 32}, {"lava", 32}}, nullptr},
        {{{"walker", 33}},
         "layer 'objects' has more than 32 'walker' objects; a block holds at "
         "most 32 of a kind"},
        {{{"lava", 20}, {"stuck", 33}}, "more than 32 'stuck' objects"},
        {{{"walker", 32}, {"lava", 32}, {"stuck", 1}},
         "layer 'objects' has 65 objects; a block holds at most 64"},
        {{{"walker", 1000}}, "layer 'objects' has 1000 objects; a block holds at most 64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "loads");
        const std::string message = failure([&] { load(withObjects(c.kinds)); });
        if (!c.expected)
            EXPECT_EQ(message, "(loaded)");
        else
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
}

TEST_F(MapLimits, OnlyARegularFileOfBoundedSizeIsRead) {
    const std::string fifo = path("fifo.json");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = path("zero.json");
    fs::create_symlink("/dev/zero", zero);
    // A valid map padded past the limit with white space.
    const std::string large =
        write("large.json",
              testsupport::validMap().dump() + std::string(content::kMaxBlockFileBytes, ' '));
    const std::string linked = path("linked.json");
    fs::create_symlink(write("plain.json", testsupport::validMap().dump()), linked);
    const struct {
        std::string file, expected;
    } cases[] = {
        {fifo, fifo + ": not a regular file"},
        {zero, zero + ": not a regular file"},
        {large, large + ": is larger than 1048576 bytes; a block map is far smaller"},
        {linked, "(loaded)"},  // a link to a regular file is that file
    };
    // A read that waits on the FIFO ends the test in 10 s, not at the suite's timeout.
    ::alarm(10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The FIFO is looked at, never opened: neither read waits for a writer.
        EXPECT_EQ(failure([&] { content::readBlockFile(c.file); }), c.expected);
        EXPECT_EQ(failure([&] { content::loadBlockMap(c.file, scenes::run::kBlockWidth, 8); }),
                  c.expected);
    }
    ::alarm(0);
}

// ---------------------------------------------------------------------------------------------
// The program

class HostileInputsTest : public testsupport::TempDirTest {
protected:
    struct Result {
        int code = -1;
        bool signalled = false;
        std::string err;
    };
    // The game, headless, killed after `seconds` (a hang fails fast) and held to 1 GiB of
    // memory (a read without end fails fast too).
    Result run(const std::vector<std::string>& args, unsigned seconds = 30) const {
        testsupport::Child game;
        game.argv = {UNDERRUN_BINARY, "--headless"};
        game.argv.insert(game.argv.end(), args.begin(), args.end());
        game.errorFile = path("stderr");
        game.quietOutput = true;
        game.alarmSeconds = seconds;
#if !defined(__SANITIZE_ADDRESS__)  // whose shadow memory takes no such limit
        game.memoryLimit = rlim_t{1} << 30;
#endif
        const int status = testsupport::wait(testsupport::start(game));
        Result r;
        r.signalled = WIFSIGNALED(status);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = slurp(path("stderr"));
        return r;
    }
    // A copy of the shipped maps, with block_05.json made by `make`.
    std::string blocksWith(const std::string& name,
                           const std::function<void(const std::string&)>& make) const {
        const std::string folder = path(name);
        fs::copy(std::string(UNDERRUN_SOURCE_DIR) + "/assets/blocks", folder);
        const std::string map = folder + "/block_05.json";
        fs::remove(map);
        make(map);
        return folder;
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
};

TEST_F(HostileInputsTest, OddBlockMapsEndTheStartInOneLine) {
    const std::string shipped = std::string(UNDERRUN_SOURCE_DIR) + "/assets/blocks/block_05.json";
    const std::string fifo =
        blocksWith("fifo", [](const std::string& m) { ASSERT_EQ(::mkfifo(m.c_str(), 0600), 0); });
    const std::string zero =
        blocksWith("zero", [](const std::string& m) { fs::create_symlink("/dev/zero", m); });
    const std::string deep = blocksWith("deep", [](const std::string& m) {
        std::ofstream(m) << std::string(150'000, '[') << std::string(150'000, ']');
    });
    const std::string crowded = blocksWith("crowded", [&](const std::string& m) {
        json map = json::parse(slurp(shipped));
        for (json& layer : map["layers"])
            if (layer["name"] == "objects")
                for (int i = 0; i < 3000; ++i)
                    layer["objects"].push_back(testsupport::rectObject(
                        1000 + i, "w", "walker", 100, 300, 32, 32,
                        {testsupport::property("look", "string", "creeper")}));
        std::ofstream(m) << map.dump();
    });
    // A replay recorded on a copy of the maps, then played with a FIFO in the copy's place.
    const std::string played =
        blocksWith("played", [&](const std::string& m) { fs::copy_file(shipped, m); });
    ASSERT_EQ(run({"--prefs", ":memory:", "--frames", "10", "--blocks", played, "--record",
                   path("played.replay")})
                  .code,
              0);
    fs::remove(played + "/block_05.json");
    ASSERT_EQ(::mkfifo((played + "/block_05.json").c_str(), 0600), 0);
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--blocks", fifo}, "underrun: " + fifo + "/block_05.json: not a regular file"},
        {{"--blocks", zero}, "underrun: " + zero + "/block_05.json: not a regular file"},
        {{"--blocks", deep},
         "underrun: " + deep +
             "/block_05.json: broken JSON: nested more than 64 levels deep at line 1, column 65"},
        {{"--blocks", crowded},
         "underrun: " + crowded +
             "/block_05.json: layer 'objects' has 3004 objects; a block holds at most 64"},
        {{"--replay", path("played.replay")},
         "underrun: --replay: " + path("played.replay") + ": " + played +
             "/block_05.json: not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::vector<std::string> args = c.args;
        if (c.args[0] == "--blocks")
            args.insert(args.end(), {"--prefs", ":memory:", "--scene", "Run", "--frames", "60"});
        const Result r = run(args);
        ASSERT_FALSE(r.signalled) << "the game crashed or hung";
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, c.line + "\n");
    }
}

// A launch recorded for the replay cases: the first run dies and its end screen comes up, so
// the store's folder keeps its replay too.
class RecordedLaunch : public HostileInputsTest {
protected:
    void record(const std::string& store) {
        write("die.script", "1.0 tap CerrarInfo\n11 tap Rendirse\n");
        const Result r =
            run({"--prefs", store, "--scene", "Run", "--seed", "3", "--seconds", "16", "--script",
                 path("die.script"), "--record", path("a.replay"), "--report", path("a.json")});
        ASSERT_EQ(r.code, 0) << r.err;
        text = slurp(path("a.replay"));
    }
    // The recorded replay with `edit` applied, played back with a report.
    Result replayAs(const std::function<void(std::string&)>& edit, unsigned seconds = 30) {
        std::string edited = text;
        edit(edited);
        write("b.replay", edited);
        return run(
            {"--replay", path("b.replay"), "--report", path("b.json"), "--log", path("b.log")},
            seconds);
    }
    static void replaceLine(std::string& t, const std::string& item, const std::string& line) {
        const size_t at = t.find("\n" + item + " ") + 1;
        t.replace(at, t.find('\n', at) - at, line);
    }
    std::string text;
};

TEST_F(RecordedLaunch, AReplayMayNotClaimMoreFramesThanItHolds) {
    record(":memory:");
    std::string lastEvent;
    {
        const size_t end = text.find_last_not_of('\n');
        lastEvent = text.substr(text.rfind('\n', end) + 1);
    }
    const uint64_t last = std::stoull(lastEvent);
    const std::string ends[] = {"18446744073709551615",
                                std::to_string(last + app::kMaxFramesAfterEvents + 1)};
    for (const std::string& end : ends) {
        SCOPED_TRACE(end);
        const Result r = replayAs([&](std::string& t) { replaceLine(t, "end", "end " + end); });
        ASSERT_FALSE(r.signalled) << "the replay played on";
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("b.replay:"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("frames past the last event; a replay ends at most 4194304 frames "
                             "after its last event"),
                  std::string::npos)
            << r.err;
    }
}

TEST(ReplayEnd, TheEndMayLieUpToTheBoundPastTheLastEvent) {
    const std::string head =
        "underrun-replay 1\ngame \"1.0.0\"\nseed 1\nhz 60\nwindow 1280 720\nscene Menu\nads "
        "ready\ntoday 2026-01-01\nblocks - 0123456789abcdef\nstart 1\n";
    const std::string events = "1 dt 0.016666666666666666\n50 key space down\n";
    for (uint64_t extra :
         {uint64_t{0}, app::kMaxFramesAfterEvents, app::kMaxFramesAfterEvents + 1}) {
        SCOPED_TRACE(extra);
        app::Replay got;
        std::string error;
        const bool read = app::parseReplay(
            head + "end " + std::to_string(50 + extra) + "\n" + events, "r", "1.0.0", got, error);
        EXPECT_EQ(read, extra <= app::kMaxFramesAfterEvents) << error;
    }
}

TEST_F(RecordedLaunch, AReplayOfAnotherBuildIsRefusedAndOneFromBeforeBuildsPlays) {
    record(":memory:");
    ASSERT_NE(text.find("\nbuild " UNDERRUN_BUILD "\n"), std::string::npos) << text;
    // Another build: one line, exit 2, nothing played.
    Result r = replayAs([](std::string& t) { replaceLine(t, "build", "build 00000000deadbeef"); });
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err,
              "underrun: --replay: " + path("b.replay") +
                  ": recorded by build 00000000deadbeef of the game; this is build " UNDERRUN_BUILD
                  ", which would not play the same run\n");
    EXPECT_FALSE(fs::exists(path("b.json")));
    // A replay written before builds had an identity is the same text without the line: it
    // plays the same run, with one warning that it may not be this build's.
    r = replayAs([](std::string& t) {
        const size_t at = t.find("\nbuild ");
        t.erase(at, t.find('\n', at + 1) - at);
    });
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(slurp(path("a.json")), slurp(path("b.json")));
    EXPECT_NE(slurp(path("b.log")).find("names no build"), std::string::npos);
    // A bad identity is a bad line.
    r = replayAs([](std::string& t) { replaceLine(t, "build", "build 1.0.0"); });
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("b.replay:3: bad build '1.0.0'"), std::string::npos) << r.err;
}

TEST_F(RecordedLaunch, AReplayCarriesTheGamesOwnValuesBounded) {
    // A store the size of tens of megabytes: another program's key, and texts far longer than
    // the game writes under two of the game's keys.
    const std::string store = path("save/p.db");
    fs::create_directory(path("save"));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA journal_mode=WAL;"
                               "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
                               "INSERT INTO prefs VALUES ('junk', printf('%.*c', 20000000, 'x'));"
                               "INSERT INTO prefs VALUES ('ultimoDia', printf('%.*c', 20000000, "
                               "'y'));"
                               "INSERT INTO prefs VALUES ('HighScore', printf('%.*c', 65, '7'));"
                               "INSERT INTO prefs VALUES ('Skin', 2);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    record(store);
    for (const std::string name : {"a.replay", "save/last.replay"}) {
        SCOPED_TRACE(name);
        const std::string kept = slurp(path(name));
        EXPECT_LT(kept.size(), 8192u);
        EXPECT_EQ(kept.find("\"junk\""), std::string::npos);
        EXPECT_NE(kept.find("pref \"ultimoDia\" \"\"\n"), std::string::npos);
        EXPECT_NE(kept.find("pref \"HighScore\" \"\"\n"), std::string::npos);
        EXPECT_NE(kept.find("pref \"Skin\" 2\n"), std::string::npos);
    }
    // And it plays the run the store played.
    const Result r = replayAs([](std::string&) {});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(slurp(path("a.json")), slurp(path("b.json")));
}

TEST(ReplayPrefs, OnlyTheGamesKeysAreCarriedAndLongTextsAsEmpty) {
    using Entries = std::vector<std::pair<std::string, std::variant<int, std::string>>>;
    const std::string atBound(app::kMaxReplayText, 'd'), overBound(app::kMaxReplayText + 1, 'd');
    const Entries kept = app::playedPrefs({{"HighScore", 42},
                                           {"Mision_17", 3},
                                           {"Mision_18", 3},
                                           {"myList_1", 1},
                                           {"WindowX", -5},
                                           {"other", 1},
                                           {"ultimoDia", atBound},
                                           {"Skin", overBound}});
    const Entries expected = {{"HighScore", 42}, {"Mision_17", 3},       {"myList_1", 1},
                              {"WindowX", -5},   {"ultimoDia", atBound}, {"Skin", ""}};
    EXPECT_EQ(kept, expected);
}

}  // namespace
