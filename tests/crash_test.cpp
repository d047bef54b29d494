// The real game, killed at random moments while the autopilot plays and the challenges count,
// and run against a full disk: the saved state must come through whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game_process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A connection to the store file as the sqlite3 shell would open it.
class Db {
public:
    explicit Db(const std::string& path) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                  nullptr),
                  SQLITE_OK)
            << path;
    }
    ~Db() { sqlite3_close(db_); }
    void exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    std::string integrity() {
        std::string out;
        query("PRAGMA integrity_check", [&](sqlite3_stmt* s) {
            out += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        });
        return out;
    }
    // Every row of the table, each value as JSON (integers as numbers, texts as strings).
    std::map<std::string, json> values() {
        std::map<std::string, json> out;
        query("SELECT key, value FROM prefs", [&](sqlite3_stmt* s) {
            const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (sqlite3_column_type(s, 1) == SQLITE_INTEGER)
                out[key] = sqlite3_column_int64(s, 1);
            else
                out[key] = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        });
        return out;
    }

private:
    template <class Row>
    void query(const char* sql, Row&& row) {
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        while (sqlite3_step(s) == SQLITE_ROW)
            row(s);
        sqlite3_finalize(s);
    }
    sqlite3* db_ = nullptr;
};

// A store where every challenge has been drawn, so that landings and jumps keep writing progress.
void seedStore(const std::string& path) {
    Db db(path);
    db.exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)");
    db.exec(
        "INSERT OR REPLACE INTO prefs VALUES ('HasPlayed', 1), ('VecesPerdido', 1), "
        "('HighScore', 1234), ('ultimoDia', '01/02/2026 00:00:00')");
    for (int n = 1; n <= 17; ++n)
        db.exec("INSERT OR REPLACE INTO prefs VALUES ('myList_" + std::to_string(n) +
                "', 1), ('Mision_" + std::to_string(n) + "', 0)");
}

std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

class CrashTest : public testsupport::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        store = path("prefs.db");
    }

    bool anythingMovedAside() const {
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos)
                return true;
        return false;
    }
    // The store is whole, holds the values it held `before` the game ran, and stayed in place.
    void expectStoreAsBefore(const std::map<std::string, json>& before) {
        Db db(store);
        EXPECT_EQ(db.integrity(), "ok");
        const auto after = db.values();
        for (const char* key : {"HighScore", "HasPlayed", "ultimoDia", "myList_5"})
            EXPECT_EQ(after.at(key), before.at(key)) << key;
        EXPECT_FALSE(anythingMovedAside());
    }

    std::string store;
};

TEST_F(CrashTest, EveryReturnedWriteSurvivesAHundredKillsOfThePlayingGame) {
    constexpr int kills = 100;
    seedStore(store);
    std::mt19937 random(20260101);
    // A quarter of the kills come at any moment from the start (the store opening, the scene
    // loading); the others at any moment after the first write began, so that they land among
    // writes however slow the machine is.
    std::uniform_int_distribution<int> earlyKillMs(0, 150), laterKillMs(0, 500);
    int runsWithWrites = 0;
    size_t checked = 0;
    for (int i = 0; i < kills; ++i) {
        const std::string logPath = dir + "/log" + std::to_string(i) + ".txt";
        testsupport::Child game;
        game.argv = {UNDERRUN_BINARY,
                     "--headless",
                     "--prefs",
                     store,
                     "--scene",
                     "Run",
                     "--autopilot",
                     "--seconds",
                     "3000",
                     "--seed",
                     std::to_string(i + 1),
                     "--log",
                     logPath,
                     "--log-prefs"};
        const pid_t pid = testsupport::start(game);
        ASSERT_GT(pid, 0);
        if (i % 4 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(earlyKillMs(random)));
        } else {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < giveUp) {
                std::ifstream in(logPath);
                const std::string text((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
                if (text.find("prefs: writing") != std::string::npos)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(laterKillMs(random)));
        }
        ::kill(pid, SIGKILL);
        const int status = testsupport::wait(pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "kill " << i << ": the game ended before it was killed, status " << status;

        // What the game had written when it died: the last returned write of each key, and the
        // one write that may have been under way (started, not known to have returned).
        std::map<std::string, json> returned;
        std::optional<std::pair<std::string, json>> underWay;
        for (const std::string& l : lines(logPath)) {
            for (const char* tag : {"[info] prefs: writing ", "[info] prefs: wrote "}) {
                if (l.rfind(tag, 0) != 0)
                    continue;
                // The last line may have been cut by the kill.
                json object = json::parse(l.substr(std::strlen(tag)), nullptr, false);
                if (object.is_discarded() || !object.is_object() || object.size() != 1)
                    continue;
                auto [key, value] = *object.items().begin();
                if (std::string(tag).find("writing") != std::string::npos) {
                    underWay.emplace(key, value);
                } else {
                    returned[key] = value;
                    underWay.reset();
                }
            }
        }
        if (!returned.empty())
            ++runsWithWrites;

        Db db(store);
        ASSERT_EQ(db.integrity(), "ok") << "kill " << i;
        const auto stored = db.values();
        for (const auto& [key, value] : returned) {
            const auto it = stored.find(key);
            const json now = it == stored.end() ? json(nullptr) : it->second;
            const bool inFlight = underWay && underWay->first == key && underWay->second == now;
            ASSERT_TRUE(now == value || inFlight)
                << "kill " << i << ": " << key << " returned " << value << " but holds " << now;
            ++checked;
        }
        ASSERT_EQ(stored.at("HighScore"), 1234) << "kill " << i;
        ASSERT_FALSE(anythingMovedAside()) << "kill " << i;
        // Back to zero, so that the next run has progress to write again.
        db.exec("UPDATE prefs SET value = 0 WHERE key LIKE 'Mision_%'");
        fs::remove(logPath);
    }
    // The kills must land while writes are being made, not only before the first one.
    EXPECT_GE(runsWithWrites, kills / 2);
    EXPECT_GT(checked, 200u);
    std::printf("%d kills, %d of them after writes had returned, %zu values checked\n", kills,
                runsWithWrites, checked);
}

// A disk that fills up during play, and one that is full before the game starts.
class FullDiskTest : public CrashTest, public ::testing::WithParamInterface<rlim_t> {};

TEST_P(FullDiskTest, WarnsOnceAndTheGameGoesOnWithWhatWasStored) {
    seedStore(store);
    const auto before = Db(store).values();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    testsupport::Child game;
    game.argv = {UNDERRUN_BINARY, "--headless", "--prefs", store,   "--scene", "Run",
                 "--autopilot",   "--seconds",  "120",     "--log", "-",       "--log-prefs",
                 "--report",      "/dev/stdout"};
    game.outputFd = fds[1];
    game.fileSizeLimit = GetParam();
    const pid_t pid = testsupport::start(game);
    ::close(fds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    const int status = testsupport::wait(pid);
    ASSERT_TRUE(WIFEXITED(status)) << output.substr(0, 2000);
    EXPECT_EQ(WEXITSTATUS(status), 0) << output.substr(0, 2000);

    std::istringstream in(output);
    int warnings = 0, lost = 0, returned = 0, attempted = 0;
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("[warning]", 0) == 0) {
            // At exit the writes still pending are named as lost, once.
            ++(l.find(" lost: ") == std::string::npos ? warnings : lost);
            EXPECT_NE(l.find(store), std::string::npos) << l;
        }
        returned += l.rfind("[info] prefs: wrote ", 0) == 0;
        attempted += l.rfind("[info] prefs: writing ", 0) == 0;
    }
    EXPECT_EQ(warnings, 1) << output.substr(0, 4000);
    EXPECT_LE(lost, 1) << output.substr(0, 4000);
    EXPECT_GT(attempted, returned + 10) << "the disk was never full";
    // It played on to the end, with the stored high score on show.
    const auto start = output.find("{\n");
    ASSERT_NE(start, std::string::npos);
    json r = json::parse(output.substr(start), nullptr, false);
    ASSERT_FALSE(r.is_discarded()) << output.substr(start, 2000);
    EXPECT_EQ(r["scene"], "Run");
    EXPECT_GT(r["run"]["puntos"].get<double>(), 500);
    EXPECT_EQ(r["texts"]["highScoreInGame"], "1234 m");

    expectStoreAsBefore(before);
}

// 32 KiB holds the shared-memory file and a few frames of the write-ahead log; with no bytes at
// all the store cannot even be opened for writing.
INSTANTIATE_TEST_SUITE_P(FillsDuringPlayOrBeforeTheStart, FullDiskTest,
                         ::testing::Values(rlim_t{32768}, rlim_t{0}));

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST_F(CrashTest, OutOfMemoryEndsWithOneLineAndExitOneAndTheStoreIntact) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
    seedStore(store);
    const auto before = Db(store).values();
    // Where memory runs out depends on the libraries' sizes, so the limit steps up from too
    // little to start the program at all to enough for the whole run.
    int starved = 0, played = 0;
    for (rlim_t mib = 24; mib <= 128; mib += 2) {
        SCOPED_TRACE(std::to_string(mib) + " MiB");
        testsupport::Child game;
        game.argv = {UNDERRUN_BINARY, "--headless",  "--prefs",   store, "--scene",
                     "Run",           "--autopilot", "--seconds", "5"};
        game.errorFile = path("stderr");
        game.quietOutput = true;
        game.memoryLimit = mib << 20;
        game.alarmSeconds = 60;
        const int status = testsupport::wait(testsupport::start(game));
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        std::ifstream in(path("stderr"));
        const std::string err{std::istreambuf_iterator<char>(in), {}};
        const int code = WEXITSTATUS(status);
        if (code == 127)
            continue;  // the loader could not map the libraries
        if (code == 1) {
            // The store may have warned first that it could not map its files; the end is the
            // one line, and nothing else (no abort, no exception text).
            const std::string last = "underrun: out of memory\n";
            ASSERT_GE(err.size(), last.size()) << err;
            EXPECT_EQ(err.substr(err.size() - last.size()), last);
            std::istringstream lines(err.substr(0, err.size() - last.size()));
            for (std::string line; std::getline(lines, line);)
                EXPECT_EQ(line.rfind("[warning] ", 0), 0u) << line;
            ++starved;
        } else {
            EXPECT_EQ(code, 0) << err;
            ++played;
        }
        expectStoreAsBefore(before);
    }
    EXPECT_GT(starved, 0) << "no limit made memory run out";
    EXPECT_GT(played, 0) << "no limit was enough to play";
}

}  // namespace
