// The underrun program end to end, headless: options, scripts, the report, the store dump.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int code = -1;
    std::string err;
    std::string out;
};

class CliTest : public testsupport::TempDirTest {
protected:
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name)) << text;
    }
    static std::string slurp(const std::string& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    Result run(const std::string& args) const {
        std::string out = path("stdout"), err = path("stderr");
        std::string cmd = std::string(UNDERRUN_BINARY) + " " + args + " >" + out + " 2>" + err;
        int status = std::system(cmd.c_str());
        Result r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
    std::string headless() const { return "--headless --prefs " + path("prefs.db") + " "; }
};

TEST_F(CliTest, HeadlessRunWritesTheReport) {
    Result r = run(headless() + "--seconds 5 --report " + path("r.json"));
    ASSERT_EQ(r.code, 0) << r.err;
    auto report = nlohmann::json::parse(slurp(path("r.json")));
    EXPECT_EQ(report["scene"], "Menu");
    EXPECT_EQ(report["frames"], 300);
    EXPECT_NEAR(report["time"].get<double>(), 5.0, 1e-6);
    EXPECT_TRUE(report["active"].is_array());
    EXPECT_TRUE(report["texts"].is_object());
}

TEST_F(CliTest, BadOptionsExitTwoNamingTheOption) {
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
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    }
}

TEST_F(CliTest, ScriptErrorsExitTwoNamingTheLine) {
    write("bad.txt", "# a comment\n0.5 tap 100 200\n1.0 hop\n");
    Result r = run(headless() + "--seconds 2 --script " + path("bad.txt"));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("bad.txt:3"), std::string::npos) << r.err;

    // A control that is not there is found out when the line is due.
    write("absent.txt", "f10 tap NoSuchButton\n");
    r = run(headless() + "--seconds 2 --script " + path("absent.txt"));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("absent.txt:1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("NoSuchButton"), std::string::npos) << r.err;
}

TEST_F(CliTest, ScriptCanQuitEarlyAndTapControls) {
    write("quit.txt", "0.5 jump 0.2\nf90 quit\n");
    Result r = run(headless() + "--seconds 10 --report " + path("r.json") + " --script " +
                   path("quit.txt"));
    ASSERT_EQ(r.code, 0) << r.err;
    auto report = nlohmann::json::parse(slurp(path("r.json")));
    EXPECT_EQ(report["frames"], 90);
}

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
        std::string cmd = "sqlite3 " + path("prefs.db") + " \"" + sql + "\"";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    Result r = run("--prefs " + path("prefs.db") + " --dump-prefs");
    ASSERT_EQ(r.code, 0) << r.err;
    auto dump = nlohmann::json::parse(r.out);
    EXPECT_EQ(dump["HighScore"], 1234);
    EXPECT_EQ(dump["ultimoDia"], "12/24/2026 00:00:00");
}

TEST_F(CliTest, ABrokenBlockMapStopsTheStartNamingTheFileAndTheFault) {
    std::string blocks = path("blocks");
    fs::copy(std::string(UNDERRUN_SOURCE_DIR) + "/assets/blocks", blocks);
    write("blocks/block_07.json", "{\"type\": \"map\", ");
    Result r = run(headless() + "--frames 5 --blocks " + blocks);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("block_07.json"), std::string::npos) << r.err;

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
