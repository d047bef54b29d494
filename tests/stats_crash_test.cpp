// The real game killed, and its disk filled, just as a run ends and its statistics are written
// with the end screen's other writes: the store comes through whole, and the statistics of a run
// are in it all together or not at all.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game_process.h"
#include "save/Stats.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The store's rows as the sqlite3 shell sees them, values as JSON.
std::map<std::string, json> rows(const std::string& path, std::string* integrity = nullptr) {
    sqlite3* db = nullptr;
    std::map<std::string, json> out;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    auto query = [&](const char* sql, auto&& row) {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        while (s && sqlite3_step(s) == SQLITE_ROW)
            row(s);
        sqlite3_finalize(s);
    };
    if (integrity)
        query("PRAGMA integrity_check", [&](sqlite3_stmt* s) {
            *integrity += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        });
    query("SELECT key, value FROM prefs", [&](sqlite3_stmt* s) {
        const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (sqlite3_column_type(s, 1) == SQLITE_INTEGER)
            out[key] = sqlite3_column_int64(s, 1);
        else
            out[key] = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    });
    sqlite3_close(db);
    return out;
}

void exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A store from before the statistics were kept, of a player who has played: every challenge has
// been drawn, so the death writes their progress.
void seedStore(const std::string& path) {
    std::string sql =
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
        "INSERT INTO prefs VALUES ('HasPlayed', 1), ('VecesPerdido', 1), ('HighScore', 1234),"
        " ('ultimoDia', '01/02/2026 00:00:00');";
    for (int n = 1; n <= 17; ++n)
        sql += "INSERT INTO prefs VALUES ('myList_" + std::to_string(n) + "', 1), ('Mision_" +
               std::to_string(n) + "', 0);";
    exec(path, sql);
}

// The shipped course with every surface block but the start and the portal's laid out as the
// lava block: a runner that does not jump dies in the first block after the start, within a few
// seconds, whatever the seed and however the shipped blocks change.
std::string deadlyCourse(const std::string& dir) {
    const fs::path from = fs::path(UNDERRUN_ASSET_DIR) / "blocks", to = fs::path(dir) / "blocks";
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from))
        fs::copy_file(e.path(), to / e.path().filename());
    auto load = [](const fs::path& p) {
        std::ifstream in(p);
        return json::parse(in);
    };
    const json lava = load(from / "block_04.json");
    for (const auto& e : fs::directory_iterator(to)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with("block_") || name == "block_01.json" || name == "block_22.json")
            continue;
        json block = load(e.path());
        bool surface = false;
        for (const json& p : block["properties"])
            surface |= p["name"] == "world" && p["value"] == "surface";
        if (!surface)
            continue;
        block["layers"] = lava["layers"];
        std::ofstream(e.path()) << block.dump();
    }
    return to.string();
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The game's log as a named pipe the test reads as the game writes it, so that the test acts
// within microseconds of a line: the moment a write begins, for one.
class LogPipe {
public:
    explicit LogPipe(std::string path) : path_(std::move(path)) {
        EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0) << path_;
        // Opened first and kept open: the game never meets a pipe with no reader.
        fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(fd_, 0) << path_;
    }
    ~LogPipe() {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }
    const std::string& text() const { return text_; }

    // Reads until the log holds `line`; false when the game ended or 20 s went by first.
    bool readUntil(const std::string& line, pid_t pid) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < giveUp) {
            if (text_.find(line, searched_) != std::string::npos)
                return true;
            searched_ = text_.size() > line.size() ? text_.size() - line.size() : 0;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 1) > 0 && (p.revents & POLLIN)) {
                readAvailable();
                continue;
            }
            // Whether the game has ended, leaving it to be waited for.
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == pid) {
                readAvailable();
                return false;
            }
        }
        return false;
    }
    // Whatever the game wrote before it stopped.
    void readAvailable() {
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            text_.append(buffer, static_cast<size_t>(n));
    }

private:
    std::string path_;
    int fd_ = -1;
    std::string text_;
    size_t searched_ = 0;
};

// What the log says had been written: the last returned value of each key, and the keys of the
// one write that may have been under way when the game stopped.
struct Written {
    std::map<std::string, json> returned;
    std::map<std::string, json> underWay;
};

Written writtenIn(const std::string& text) {
    Written w;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        for (const std::string tag : {"[info] prefs: writing ", "[info] prefs: wrote "}) {
            if (l.rfind(tag, 0) != 0)
                continue;
            json object = json::parse(l.substr(tag.size()), nullptr, false);
            if (object.is_discarded() || !object.is_object())
                continue;  // cut by the kill
            if (tag.find("writing") != std::string::npos) {
                w.underWay = object.get<std::map<std::string, json>>();
            } else {
                for (auto& [key, value] : object.items())
                    w.returned[key] = value;
                w.underWay.clear();
            }
        }
    }
    return w;
}

int intOr0(const std::map<std::string, json>& r, const std::string& key) {
    const auto it = r.find(key);
    return it != r.end() && it->second.is_number_integer() ? it->second.get<int>() : 0;
}

// The statistics in the file tell one story: as many runs as lives lost by a named cause (every
// run here ends at its first death, by a hazard), one recent distance a run, and the distance
// their sum.
void expectWholeStatistics(const std::map<std::string, json>& r, const std::string& where) {
    const int runs = intOr0(r, "StatsRuns");
    int deaths = 0;
    for (const auto& k : save::kDeaths)
        deaths += intOr0(r, std::string(k.key));
    const auto it = r.find("StatsRecent");
    const std::vector<int> recent =
        save::parseRecent(it == r.end() ? "" : it->second.get<std::string>());
    EXPECT_EQ(deaths, runs) << where;
    EXPECT_EQ(recent.size(), static_cast<size_t>(std::min<int>(runs, save::kRecentRuns))) << where;
    if (runs <= static_cast<int>(save::kRecentRuns)) {
        EXPECT_EQ(intOr0(r, "StatsDistance"), std::accumulate(recent.begin(), recent.end(), 0))
            << where;
    }
    EXPECT_EQ(r.count("StatsSeconds") > 0, runs > 0) << where;
}

class StatsCrashTest : public testsupport::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        store = path("prefs.db");
        seedStore(store);
        blocks = deadlyCourse(dir);
    }
    // One run on the store, dying in the lava after the start; the offer of a second chance runs
    // out with no video to be had, and the end screen writes the run. With `held`, the window
    // loses its focus during the offer and gets it back 1200 s later: the offer's countdown waits
    // meanwhile, and the end screen comes only then.
    testsupport::Child game(int seed, const std::string& log, const std::string& report = {},
                            bool held = false) {
        testsupport::Child c;
        c.argv = {UNDERRUN_BINARY,
                  "--headless",
                  "--prefs",
                  store,
                  "--blocks",
                  blocks,
                  "--scene",
                  "Run",
                  "--ads",
                  "never",
                  "--seed",
                  std::to_string(seed),
                  "--log",
                  log,
                  "--log-prefs",
                  "--seconds",
                  held ? "1240" : "30"};
        if (held) {
            const std::string script = path("held.txt");
            std::ofstream(script) << "12 focus lost\n1212 focus gained\n";
            c.argv.push_back("--script");
            c.argv.push_back(script);
        }
        if (!report.empty()) {
            c.argv.push_back("--report");
            c.argv.push_back(report);
        }
        c.quietOutput = true;
        c.alarmSeconds = 60;
        return c;
    }
    bool anythingMovedAside() const {
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos)
                return true;
        return false;
    }

    std::string store, blocks;
};

TEST_F(StatsCrashTest, KillsAsARunEndsLeaveEveryReturnedWriteAndWholeStatistics) {
    constexpr int kRuns = 40;
    std::mt19937 random(20270103);
    // From the moment the end screen's writes, or the statistics' own, begin: over the moments
    // of the statistics' write and the ones around it.
    std::uniform_int_distribution<int> killAfterUs(0, 60);
    int killed = 0, batchesReturned = 0, batchesUnderWay = 0;
    for (int i = 0; i < kRuns; ++i) {
        const std::string where = "run " + std::to_string(i);
        LogPipe log(path("log" + std::to_string(i)));
        const pid_t pid = testsupport::start(game(i + 1, log.path()));
        ASSERT_GT(pid, 0);
        const char* begins =
            i % 2 ? "prefs: writing {\"StatsDeaths" : "prefs: writing {\"VecesPerdido\"";
        if (!log.readUntil(begins, pid)) {
            ::kill(pid, SIGKILL);
            testsupport::wait(pid);
            FAIL() << where << ": the run never reached its end screen\n"
                   << log.text().substr(0, 3000);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(random)));
        ::kill(pid, SIGKILL);
        const int status = testsupport::wait(pid);
        killed += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        log.readAvailable();

        const Written w = writtenIn(log.text());
        batchesUnderWay += w.underWay.count("StatsRuns") > 0;
        batchesReturned += w.returned.count("StatsRuns") > 0;
        std::string integrity;
        const auto stored = rows(store, &integrity);
        ASSERT_EQ(integrity, "ok") << where;
        for (const auto& [key, value] : w.returned) {
            const auto it = stored.find(key);
            const json now = it == stored.end() ? json(nullptr) : it->second;
            const auto under = w.underWay.find(key);
            const bool inFlight = under != w.underWay.end() && under->second == now;
            ASSERT_TRUE(now == value || inFlight)
                << where << ": " << key << " returned " << value << " but holds " << now;
        }
        expectWholeStatistics(stored, where);
        ASSERT_EQ(stored.at("HighScore"), 1234) << where;
        ASSERT_FALSE(anythingMovedAside()) << where;
    }
    // The kills must come among the end screen's writes, not after the game had ended. Few land
    // inside the statistics' own write, which takes microseconds: the full-disk cases below and
    // the store's own kill test (ValuesWrittenTogetherAreKilledTogether) hold it to all or none.
    EXPECT_GE(killed, kRuns / 2);
    EXPECT_GT(batchesReturned, 0) << "no kill came after the statistics' write";
    std::printf(
        "%d runs, %d killed: %d while the statistics were being written, %d after they were\n",
        kRuns, killed, batchesUnderWay, batchesReturned);
}

// The disk fills while the second chance is offered, leaving room in the log for this many pages:
// the end screen's writes meet it, before, at or after the statistics' write.
class StatsFullDiskTest : public StatsCrashTest, public ::testing::WithParamInterface<int> {};

TEST_P(StatsFullDiskTest, TheRunEndsAsEverAndItsStatisticsLandWholeOrNotAtAll) {
    const auto before = rows(store);
    const std::string report = path("report.json");
    LogPipe pipe(path("log"));
    testsupport::Child c = game(1, pipe.path(), report, true);
    c.fileSizeLimit = RLIM_INFINITY;  // lowered below; a write past it then fails quietly
    const pid_t pid = testsupport::start(c);
    ASSERT_GT(pid, 0);
    // The death's writes are in; the end screen's come once the held offer has run out.
    if (!pipe.readUntil("prefs: wrote {\"Mision_14\"", pid)) {
        ::kill(pid, SIGKILL);
        testsupport::wait(pid);
        FAIL() << "the runner never died\n" << pipe.text().substr(0, 3000);
    }
    struct stat wal {};
    ASSERT_EQ(::stat((store + "-wal").c_str(), &wal), 0);
    const rlim_t room = static_cast<rlim_t>(wal.st_size) + static_cast<rlim_t>(GetParam()) * 4120;
    const rlimit full{room, room};
    ASSERT_EQ(::prlimit(pid, RLIMIT_FSIZE, &full, nullptr), 0);
    pipe.readAvailable();
    ASSERT_EQ(pipe.text().find("prefs: writing {\"Mision_10\""), std::string::npos)
        << "the end screen came before the disk was full";
    pipe.readUntil("no such line: read to the end", pid);
    const int status = testsupport::wait(pid);
    pipe.readAvailable();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << pipe.text().substr(0, 3000);

    const std::string text = pipe.text();
    std::istringstream in(text);
    int warnings = 0;
    for (std::string l; std::getline(in, l);)
        if (l.rfind("[warning]", 0) == 0) {
            warnings += l.find(" lost: ") == std::string::npos;
            EXPECT_NE(l.find(store), std::string::npos) << l;
        }
    EXPECT_EQ(warnings, 1) << text.substr(0, 4000);
    // Past the death the end screen writes two values, then the statistics, each a page or so.
    const bool landed = writtenIn(text).returned.count("StatsRuns") > 0;
    if (GetParam() == 0) {
        EXPECT_FALSE(landed);
    }
    if (GetParam() == 4) {
        EXPECT_TRUE(landed) << "room for every write of the end screen";
    }

    // The end screen came, with the best as it was.
    json r = json::parse(readAll(report), nullptr, false);
    ASSERT_FALSE(r.is_discarded());
    EXPECT_NE(std::find(r["active"].begin(), r["active"].end(), "endPanel"), r["active"].end());
    EXPECT_EQ(r["texts"]["textoHighScore"], "1234 m");

    std::string integrity;
    const auto after = rows(store, &integrity);
    EXPECT_EQ(integrity, "ok");
    expectWholeStatistics(after, "after the full disk");
    EXPECT_EQ(after.count("StatsRuns"), landed ? 1u : 0u);
    for (const char* key : {"HighScore", "HasPlayed", "ultimoDia", "myList_5"})
        EXPECT_EQ(after.at(key), before.at(key)) << key;
    if (GetParam() == 0) {
        EXPECT_EQ(after.at("VecesPerdido"), before.at("VecesPerdido")) << "nothing landed";
    }
    EXPECT_FALSE(anythingMovedAside());

    // With room again, the next run is counted after what landed.
    const std::string log2 = path("log2.txt");
    ASSERT_EQ(testsupport::wait(testsupport::start(game(2, log2))), 0) << readAll(log2);
    const auto later = rows(store);
    expectWholeStatistics(later, "the next run");
    EXPECT_EQ(intOr0(later, "StatsRuns"), landed ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(RoomForPages, StatsFullDiskTest, ::testing::Values(0, 1, 2, 3, 4));

}  // namespace
