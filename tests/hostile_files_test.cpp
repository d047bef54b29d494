// The real game over a saved-state file it cannot use as it is: random bytes, a cut-off store,
// another program's database, a file it may not read, a folder it may not write. It plays both
// scenes, moves an unusable file aside under a name it gives in one warning, and never loses
// the file's bytes. Run as root, the game is started as "nobody" so that permissions count.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "game_process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

using testsupport::kNobody;

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void sql(const std::string& path, const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

const char* kStore =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
    "INSERT INTO prefs VALUES ('HighScore', 777), ('HasPlayed', 1), ('VecesPerdido', 1);";

struct Case {
    const char* name;
    // Makes the file (and sets modes) in the folder.
    std::function<void(const std::string& dir, const std::string& store)> make;
    enum Fate {
        Used,        // played on as it is, without a warning
        LeftAsIs,    // cannot be used: one warning, and the file is not changed
        MovedAside,  // not a store: one warning naming where it went
    } fate;
    bool keepsValues;  // the game shows the stored high score
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::string randomBytes(size_t n) {
    std::mt19937 random(99);
    std::string out(n, '\0');
    for (char& c : out)
        c = static_cast<char>(random());
    return out;
}

const char* kGameStore =
    "PRAGMA journal_mode = WAL;"
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
    "INSERT INTO prefs VALUES ('HighScore', 777), ('HasPlayed', 1), ('VecesPerdido', 1);";

const Case kCases[] = {
    {"RandomBytes",
     [](const std::string&, const std::string& store) {
         std::ofstream(store, std::ios::binary) << randomBytes(9000);
     },
     Case::MovedAside, false},
    {"TruncatedStore",
     [](const std::string&, const std::string& store) {
         sql(store, kStore);
         for (int i = 0; i < 300; ++i)
             sql(store, "INSERT INTO prefs VALUES ('k" + std::to_string(i) + "', '" +
                            std::string(200, 'x') + "')");
         fs::resize_file(store, fs::file_size(store) / 2);
     },
     Case::MovedAside, false},
    {"AnotherProgramsDatabase",
     [](const std::string&, const std::string& store) {
         sql(store,
             "CREATE TABLE contacts (name TEXT, phone TEXT);"
             "INSERT INTO contacts VALUES ('ana', '555');");
     },
     Case::MovedAside, false},
    // Not being allowed to read a file says nothing of what is in it.
    {"UnreadableFile",
     [](const std::string&, const std::string& store) {
         sql(store, kStore);
         ::chmod(store.c_str(), 0);
     },
     Case::LeftAsIs, false},
    {"ReadOnlyFile",
     [](const std::string&, const std::string& store) {
         sql(store, kStore);
         ::chmod(store.c_str(), 0444);
     },
     Case::LeftAsIs, true},
    {"ReadOnlyFolder",
     [](const std::string& dir, const std::string& store) {
         sql(store, kStore);
         ::chmod(dir.c_str(), 0555);
     },
     Case::LeftAsIs, true},
    // The game's own store keeps a write-ahead log, which needs files beside it that a folder
    // that cannot be written to (or a read-only file system) refuses.
    {"GameStoreInAReadOnlyFolder",
     [](const std::string& dir, const std::string& store) {
         sql(store, kGameStore);
         ::chmod(dir.c_str(), 0555);
     },
     Case::LeftAsIs, true},
    {"LogFileIsALinkToNothing",
     [](const std::string& dir, const std::string& store) {
         sql(store, kGameStore);
         fs::create_symlink(dir + "/nowhere", store + "-wal");
     },
     Case::LeftAsIs, true},
    {"EmptyFile",
     [](const std::string&, const std::string& store) { std::ofstream(store, std::ios::binary); },
     Case::Used, false},
};

class HostileFilesTest : public testsupport::TempDirTest,
                         public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ::chmod(dir.c_str(), 0755);
        saveDir = dir + "/save";
        out = dir + "/out";
        fs::create_directories(saveDir);
        fs::create_directories(out);
        store = saveDir + "/prefs.db";
        if (::geteuid() == 0) {
            // Nobody may not be able to reach the build (a checkout in a folder only its owner
            // enters, as mktemp -d makes): the game and its block maps are copied beside.
            binary = dir + "/underrun";
            fs::copy_file(UNDERRUN_BINARY, binary);
            ::chmod(binary.c_str(), 0755);
            blocks = dir + "/blocks";
            fs::copy(std::string(UNDERRUN_ASSET_DIR) + "/blocks", blocks);
        }
        std::ofstream(out + "/menu.script") << "1.5 tap MostrarCharSelect\n"
                                               "2.5 tap Perso2\n"
                                               "3.0 tap ChRightArrow\n"
                                               "3.8 tap Perso5\n"
                                               "4.5 tap GoBack\n"
                                               "5.5 tap MostrarQuests\n"
                                               "6.5 tap GoBack\n"
                                               "7.5 tap MenuTocado\n";
    }
    void TearDown() override {
        ::chmod(saveDir.c_str(), 0755);
        TempDirTest::TearDown();
    }

    // Runs the game with these arguments, as nobody when the test runs as root; gives the exit
    // code and fills the log's lines.
    int game(const std::vector<std::string>& args, std::vector<std::string>& log) {
        const std::string logPath = out + "/log.txt";
        fs::remove(logPath);
        std::vector<std::string> all = {binary, "--headless", "--prefs", store, "--log", logPath};
        if (!blocks.empty())
            all.insert(all.end(), {"--blocks", blocks});
        all.insert(all.end(), args.begin(), args.end());
        testsupport::Child child;
        child.argv = all;
        child.quietOutput = true;
        child.asNobodyWhenRoot = true;
        const int status = testsupport::wait(testsupport::start(child));
        log.clear();
        std::ifstream in(logPath);
        for (std::string l; std::getline(in, l);)
            log.push_back(l);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string saveDir, out, store;
    std::string binary = UNDERRUN_BINARY, blocks;  // what the game runs from
};

TEST_P(HostileFilesTest, BothScenesPlayAndAnUnusableFileIsKeptUnderANameTold) {
    const Case& c = GetParam();
    c.make(saveDir, store);
    if (::geteuid() == 0) {
        // The game runs as nobody: it owns what it made, and nothing of its modes changes.
        for (const std::string& p : {dir, saveDir, out})
            ::chown(p.c_str(), kNobody, kNobody);
        ::chown(store.c_str(), kNobody, kNobody);
        ::chmod(out.c_str(), 0777);
    }
    const std::string before = readBytes(store);
    std::vector<std::string> log;

    // The menu with its skin selector and challenges, then a run.
    ASSERT_EQ(
        game({"--seconds", "14", "--script", out + "/menu.script", "--report", out + "/menu.json"},
             log),
        0);
    std::vector<std::string> warnings;
    // Writes still pending at exit are named as lost, once, besides the warning of the fault.
    int lost = 0;
    for (const auto& l : log)
        if (l.rfind("[warning]", 0) == 0)
            (l.find(" lost: ") == std::string::npos ? warnings.push_back(l) : void(++lost));
    EXPECT_LE(lost, 1);
    auto report = nlohmann::json::parse(readBytes(out + "/menu.json"));
    EXPECT_EQ(report["scene"], "Run");
    if (c.keepsValues) {
        EXPECT_EQ(report["texts"]["highScoreInGame"], "0777 m");
    } else {  // a fresh store: a first run, which opens with the instructions
        EXPECT_EQ(std::count(report["active"].begin(), report["active"].end(), "infoPanel"), 1)
            << report["active"].dump();
    }

    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(saveDir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos)
            aside.push_back(e.path());
    switch (c.fate) {
        case Case::MovedAside:
            ASSERT_EQ(aside.size(), 1u);
            ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
            EXPECT_NE(warnings[0].find("moved it to " + aside[0].string()), std::string::npos)
                << warnings[0];
            // Moved, never changed.
            ::chmod(aside[0].c_str(), 0600);
            EXPECT_EQ(readBytes(aside[0].string()), before);
            break;
        case Case::LeftAsIs:
            EXPECT_TRUE(aside.empty());
            ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
            EXPECT_NE(warnings[0].find(store), std::string::npos) << warnings[0];
            ::chmod(store.c_str(), 0600);
            EXPECT_EQ(readBytes(store), before);
            break;
        case Case::Used:
            EXPECT_TRUE(aside.empty());
            EXPECT_TRUE(warnings.empty()) << ::testing::PrintToString(warnings);
            break;
    }

    // A second launch straight into a run, over whatever the first one left.
    ASSERT_EQ(
        game({"--scene", "Run", "--autopilot", "--seconds", "20", "--report", out + "/run.json"},
             log),
        0);
    report = nlohmann::json::parse(readBytes(out + "/run.json"));
    EXPECT_EQ(report["scene"], "Run");
    EXPECT_GT(report["run"]["x"].get<double>(), 50);
    for (const auto& e : fs::directory_iterator(saveDir)) {
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) {
            EXPECT_EQ(std::count(aside.begin(), aside.end(), e.path()), 1)
                << "a fresh store was moved aside: " << e.path();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFilesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
