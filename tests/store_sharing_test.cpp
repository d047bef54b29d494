// The store in everyday trouble outside the game's control: a second game started on it, another
// program holding it locked, a process out of file descriptors. Each runs the real game.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
        return runOn(store, std::move(args), err, openFiles);
    }
    int runOn(const std::string& prefs, std::vector<std::string> args, std::string& err,
              std::optional<rlim_t> openFiles = std::nullopt) {
        testsupport::Child game;
        game.argv = {UNDERRUN_BINARY, "--headless", "--prefs", prefs};
        game.argv.insert(game.argv.end(), args.begin(), args.end());
        game.environment = environment;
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
        game.environment = environment;
        const pid_t pid = testsupport::start(game);
        // The lock comes first; the log file beside the store once the game has opened it.
        auto playing = [&] { return lockIsHeld() && fs::exists(store + "-wal"); };
        for (int i = 0; i < 1000 && !playing(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(playing()) << "the game never took the store's lock and opened it";
        return pid;
    }

    // The lock is on the store's file itself; on a file system without flock, a lock file.
    bool lockIsHeld() const {
        if (!environment.empty())
            return fs::exists(store + ".lock");
        const int fd = ::open(store.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return held;
    }

    // The games started from now on see a file system that refuses flock.
    void withoutFlock() {
        const char* asan = std::getenv("ASAN_OPTIONS");
        environment = {
            std::string("LD_PRELOAD=") + UNDERRUN_NO_FLOCK,
            // The sanitizers' runtime would refuse a library loaded before it.
            std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"};
    }

    std::string saveDir, store;
    std::vector<std::string> environment;
};

TEST_F(StoreSharingTest, ASecondGameOnTheStoreSaysSoAndTouchesNothing) {
    seed(store);
    const pid_t first = startLongGame();
    const auto before = listing(saveDir);

    std::string err;
    EXPECT_EQ(run({"--scene", "Run", "--seconds", "20"}, err), 3);
    EXPECT_EQ(err, "underrun: the save " + store + " is in use by another running game\n");
    EXPECT_EQ(listing(saveDir), before);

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

// However a second game reaches the store, it meets the lock of the game playing on it: the lock
// is the file's, not the name's, and a lock file beside the store plays no part.
TEST_F(StoreSharingTest, EveryWayToTheStoreMeetsTheOneLock) {
    seed(store);
    fs::create_symlink(store, path("link.db"));
    fs::create_hard_link(store, path("hard.db"));
    fs::create_symlink(path("elsewhere"), path("lock-link"));
    const std::vector<std::pair<std::string, std::function<void()>>> besides = {
        {"nothing beside the store", [] {}},
        {"a folder named as a lock file", [&] { fs::create_directory(store + ".lock"); }},
        {"a link named as a lock file",
         [&] { fs::create_symlink(path("elsewhere"), store + ".lock"); }},
    };
    for (const auto& [beside, make] : besides) {
        SCOPED_TRACE(beside);
        fs::remove_all(store + ".lock");
        make();
        const pid_t first = startLongGame();
        for (const std::string& alias : {store, path("link.db"), path("hard.db")}) {
            SCOPED_TRACE(alias);
            std::string err;
            EXPECT_EQ(runOn(alias, {"--scene", "Run", "--seconds", "20"}, err), 3);
            EXPECT_EQ(err, "underrun: the save " + alias + " is in use by another running game\n");
        }
        ::kill(first, SIGKILL);
        testsupport::wait(first);
    }
    EXPECT_EQ(storedInt(store, "HighScore"), 1234);
    EXPECT_EQ(storedInt(store, "VecesPerdido"), 3);
}

// On a file system that refuses flock, a lock file made exclusively, holding the game's process
// id, keeps one game per store; once that game is gone the next launch takes it over.
TEST_F(StoreSharingTest, WithoutFlockALockFileKeepsOneGamePerStore) {
    seed(store);
    fs::create_symlink(store, path("link.db"));
    withoutFlock();
    const pid_t first = startLongGame();
    EXPECT_EQ(readAll(store + ".lock").rfind(std::to_string(first) + " ", 0), 0u)
        << readAll(store + ".lock");
    for (const std::string& alias : {store, path("link.db")}) {
        SCOPED_TRACE(alias);
        std::string err;
        EXPECT_EQ(runOn(alias, {"--scene", "Run", "--seconds", "20"}, err), 3);
        EXPECT_EQ(err, "underrun: the save " + alias + " is in use by another running game\n");
    }
    ::kill(first, SIGKILL);
    testsupport::wait(first);
    ASSERT_TRUE(fs::exists(store + ".lock"));

    std::string err;
    ASSERT_EQ(run({"--scene", "Run", "--seconds", "20"}, err), 0) << err;
    EXPECT_TRUE(warnings(err).empty()) << err;
    EXPECT_EQ(storedInt(store, "VecesPerdido"), 4);
    EXPECT_FALSE(fs::exists(store + ".lock")) << "the lock file outlived its game";
}

// The lock file removed while a game plays: another launch may take the store meanwhile, so the
// first game writes nothing more and says so once.
TEST_F(StoreSharingTest, WithoutFlockALockFileRemovedMidGameEndsThatGamesWrites) {
    seed(store);
    withoutFlock();
    testsupport::Child first;
    first.argv = {UNDERRUN_BINARY, "--headless",  "--prefs",   store,  "--scene",
                  "Run",           "--autopilot", "--seconds", "20000"};
    first.errorFile = path("first.stderr");
    first.quietOutput = true;
    first.alarmSeconds = 120;
    first.environment = environment;
    const pid_t pid = testsupport::start(first);
    for (int i = 0; i < 1000 && !fs::exists(store + ".lock"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::remove(store + ".lock"));

    std::string err;
    EXPECT_EQ(run({"--scene", "Run", "--seconds", "20"}, err), 0) << err;
    const int status = testsupport::wait(pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const auto warned = warnings(readAll(path("first.stderr")));
    ASSERT_EQ(warned.size(), 1u) << readAll(path("first.stderr"));
    EXPECT_NE(warned[0].find("the lock on " + store + " was taken away"), std::string::npos)
        << warned[0];
    EXPECT_EQ(storedInt(store, "VecesPerdido"), 4);
}

// No lock at all (no flock, and no lock file can be made): the game says so and keeps the
// session in memory rather than share the store.
TEST_F(StoreSharingTest, WithNoLockToBeHadTheSessionIsKeptInMemory) {
    seed(store);
    sql(store, "PRAGMA wal_checkpoint(TRUNCATE)");
    const std::string before = readAll(store);
    fs::create_directory(store + ".lock");
    withoutFlock();
    std::string err;
    ASSERT_EQ(run({"--scene", "Run", "--seconds", "20", "--report", path("report.json")}, err), 0)
        << err;
    const auto warned = warnings(err);
    ASSERT_EQ(warned.size(), 1u) << err;
    EXPECT_NE(warned[0].find(store + " cannot be locked against another game"), std::string::npos)
        << warned[0];
    EXPECT_EQ(readAll(store), before);
    const json report = json::parse(readAll(path("report.json")), nullptr, false);
    EXPECT_EQ(report["texts"]["textoHighScore"], "1234 m") << report["texts"].dump();
}

// No output may land on the store or on the files kept beside it, by name or through a link.
TEST_F(StoreSharingTest, NoOutputMayOverwriteTheStoreOrWhatIsKeptBesideIt) {
    seed(store);
    std::string err;
    ASSERT_EQ(run({"--seconds", "1"}, err), 0) << err;
    fs::create_symlink(store, path("alias"));
    const struct {
        std::string option, path, clash;
    } cases[] = {
        {"--record", store, "the save " + store},
        {"--record", path("alias"), "the save " + store},
        {"--report", store + "-wal", store + "-wal, kept beside the save " + store},
        {"--trace", store + "-shm", store + "-shm, kept beside the save " + store},
        {"--audio-out", store + "-journal", store + "-journal, kept beside the save " + store},
        {"--log", store + ".lock", store + ".lock, kept beside the save " + store},
        {"--screenshot", store + ".best.replay",
         store + ".best.replay, kept beside the save " + store},
        {"--record", saveDir + "/../save/prefs.db.last.replay",
         store + ".last.replay, kept beside the save " + store},
    };
    const std::string bytes = readAll(store);
    const auto files = listing(saveDir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option + " " + c.path);
        const std::string value = c.option == "--screenshot" ? "0.5:" + c.path : c.path;
        EXPECT_EQ(run({"--seconds", "1", c.option, value}, err), 2);
        EXPECT_EQ(err,
                  "underrun: " + c.option + ": '" + c.path + "' would overwrite " + c.clash + "\n");
        EXPECT_EQ(readAll(store), bytes);
        EXPECT_EQ(listing(saveDir), files);
    }
    // Played on another store, the same names are free to use.
    const std::string other = path("other.db");
    EXPECT_EQ(runOn(other, {"--seconds", "1", "--record", store + ".last.replay"}, err), 0) << err;
    EXPECT_EQ(readAll(store), bytes);
}

// An output that is a pipe or a device is written in place, never replaced; a pipe with no
// reader is one line, never a wait.
TEST_F(StoreSharingTest, AnOutputThatIsAPipeOrADeviceIsWrittenInPlace) {
    const std::string pipe = path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string got;
    std::thread reader([&] {
        const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        char buffer[4096];
        while (fd >= 0 && std::chrono::steady_clock::now() < deadline) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, size_t(n));
            else if (n == 0 && !got.empty())
                break;  // the writer is done
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (fd >= 0)
            ::close(fd);
    });
    std::string err;
    EXPECT_EQ(run({"--seconds", "1", "--record", pipe}, err), 0) << err;
    reader.join();
    EXPECT_EQ(got.rfind("underrun-replay 1\n", 0), 0u) << got.substr(0, 80);
    struct stat st {};
    ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    const struct {
        std::string option;
        int code;
    } noReader[] = {
        {"--record", 1}, {"--report", 1}, {"--trace", 2}, {"--audio-out", 2}, {"--log", 2}};
    for (const auto& c : noReader) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(run({"--seconds", "1", c.option, pipe}, err), c.code);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(c.option + ": "), std::string::npos) << err;
        if (c.option != "--log") {
            EXPECT_NE(err.find("a pipe with no reader"), std::string::npos) << err;
        }
        ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }

    // A device node of its own (the null device's numbers), where the tests may make one.
    const std::string device = path("null");
    if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no device node can be made here";
    EXPECT_EQ(run({"--seconds", "1", "--record", device, "--report", device}, err), 0) << err;
    ASSERT_EQ(::lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A store is a regular file, or a path to make one: anything else is one line, exit 2, and
// nothing is made beside it.
TEST_F(StoreSharingTest, AStoreThatIsNoRegularFileIsRefusedAndNothingIsMade) {
    const std::string pipe = path("pipe.db");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(path("folder.db"));
    const struct {
        std::string prefs, why;
    } cases[] = {
        {"/dev/null", "not a regular file"},
        {pipe, "not a regular file"},
        {path("folder.db"), "a folder, not a regular file"},
    };
    std::ofstream(path("stderr")).flush();  // the games' standard error, not made beside a store
    const auto before = listing(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefs);
        std::string err;
        EXPECT_EQ(runOn(c.prefs, {"--seconds", "1"}, err), 2);
        EXPECT_EQ(err, "underrun: the save " + c.prefs + " is " + c.why + "\n");
        for (const char* beside : {".lock", "-journal", "-wal", "-shm"})
            EXPECT_FALSE(fs::exists(fs::symlink_status(c.prefs + beside))) << beside;
    }
    EXPECT_EQ(listing(dir), before);
}

// A store path that is a link to nothing: no store, and no lock file either, is made where it
// leads; the session plays from memory with one warning.
TEST_F(StoreSharingTest, NothingIsMadeWhereALinkToNothingLeads) {
    fs::create_symlink(path("nowhere/x.db"), store);
    std::string err;
    ASSERT_EQ(run({"--seconds", "2"}, err), 0) << err;
    const auto warned = warnings(err);
    ASSERT_EQ(warned.size(), 1u) << err;
    EXPECT_NE(warned[0].find("a symbolic link to nothing"), std::string::npos) << warned[0];
    EXPECT_FALSE(fs::exists(path("nowhere")));
    EXPECT_EQ(listing(saveDir), std::set<std::string>{"prefs.db"});
}

// After a killed game (a log holding only its header, and the shared-memory file it left),
// --dump-prefs reads the store as the next game would.
TEST_F(StoreSharingTest, DumpAfterAKilledGameReadsTheStore) {
    seed(store);
    std::string err;
    // The menu deals the challenges the run then counts, so the run writes as it goes.
    ASSERT_EQ(run({"--seconds", "3"}, err), 0) << err;
    const pid_t game = startLongGame();
    auto logged = [&] {
        std::error_code ec;
        return fs::file_size(store + "-wal", ec) >= 32;
    };
    for (int i = 0; i < 1000 && !logged(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(game, SIGKILL);
    testsupport::wait(game);
    ASSERT_TRUE(logged());
    ASSERT_TRUE(fs::exists(store + "-shm"));
    fs::resize_file(store + "-wal", 32);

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

// Held from before the game opens the store, with the store in either journal mode (a store
// mended with the sqlite3 shell may be left in the rollback one): the session still plays on the
// file, its writes pending until the lock is gone.
TEST_F(LockedStoreTest, WritesTurnedAwayLandOnceTheLockIsGone) {
    for (const char* mode : {"WAL", "DELETE"}) {
        SCOPED_TRACE(mode);
        fs::remove_all(saveDir);
        fs::create_directories(saveDir);
        seed(store);
        sql(store, std::string("PRAGMA journal_mode = ") + mode);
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
        EXPECT_NE(err.find("could not write"), std::string::npos) << "no write met the lock\n"
                                                                  << err;
        EXPECT_EQ(err.find(" lost: "), std::string::npos) << err;
        EXPECT_EQ(err.find("in memory only"), std::string::npos) << err;
        // The run's death was counted and is in the file.
        EXPECT_EQ(storedInt(store, "VecesPerdido"), 4) << err;
        EXPECT_FALSE(anythingMovedAside(saveDir));
    }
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
