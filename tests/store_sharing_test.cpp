// The store in everyday trouble outside the game's control: a second game started on it, another
// program holding it locked, a process out of file descriptors. Each runs the real game.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game_process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void sql(const std::string& store, const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A store of a returning player, kept the way the game keeps it (with a write-ahead log).
void seed(const std::string& store) {
    sql(store,
        "PRAGMA journal_mode = WAL;"
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
        "INSERT INTO prefs VALUES ('HasPlayed', 1), ('HighScore', 1234), ('VecesPerdido', 3);");
}

int storedInt(const std::string& store, const std::string& key) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    int value = -1;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(s) == SQLITE_ROW)
            value = sqlite3_column_int(s, 0);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return value;
}

// The names of the files in the folder.
std::set<std::string> listing(const std::string& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.insert(e.path().filename().string());
    return out;
}

bool anythingMovedAside(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos)
            return true;
    return false;
}

std::vector<std::string> warnings(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string l; std::getline(in, l);)
        if (l.rfind("[warning]", 0) == 0)
            out.push_back(l);
    return out;
}

class StoreSharingTest : public testsupport::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        saveDir = path("save");
        fs::create_directories(saveDir);
        store = saveDir + "/prefs.db";
    }

    // Runs the game to its end; gives the exit code, with standard error in err.
    int run(std::vector<std::string> args, std::string& err,
            std::optional<rlim_t> openFiles = std::nullopt) {
        testsupport::Child game;
        game.argv = {UNDERRUN_BINARY, "--headless", "--prefs", store};
        game.argv.insert(game.argv.end(), args.begin(), args.end());
        game.errorFile = path("stderr");
        game.quietOutput = true;
        game.openFileLimit = openFiles;
        game.alarmSeconds = 60;
        const int status = testsupport::wait(testsupport::start(game));
        err = readAll(path("stderr"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // A game that plays until killed, once it holds the store.
    pid_t startLongGame() {
        testsupport::Child game;
        game.argv = {UNDERRUN_BINARY, "--headless",  "--prefs",   store,   "--scene",
                     "Run",           "--autopilot", "--seconds", "100000"};
        game.errorFile = path("long.stderr");
        game.quietOutput = true;
        game.alarmSeconds = 120;
        const pid_t pid = testsupport::start(game);
        // The lock comes first; the log file beside the store once the game has opened it.
        auto playing = [&] { return lockIsHeld() && fs::exists(store + "-wal"); };
        for (int i = 0; i < 1000 && !playing(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(playing()) << "the game never took the store's lock and opened it";
        return pid;
    }

    bool lockIsHeld() const {
        const int fd = ::open((store + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return held;
    }

    std::string saveDir, store;
};

TEST_F(StoreSharingTest, ASecondGameOnTheStoreSaysSoAndTouchesNothing) {
    seed(store);
    const pid_t first = startLongGame();
    const auto before = listing(saveDir);
    const std::string lockBefore = readAll(store + ".lock");

    std::string err;
    EXPECT_EQ(run({"--scene", "Run", "--seconds", "20"}, err), 3);
    EXPECT_EQ(err, "underrun: the save " + store + " is in use by another running game\n");
    EXPECT_EQ(listing(saveDir), before);
    EXPECT_EQ(readAll(store + ".lock"), lockBefore);

    // A command that only reads still works beside the game.
    testsupport::Child dump;
    dump.argv = {UNDERRUN_BINARY, "--dump-prefs", "--prefs", store};
    dump.errorFile = path("dump.stderr");
    const std::string dumped = path("dump.json");
    dump.outputFd = ::open(dumped.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int status = testsupport::wait(testsupport::start(dump));
    ::close(dump.outputFd);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << readAll(dumped);
    EXPECT_EQ(json::parse(readAll(dumped), nullptr, false)["HighScore"], 1234) << readAll(dumped);

    // A lock left by a killed game blocks nothing.
    ::kill(first, SIGKILL);
    testsupport::wait(first);
    EXPECT_EQ(run({"--scene", "Run", "--seconds", "5"}, err), 0) << err;
    EXPECT_FALSE(anythingMovedAside(saveDir));
}

TEST_F(StoreSharingTest, FirstLaunchesAtOnceNeverMoveTheOthersStoreAside) {
    for (int pair = 0; pair < 8; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        fs::remove_all(saveDir);
        std::vector<pid_t> games;
        for (int n = 0; n < 2; ++n) {
            testsupport::Child game;
            // A first menu writes the settings it starts with.
            game.argv = {UNDERRUN_BINARY, "--headless", "--prefs", store, "--seconds", "3"};
            game.errorFile = path("stderr" + std::to_string(n));
            game.quietOutput = true;
            game.alarmSeconds = 60;
            games.push_back(testsupport::start(game));
        }
        for (int n = 0; n < 2; ++n) {
            const int status = testsupport::wait(games[n]);
            ASSERT_TRUE(WIFEXITED(status));
            const int code = WEXITSTATUS(status);
            EXPECT_TRUE(code == 0 || code == 3) << code;
            EXPECT_TRUE(warnings(readAll(path("stderr" + std::to_string(n)))).empty())
                << readAll(path("stderr" + std::to_string(n)));
        }
        EXPECT_FALSE(anythingMovedAside(saveDir));
        EXPECT_EQ(storedInt(store, "Sonido"), 1);
    }
}

// Out of descriptors, the store cannot be opened; that says nothing about the file.
TEST_F(StoreSharingTest, OutOfFileDescriptorsTheStoreIsReadAndLeftAsItIs) {
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
    seed(store);
    sql(store, "PRAGMA wal_checkpoint(TRUNCATE)");
    const std::string before = readAll(store);
    std::string err;
    ASSERT_EQ(
        run({"--scene", "Run", "--seconds", "20", "--report", path("report.json")}, err, rlim_t{5}),
        0)
        << err;
    const auto warned = warnings(err);
    ASSERT_EQ(warned.size(), 1u) << err;
    EXPECT_NE(warned[0].find(store), std::string::npos) << warned[0];
    EXPECT_FALSE(anythingMovedAside(saveDir));
    EXPECT_EQ(readAll(store), before);
    // The returning player's best is on show, read from the file the game could not write.
    const json report = json::parse(readAll(path("report.json")), nullptr, false);
    EXPECT_EQ(report["texts"]["textoHighScore"], "1234 m") << report["texts"].dump();

    // With descriptors to spare the next launch plays on the same store.
    ASSERT_EQ(run({"--scene", "Run", "--seconds", "20"}, err), 0) << err;
    EXPECT_TRUE(warnings(err).empty()) << err;
    EXPECT_EQ(storedInt(store, "HasPlayed"), 1);
    EXPECT_GE(storedInt(store, "VecesPerdido"), 4);
}

// Another program (the sqlite3 shell in a transaction, a database browser) holds the store's
// write lock while the game plays a run that ends.
class LockedStoreTest : public StoreSharingTest {
protected:
    void holdWriteLock() {
        ASSERT_EQ(sqlite3_open(store.c_str(), &other_), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void release() {
        sqlite3_exec(other_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other_);
        other_ = nullptr;
    }
    void TearDown() override {
        if (other_)
            release();
        StoreSharingTest::TearDown();
    }
    sqlite3* other_ = nullptr;
};

TEST_F(LockedStoreTest, WritesTurnedAwayLandOnceTheLockIsGone) {
    seed(store);
    holdWriteLock();
    // Released while the game is still retrying at its exit.
    std::thread releaser([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        release();
    });
    std::string err;
    const int code = run({"--scene", "Run", "--seconds", "20", "--log-prefs", "--log", "-",
                          "--report", path("report.json")},
                         err);
    releaser.join();
    ASSERT_EQ(code, 0) << err;
    EXPECT_NE(err.find("could not write"), std::string::npos) << "no write met the lock\n" << err;
    EXPECT_EQ(err.find(" lost: "), std::string::npos) << err;
    // The run's death was counted and is in the file.
    EXPECT_EQ(storedInt(store, "VecesPerdido"), 4) << err;
    EXPECT_FALSE(anythingMovedAside(saveDir));
}

TEST_F(LockedStoreTest, WritesStillTurnedAwayAfterFiveSecondsAreToldLost) {
    seed(store);
    holdWriteLock();
    std::string err;
    ASSERT_EQ(run({"--scene", "Run", "--seconds", "20"}, err), 0) << err;
    const auto warned = warnings(err);
    ASSERT_EQ(warned.size(), 2u) << err;
    EXPECT_NE(warned[1].find(store + " and "), std::string::npos) << warned[1];
    EXPECT_NE(warned[1].find("VecesPerdido"), std::string::npos) << warned[1];
    release();
    EXPECT_EQ(storedInt(store, "VecesPerdido"), 3);
}

}  // namespace
