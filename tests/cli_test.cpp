// The underrun program end to end, headless: options, scripts, the report, the store dump.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "BuildIdentity.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// code stays -1 unless the program ended by a normal exit, so a test that expects 0 or 2 cannot
// pass on a run that never got that far.
struct Result {
    int code = -1;
    std::string err;
    std::string out;
};

class CliTest : public testsupport::TempDirTest {
protected:
    // The name is taken relative to the test's temporary folder. The stream is a temporary that
    // closes at the end of the statement, so the text is on disk before a later run() starts the
    // program.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name)) << text;
    }
    // A file that cannot be opened gives an empty string, not an error here. For a report that was
    // never written, the JSON parser then throws on the empty text and the test fails there.
    static std::string slurp(const std::string& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // env, when given, goes before the program (such as "env HOME=/x ").
    Result run(const std::string& args, const std::string& env = "") const {
        // Both files are overwritten by each run, which is why their text is copied into the
        // Result before returning. The command goes through the shell with no quoting, so a path
        // with a space in it would split into two arguments.
        std::string out = path("stdout"), err = path("stderr");
        std::string cmd =
            env + std::string(UNDERRUN_BINARY) + " " + args + " >" + out + " 2>" + err;
        int status = std::system(cmd.c_str());
        Result r;
        // std::system returns a wait status, not the exit code itself: on Linux an exit with 2
        // comes back as 512, and WEXITSTATUS takes the 2 out of it.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
    // The store is put in the temporary folder so that a run neither reads nor changes the user's
    // own. The trailing space lets a test append its options directly, and runs within one test
    // share this store.
    std::string headless() const { return "--headless --prefs " + path("prefs.db") + " "; }
};

TEST_F(CliTest, HeadlessRunWritesTheReport) {
    Result r = run(headless() + "--seconds 5 --report " + path("r.json"));
    ASSERT_EQ(r.code, 0) << r.err;
    auto report = nlohmann::json::parse(slurp(path("r.json")));
    EXPECT_EQ(report["scene"], "Menu");
    // 5 seconds at 60 frames a second, with no --hz given, make 300 frames.
    EXPECT_EQ(report["frames"], 300);
    EXPECT_NEAR(report["time"].get<double>(), 5.0, 1e-6);
    EXPECT_TRUE(report["active"].is_array());
    EXPECT_TRUE(report["texts"].is_object());
}

TEST_F(CliTest, VersionPrintsTheNameAndTheBuildsVersion) {
    Result r = run("--version");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              std::string("Underrun ") + UNDERRUN_VERSION + " build " + UNDERRUN_BUILD + "\n");
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(CliTest, HelpNamesWhatEachOptionTakes) {
    Result r = run("--help");
    ASSERT_EQ(r.code, 0) << r.err;
    // The space after each placeholder is part of what is looked for: "--frames N " would not
    // match a help text that says "--frames NUMBER".
    for (const char* shown :
         {"--frames N ", "--seconds S ", "--seed N ", "--hz N ", "--window WxH ", "--prefs PATH ",
          "--today YYYY-MM-DD ", "--screenshot T:PATH ", "--blocks DIR ", "--ads MODE ",
          "--renderer KIND ", "--version "})
        EXPECT_NE(r.out.find(shown), std::string::npos) << shown << " missing from:\n" << r.out;
    // CLI11's placeholder for an option whose value has no name of its own.
    EXPECT_EQ(r.out.find("TEXT"), std::string::npos) << r.out;
}

TEST_F(CliTest, BadOptionsExitTwoNamingTheOption) {
    // mentions has to turn up somewhere in stderr. The table is built inside the test body because
    // some of its arguments need path(), which belongs to the fixture.
    struct Case {
        std::string args;
        std::string mentions;
    } cases[] = {
        {"--frames abc", "--frames"},
        {"--frames 0", "--frames"},
        {"--seconds -1", "--seconds"},
        {"--today 2026-13-01", "--today"},
        {"--today yesterday", "--today"},
        {"--ads sometimes", "--ads"},
        {"--renderer fast", "--renderer"},
        {"--scene Shop", "--scene"},
        {"--window 12x", "--window"},
        {"--screenshot nowhere.png", "--screenshot"},
        {"--screenshot -1:x.png", "--screenshot"},
        {"--seed -5", "--seed"},
        {"--no-such-option", "no-such-option"},
        {"--script " + path("missing.txt"), "--script"},
        {"--log /nonexistent-dir/x.log", "--log"},
    };
    for (const auto& c : cases) {
        Result r = run(headless() + "--frames 1 " + c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << ": " << r.err;
        // Exactly one newline means one finished line: a usage text printed after the message
        // would fail here, and so would a message without its line end.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    }
}

TEST_F(CliTest, ScriptErrorsExitTwoNamingTheLine) {
    // The fault is in the third line. The comment above it counts as a line, so the number in the
    // message is the one an editor shows.
    write("bad.txt", "# a comment\n0.5 tap 100 200\n1.0 hop\n");
    Result r = run(headless() + "--seconds 2 --script " + path("bad.txt"));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("bad.txt:3"), std::string::npos) << r.err;

    // A control that is not there is found out when the line is due.
    write("absent.txt", "f10 tap NoSuchButton\n");
    // Frame 10 falls well inside the 2 seconds, so the run does reach the line. Unlike "hop"
    // above, this line is well formed and only fails when it is carried out.
    r = run(headless() + "--seconds 2 --script " + path("absent.txt"));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("absent.txt:1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("NoSuchButton"), std::string::npos) << r.err;
}

TEST_F(CliTest, ScriptCanQuitEarlyAndTapControls) {
    // Frame 90 is 1.5 seconds in, far short of the 600 frames that 10 seconds would give. The
    // report must still be written when a script ends the run.
    write("quit.txt", "0.5 jump 0.2\nf90 quit\n");
    Result r = run(headless() + "--seconds 10 --report " + path("r.json") + " --script " +
                   path("quit.txt"));
    ASSERT_EQ(r.code, 0) << r.err;
    auto report = nlohmann::json::parse(slurp(path("r.json")));
    EXPECT_EQ(report["frames"], 90);
}

// The reports are compared byte for byte, so nothing that differs between two runs, such as the
// time of day, may go into one. Both runs use the same prefs.db: the second starts on whatever the
// first left there and must still match.
TEST_F(CliTest, SameSeedAndInputGiveTheSameRun) {
    ASSERT_EQ(run(headless() + "--seed 9 --seconds 3 --report " + path("a.json")).code, 0);
    ASSERT_EQ(run(headless() + "--seed 9 --seconds 3 --report " + path("b.json")).code, 0);
    EXPECT_EQ(slurp(path("a.json")), slurp(path("b.json")));
}

TEST_F(CliTest, DumpPrefsPrintsTheStoreAsJson) {
    {
        // Made with the sqlite3 shell's view of the table: integers as integers, texts as text.
        std::string sql =
            "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
            "INSERT INTO prefs VALUES ('HighScore', 1234), ('ultimoDia', "
            "'12/24/2026 00:00:00');";
        // The SQL goes in double quotes for the shell, so its own single quotes reach sqlite3
        // untouched. The test needs the sqlite3 command on the PATH.
        std::string cmd = "sqlite3 " + path("prefs.db") + " \"" + sql + "\"";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    Result r = run("--prefs " + path("prefs.db") + " --dump-prefs");
    ASSERT_EQ(r.code, 0) << r.err;
    auto dump = nlohmann::json::parse(r.out);
    EXPECT_EQ(dump["HighScore"], 1234);
    EXPECT_EQ(dump["ultimoDia"], "12/24/2026 00:00:00");
}

// Every file under a folder with its bytes, to show that a command left them all as they were.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    // Keys are paths relative to the folder, so comparing two snapshots also catches files that
    // appeared or went, such as a -wal or -shm beside the store, and not just changed bytes. A
    // folder that cannot be opened gives an empty map.
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        files[fs::relative(entry.path(), folder).string()] = ss.str();
    }
    return files;
}

using Db = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

// A store in WAL mode holding HighScore 77 whose values are still only in its log: the
// connection returned keeps it so, as a game playing on it does.
Db storeWithLog(const std::string& file) {
    sqlite3* raw = nullptr;
    sqlite3_open(file.c_str(), &raw);
    Db db(raw, sqlite3_close);
    // With automatic checkpoints off, the row stays in prefs.db-wal. Closing the last connection
    // would still fold the log into prefs.db and delete it, so whoever needs the log must hold on
    // to the returned Db.
    sqlite3_exec(raw,
                 "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                 "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
                 "INSERT INTO prefs VALUES ('HighScore', 77);",
                 nullptr, nullptr, nullptr);
    return db;
}

struct DumpCase {
    const char* name;
    // Makes what is at "store/prefs.db"; what it returns is kept open during the dump.
    std::function<Db(const std::string& folder)> make;
    int code;
    const char* out;  // the JSON printed, when the code is 0
};

// GoogleTest finds this by its name and signature when it prints a parameter. Without it a failure
// would show the struct's raw bytes.
void PrintTo(const DumpCase& c, std::ostream* out) {
    *out << c.name;
}

class DumpTest : public CliTest, public ::testing::WithParamInterface<DumpCase> {};

TEST_P(DumpTest, OnlyReads) {
    const std::string folder = path("store");
    fs::create_directory(folder);
    const std::string file = folder + "/prefs.db";
    // held has to live until the last snapshot is taken. Closing it sooner would checkpoint the
    // store, and the test would blame the dump for changes made by the close.
    Db held = GetParam().make(folder);
    const auto before = snapshot(folder);
    Result r = run("--prefs " + file + " --dump-prefs");
    EXPECT_EQ(r.code, GetParam().code) << r.err;
    if (GetParam().code == 0) {
        EXPECT_EQ(nlohmann::json::parse(r.out), nlohmann::json::parse(GetParam().out)) << r.out;
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_EQ(snapshot(folder), before);
}

Db nothingHeld() {
    // unique_ptr does not call its deleter on a null pointer, so nothing is closed when this goes
    // away.
    return Db(nullptr, sqlite3_close);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, DumpTest,
    ::testing::Values(DumpCase{"Missing", [](const std::string&) { return nothingHeld(); }, 0,
                               "{}"},
                      DumpCase{"TextFile",
                               [](const std::string& f) {
                                   std::ofstream(f + "/prefs.db") << "# Underrun\nA runner.\n";
                                   return nothingHeld();
                               },
                               2, ""},
                      DumpCase{"EmptyFile",
                               [](const std::string& f) {
                                   // SQLite takes a file of zero bytes for a database with no
                                   // tables, so this case gives an empty object where the text
                                   // file gives an error.
                                   std::ofstream(f + "/prefs.db");
                                   return nothingHeld();
                               },
                               0, "{}"},
                      DumpCase{"GoodStore",
                               [](const std::string& f) {
                                   // The returned connection is dropped at the end of this
                                   // statement. That close folds the log into prefs.db, so the
                                   // dump finds a plain store with nothing beside it.
                                   storeWithLog(f + "/prefs.db");
                                   return nothingHeld();
                               },
                               0, R"({"HighScore": 77})"},
                      DumpCase{"GoodStoreInUseWithALog",
                               [](const std::string& f) { return storeWithLog(f + "/prefs.db"); },
                               0, R"({"HighScore": 77})"},
                      DumpCase{"GoodStoreWithALogLeftAlone",
                               [](const std::string& f) {
                                   fs::create_directory(f + "/live");
                                   // The two files are copied while this connection is open, as
                                   // closing it would remove the log. The copy is then a store
                                   // whose row is only in a log that no process holds, with no
                                   // -shm file next to it.
                                   Db live = storeWithLog(f + "/live/prefs.db");
                                   fs::copy_file(f + "/live/prefs.db", f + "/prefs.db");
                                   fs::copy_file(f + "/live/prefs.db-wal", f + "/prefs.db-wal");
                                   live.reset();
                                   fs::remove_all(f + "/live");
                                   return nothingHeld();
                               },
                               0, R"({"HighScore": 77})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, DumpOfTheDefaultStoreMakesNoFolder) {
    const std::string home = path("home");
    fs::create_directory(home);
    // XDG_DATA_HOME is taken out of the environment so that a value set on the machine running the
    // test cannot send the default store away from this HOME.
    Result r = run("--dump-prefs", "env -u XDG_DATA_HOME HOME=" + home + " ");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "{}\n");
    EXPECT_TRUE(fs::is_empty(home));
}

TEST_F(CliTest, ABrokenBlockMapStopsTheStartNamingTheFileAndTheFault) {
    std::string blocks = path("blocks");
    // The blocks are copied so that the test can damage one without touching the source tree.
    fs::copy(std::string(UNDERRUN_SOURCE_DIR) + "/assets/blocks", blocks);
    write("blocks/block_07.json", "{\"type\": \"map\", ");
    Result r = run(headless() + "--frames 5 --blocks " + blocks);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("block_07.json"), std::string::npos) << r.err;

    // A missing block has to stop the start just as a malformed one does, and be named too.
    fs::remove(blocks + "/block_07.json");
    r = run(headless() + "--frames 5 --blocks " + blocks);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("block_07.json"), std::string::npos) << r.err;
}

TEST_F(CliTest, AutopilotPlaysARunHeadless) {
    Result r = run(headless() + "--scene Run --autopilot --seconds 60 --report " + path("r.json"));
    ASSERT_EQ(r.code, 0) << r.err;
    auto report = nlohmann::json::parse(slurp(path("r.json")));
    EXPECT_EQ(report["scene"], "Run");
    // Both checks are needed: a run that stood still would not have lost either, and one that lost
    // late could still have passed 200.
    EXPECT_GT(report["run"]["puntos"].get<double>(), 200) << report.dump();
    EXPECT_FALSE(report["run"]["perdiste"].get<bool>()) << report.dump();
}

TEST_F(CliTest, ScreenshotWorksHeadless) {
    Result r = run(headless() + "--seconds 2 --screenshot 1.5:" + path("shot.png"));
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(fs::exists(path("shot.png")));
    // A frame with shapes and text compresses far worse than a blank one.
    EXPECT_GT(fs::file_size(path("shot.png")), 4000u);
}

}  // namespace
