// Replays through the real program, headless: a recorded launch plays back to the same report,
// trace and pictures; the last and best runs' replays are kept beside the store and nowhere else;
// a replay that cannot be played is refused; watching a run again from its end screen (F5)
// changes nothing of the game.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int code = -1;
    std::string err;
};

// Menu, the first run's instructions, a death, a second chance from a video, a second death,
// the offer refused and the end screen at about 21 s; a restart at 23 s.
constexpr const char* kJourney =
    "1.5 tap MenuTocado\n"
    "3.0 tap CerrarInfo\n"
    "8.0 tap botonDePausa\n"
    "9.0 tap QuitarPausa\n"
    "13 tap ShowAd\n"
    "21 tap Rendirse\n"
    "25 tap endPanel/RestartPartida\n";

class ReplayRunTest : public testsupport::TempDirTest {
protected:
    static std::string slurp(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name)) << text;
    }
    Result run(const std::string& args, const std::string& env = "") const {
        const std::string err = path("stderr");
        const std::string cmd = "cd " + dir + " && " + env + std::string(UNDERRUN_BINARY) +
                                " --headless " + args + " >/dev/null 2>" + err;
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(err)};
    }
    // The recorded launch and its playback, each with a report, a trace and a picture.
    void recordAndReplay(const std::string& args, const std::string& replay) {
        const std::string outputs = " --screenshot 12:" + path("shot.png");
        Result r = run(args + " --record " + replay + " --report " + path("r1.json") + " --trace " +
                       path("t1.jsonl") + outputs);
        ASSERT_EQ(r.code, 0) << r.err;
        fs::rename(path("shot.png"), path("shot1.png"));
        r = run("--replay " + replay + " --report " + path("r2.json") + " --trace " +
                path("t2.jsonl") + outputs);
        ASSERT_EQ(r.code, 0) << r.err;
    }
    static std::string lastLine(const std::string& text) {
        const size_t end = text.find_last_not_of('\n');
        const size_t start = text.rfind('\n', end);
        return text.substr(start == std::string::npos ? 0 : start + 1, end - start);
    }
};

TEST_F(ReplayRunTest, APlayedBackLaunchGivesTheSameReportTraceAndPictures) {
    write("journey.script", kJourney);
    const struct {
        const char* name;
        std::string args;
    } launches[] = {
        {"scripted",
         "--prefs " + path("a.db") + " --seed 3 --seconds 30 --script " + path("journey.script")},
        // The bot's taps are recorded as input: the playback has no bot.
        {"autopilot", "--prefs " + path("b.db") +
                          " --scene Run --autopilot --seed 11 --hz 144 "
                          "--ads slow --today 2030-06-15 --seconds 40"},
    };
    for (const auto& l : launches) {
        SCOPED_TRACE(l.name);
        recordAndReplay(l.args, path(std::string(l.name) + ".replay"));
        EXPECT_EQ(slurp(path("r1.json")), slurp(path("r2.json")));
        const std::string trace = slurp(path("t1.jsonl"));
        EXPECT_GT(trace.size(), 1000u);
        EXPECT_EQ(trace, slurp(path("t2.jsonl")));
        EXPECT_EQ(slurp(path("shot1.png")), slurp(path("shot.png")));
    }
    const std::string bot = slurp(path("autopilot.replay"));
    EXPECT_NE(bot.find(" key space down\n"), std::string::npos) << bot;
    EXPECT_NE(bot.find("\nads slow\n"), std::string::npos);
    EXPECT_NE(bot.find("\ntoday 2030-06-15\n"), std::string::npos);
}

TEST_F(ReplayRunTest, TheLastAndBestRunsAreKeptBesideTheStoreAndPlayToTheRunsEnd) {
    write("journey.script", kJourney);
    fs::create_directory(path("store"));
    const std::string store = " --prefs " + path("store/p.db") + " --seed 3 ";
    // A link where the last run's replay goes is replaced, never written through.
    write("elsewhere", "keep");
    fs::create_symlink(path("elsewhere"), path("store/p.db.last.replay"));
    ASSERT_EQ(run(store + "--seconds 30 --script " + path("journey.script") + " --trace " +
                  path("t1.jsonl"))
                  .code,
              0);
    EXPECT_EQ(slurp(path("elsewhere")), "keep");
    for (const char* name : {"store/p.db.last.replay", "store/p.db.best.replay"}) {
        SCOPED_TRACE(name);
        struct stat st {};
        ASSERT_EQ(::lstat(path(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    const std::string best = slurp(path("store/p.db.best.replay"));
    EXPECT_EQ(best, slurp(path("store/p.db.last.replay")));
    EXPECT_TRUE(fs::is_empty(path("store")) == false);
    for (const auto& e : fs::directory_iterator(path("store")))
        EXPECT_EQ(e.path().string().find(".tmp-"), std::string::npos) << e.path();

    // The run's replay plays to the frame its end screen came up at, as recorded.
    ASSERT_EQ(
        run("--replay " + path("store/p.db.last.replay") + " --trace " + path("t2.jsonl")).code, 0);
    const std::string end = lastLine(slurp(path("t2.jsonl")));
    EXPECT_NE(slurp(path("t1.jsonl")).find(end + "\n"), std::string::npos) << end;
    EXPECT_NE(end.find("\"t\":21."), std::string::npos) << end;

    // A run that sets no record is the last run, and leaves the best one alone.
    write("short.script", "11 tap Rendirse\n");
    ASSERT_EQ(run(store + "--scene Run --seconds 14 --script " + path("short.script")).code, 0);
    EXPECT_EQ(slurp(path("store/p.db.best.replay")), best);
    EXPECT_NE(slurp(path("store/p.db.last.replay")), best);
}

// Stores sharing a folder keep replays of their own, named after each store; replay files left
// half-written by a launch that was killed are cleared at the next start, those of a launch still
// running are not.
TEST_F(ReplayRunTest, StoresSharingAFolderKeepReplaysOfTheirOwn) {
    write("journey.script", kJourney);
    fs::create_directory(path("saves"));
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = path("saves/alice.db.last.replay.tmp-" + std::to_string(gone));
    const std::string live = path("saves/bob.db.best.replay.tmp-" + std::to_string(::getpid()));
    const std::string old = path("saves/last.replay.tmp-" + std::to_string(gone));
    for (const std::string& file : {stale, live, old})
        std::ofstream(file) << "cut sho";

    ASSERT_EQ(run("--prefs " + path("saves/alice.db") + " --seed 3 --seconds 23 --script " +
                  path("journey.script"))
                  .code,
              0);
    const std::string alice = slurp(path("saves/alice.db.best.replay"));
    ASSERT_FALSE(alice.empty());
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(live));

    const Result bob = run("--prefs " + path("saves/bob.db") + " --seed 5 --seconds 23 --script " +
                           path("journey.script"));
    ASSERT_EQ(bob.code, 0) << bob.err;
    EXPECT_FALSE(slurp(path("saves/bob.db.best.replay")).empty());
    EXPECT_NE(slurp(path("saves/bob.db.best.replay")), alice);
    EXPECT_EQ(slurp(path("saves/alice.db.best.replay")), alice);
    EXPECT_FALSE(fs::exists(path("saves/last.replay")));
    EXPECT_FALSE(fs::exists(path("saves/best.replay")));
}

TEST_F(ReplayRunTest, NothingIsWrittenForAStoreInMemoryNorByAPlayback) {
    write("journey.script", kJourney);
    fs::create_directory(path("home"));
    ASSERT_EQ(run("--prefs :memory: --seed 3 --seconds 23 --script " + path("journey.script") +
                  " --record " + path("rec.replay"))
                  .code,
              0);
    // Watching: no store is opened or made, no replay kept.
    ASSERT_EQ(
        run("--replay " + path("rec.replay"), "env -u XDG_DATA_HOME HOME=" + path("home") + " ")
            .code,
        0);
    EXPECT_TRUE(fs::is_empty(path("home")));
    for (const auto& e : fs::directory_iterator(dir)) {
        EXPECT_NE(e.path().extension(), ".db") << e.path();
        EXPECT_FALSE(e.path().string().ends_with("last.replay")) << e.path();
        EXPECT_FALSE(e.path().string().ends_with("best.replay")) << e.path();
    }
}

TEST_F(ReplayRunTest, AReplayThatCannotBeKeptIsOneWarningAndTheGamePlaysOn) {
    // Two runs end (the second when its offer runs out); the last run's replay cannot replace a
    // folder of that name.
    fs::create_directories(path("store/p.db.last.replay"));
    write("twice.script", "1 tap CerrarInfo\n11 tap Rendirse\n14 tap endPanel/RestartPartida\n");
    const Result r = run("--prefs " + path("store/p.db") + " --scene Run --seed 3 --seconds 45 " +
                         "--script " + path("twice.script") + " --log " + path("log.txt"));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string log = slurp(path("log.txt"));
    const std::string warning =
        "replay: cannot write " + path("store/p.db.last.replay") + ": Is a directory";
    ASSERT_NE(log.find(warning), std::string::npos) << log;
    EXPECT_EQ(log.find(warning), log.rfind(warning)) << log;
    const std::string cmd = std::string(UNDERRUN_BINARY) + " --prefs " + path("store/p.db") +
                            " --dump-prefs >" + path("dump.json");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_NE(slurp(path("dump.json")).find("\"VecesPerdido\":2"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(path("store/p.db.best.replay")));
    for (const auto& e : fs::directory_iterator(path("store")))
        EXPECT_EQ(e.path().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(ReplayRunTest, AReplayThatCannotBePlayedIsRefusedWithOneLine) {
    fs::create_directory(path("blocks"));
    for (const auto& e :
         fs::directory_iterator(std::string(UNDERRUN_SOURCE_DIR) + "/assets/blocks"))
        if (e.path().extension() == ".json")
            fs::copy_file(e.path(), path("blocks") / e.path().filename());
    ASSERT_EQ(run("--prefs :memory: --seconds 1 --blocks " + path("blocks") + " --record " +
                  path("mine.replay"))
                  .code,
              0);
    std::ofstream(path("blocks/block_05.json"), std::ios::app) << " ";
    write("broken.replay", "underrun-replay 1\ngame \"0.1\"\n");
    const struct {
        std::string args, line;
    } cases[] = {
        {"--replay " + path("missing.replay"),
         "underrun: --replay: cannot read '" + path("missing.replay") + "'"},
        {"--replay " + dir, "underrun: --replay: cannot read '" + dir + "'"},
        {"--replay " + path("broken.replay"),
         "underrun: --replay: " + path("broken.replay") +
             ":2: recorded by version 0.1 of the game; this is 1.0.0"},
        {"--replay " + path("mine.replay"), "underrun: --replay: " + path("mine.replay") +
                                                ": the block maps in '" + path("blocks") +
                                                "' are not those it was recorded with"},
        {"--replay " + path("mine.replay") + " --seed 4",
         "underrun: --replay: --seed cannot be given with a replay (the replay sets what shapes "
         "its play)"},
        {"--replay " + path("mine.replay") + " --autopilot",
         "underrun: --replay: --autopilot cannot be given with a replay (the replay sets what "
         "shapes its play)"},
        {"--prefs :memory: --seconds 1 --record " + path("no/such/folder.replay"),
         "underrun: --record: cannot write '" + path("no/such/folder.replay") +
             "': No such file or directory"},
    };
    for (const auto& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.code, c.line.find("--record") != std::string::npos ? 1 : 2) << c.args;
        EXPECT_EQ(r.err, c.line + "\n") << c.args;
    }
}

TEST_F(ReplayRunTest, WatchingTheEndedRunAgainChangesNothingOfTheGame) {
    // The same launch with and without F5 on the end screen: the watched replay plays (its log
    // lines show), then the game goes on from its end screen as if it had not.
    const std::string script = "1.0 tap CerrarInfo\n11 tap Rendirse\n";
    write("plain.script", script);
    write("watch.script", script + "14 key f5\n");
    for (const char* name : {"plain", "watch"}) {
        const std::string n = name;
        ASSERT_EQ(
            run("--prefs " + path(n + ".db") + " --scene Run --seed 3 --seconds 18 --script " +
                path(n + ".script") + " --report " + path(n + ".json") + " --trace " +
                path(n + ".jsonl") + " --log " + path(n + ".log"))
                .code,
            0);
    }
    EXPECT_EQ(slurp(path("plain.json")), slurp(path("watch.json")));
    EXPECT_EQ(slurp(path("plain.jsonl")), slurp(path("watch.jsonl")));
    auto dump = [&](const std::string& n) {
        const std::string cmd = std::string(UNDERRUN_BINARY) + " --prefs " + path(n + ".db") +
                                " --dump-prefs >" + path(n + ".dump");
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return slurp(path(n + ".dump"));
    };
    const std::string plain = dump("plain");
    EXPECT_EQ(plain, dump("watch"));
    EXPECT_NE(plain.find("\"VecesPerdido\":1"), std::string::npos) << plain;
    const std::string plainLog = slurp(path("plain.log")), watchLog = slurp(path("watch.log"));
    EXPECT_GT(watchLog.size(), plainLog.size());
    EXPECT_NE(watchLog.find("acaba countdown"), std::string::npos);
}

}  // namespace
