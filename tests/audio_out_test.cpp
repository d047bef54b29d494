// The mix as a player hears it: --audio-out of the real program (headroom, no silent holes while
// the music plays, true silence from the switches, the same file for the same run, bad paths),
// and the sum of what plays together in a run, before the limiter.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/mixer.h"
#include "engine/prefs.h"
#include "game_process.h"
#include "run_fixture.h"
#include "save/ProcessFlags.h"

namespace fs = std::filesystem;

namespace {

// In frames a second. One frame is a left and a right sample, so a second holds 88200 samples or
// 176400 bytes.
constexpr int kRate = 44100;
// -1 dBFS: no sample may reach it.
const int kLoudest = int(std::floor(32768 * std::pow(10.0, -1.0 / 20)));

// Reads little-endian, as WAV stores its numbers, by starting at the highest byte and shifting it
// up. The bytes 16, 0, 0, 0 give 16. The cast to uint8_t keeps a char above 127 from being widened
// as a negative number. The caller must make sure that four bytes are there.
uint32_t u32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uint8_t(b[at + size_t(i)]);
    return v;
}

// The low byte comes first: 0x44 then 0xAC gives 0xAC44, which is 44100.
uint16_t u16(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// The samples of a 16-bit stereo 44.1 kHz PCM WAV file, left and right interleaved; a failure
// when the file is anything else.
std::vector<int16_t> readWav(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples;
    // Only the plain layout is accepted, a 44-byte header with "data" at byte 36, so a file with
    // further chunks in between is refused. The length is tested first because the fields below
    // are read without checks of their own.
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 ||
        b.compare(36, 4, "data") != 0) {
        ADD_FAILURE() << path << " is not a plain WAV file";
        return samples;
    }
    // The RIFF size leaves out the 8 bytes of the tag and of the size itself, while the data size
    // further down leaves out the whole header of 44.
    EXPECT_EQ(u32(b, 4), b.size() - 8) << "RIFF size";
    EXPECT_EQ(u32(b, 16), 16u);
    EXPECT_EQ(u16(b, 20), 1) << "PCM";
    EXPECT_EQ(u16(b, 22), 2) << "channels";
    EXPECT_EQ(u32(b, 24), uint32_t(kRate));
    EXPECT_EQ(u32(b, 28), uint32_t(kRate * 4)) << "bytes a second";
    EXPECT_EQ(u16(b, 32), 4) << "bytes a frame";
    EXPECT_EQ(u16(b, 34), 16) << "bits";
    EXPECT_EQ(u32(b, 40), b.size() - 44) << "data size";
    samples.resize((b.size() - 44) / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(u16(b, 44 + 2 * i));
    return samples;
}

// For a file that is silent throughout, firstSound stays at SIZE_MAX and longestSilence at 0, so a
// check for silence has to look at the peak.
struct Levels {
    int peak = 0;
    size_t firstSound = SIZE_MAX;  // frame
    size_t longestSilence = 0;     // frames of exact silence after the first sound
    double longestSilenceAt = 0;   // seconds, where it ends
};

// One pass over the frames. If their values were 0, 0, 5, 0, 0, 0, 7, the first sound would be at
// frame 2 and the longest silence 3 frames, ending at frame 5; the two silent frames at the start
// do not count.
Levels levels(const std::vector<int16_t>& s) {
    Levels l;
    size_t silent = 0;
    for (size_t f = 0; f < s.size() / 2; ++f) {
        const int left = s[2 * f], right = s[2 * f + 1];
        // The samples were widened to int, so the absolute value of -32768 is 32768 and does not
        // overflow.
        l.peak = std::max({l.peak, std::abs(left), std::abs(right)});
        // A frame is silent only when both sides are exactly 0; sound on one side ends the
        // stretch.
        silent = left == 0 && right == 0 ? silent + 1 : 0;
        if (!silent && l.firstSound == SIZE_MAX)
            l.firstSound = f;
        if (l.firstSound != SIZE_MAX && silent > l.longestSilence) {
            l.longestSilence = silent;
            l.longestSilenceAt = double(f) / kRate;
        }
    }
    return l;
}

// Opened as binary so that two files compare byte for byte. A file that cannot be opened gives an
// empty string, not an error.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class AudioOutTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The process id and the test's name keep tests that run side by side out of each other's
        // folders. Anything left there under the same name is removed first.
        dir = fs::temp_directory_path() /
              ("underrun-audio-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Runs the game headless with a store of its own; gives the exit code, standard error in
    // `err`.
    int run(const std::string& args, std::string* err = nullptr,
            const std::string& store = "prefs.db") const {
        // Both output streams go to files in the test's folder, and a later run overwrites them,
        // so standard error must be read before the next one.
        const std::string cmd = std::string(UNDERRUN_BINARY) + " --headless --prefs " +
                                path(store) + " " + args + " >" + path("stdout") + " 2>" +
                                path("stderr");
        const int status = std::system(cmd.c_str());
        if (err)
            *err = slurp(path("stderr"));
        // A command that did not end by exiting gives -1, which matches none of the codes the
        // tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A store with the sound and music switches as given.
    void store(const std::string& name, int sonido, int musica) const {
        auto prefs = engine::Prefs::open(path(name));
        prefs->setInt("Sonido", sonido);
        prefs->setInt("Musica", musica);
    }
};

TEST_F(AudioOutTest, ALongAutopilotRunHasHeadroomAndNoSilentHoleWhileTheMusicPlays) {
    std::string err;
    ASSERT_EQ(
        run("--scene Run --autopilot --seed 1 --seconds 120 --audio-out " + path("run.wav"), &err),
        0)
        << err;
    const auto s = readWav(path("run.wav"));
    // 120 s at 44100 frames of two samples make 10584000 samples, no more and no fewer.
    ASSERT_EQ(s.size(), size_t(120 * kRate * 2)) << "the file keeps the frame clock";
    const Levels l = levels(s);
    // The limit works out at 29204, so the loudest sample allowed is 29203.
    EXPECT_LT(l.peak, kLoudest) << "at or above -1 dBFS";
    // The lower bound, 2920, keeps a nearly silent file from passing the headroom check.
    EXPECT_GT(l.peak, kLoudest / 10) << "hardly anything heard";
    // Within 4410 frames, a tenth of a second. A file without any sound fails here as well, since
    // firstSound is then SIZE_MAX.
    EXPECT_LT(l.firstSound, size_t(kRate / 10)) << "the music starts with the run";
    // Gaps of up to 441 frames, 10 ms, are let through.
    EXPECT_LE(l.longestSilence, size_t(kRate / 100))
        << "silent for " << l.longestSilence << " frames up to " << l.longestSilenceAt << " s";
}

// The menu is as loud as a run, within 3 dB: its music alone against the run's music with the
// run's effects over it (RMS over 12 s), a run left alone and one the bot plays.
TEST_F(AudioOutTest, TheMenuIsAsLoudAsARun) {
    auto rms = [&](const std::string& file) {
        const auto s = readWav(path(file));
        double sum = 0;
        for (int16_t x : s)
            sum += double(x) * x;
        return 20 * std::log10(std::sqrt(sum / double(std::max<size_t>(s.size(), 1))) / 32768);
    };
    auto returning = [&](const std::string& name) {
        auto prefs = engine::Prefs::open(path(name));
        prefs->setInt("HasPlayed", 1);
    };
    ASSERT_EQ(run("--seconds 12 --audio-out " + path("menu.wav"), nullptr, "menu.db"), 0);
    returning("alone.db");
    ASSERT_EQ(run("--scene Run --seconds 12 --audio-out " + path("alone.wav"), nullptr, "alone.db"),
              0);
    returning("bot.db");
    ASSERT_EQ(run("--scene Run --autopilot --seconds 12 --audio-out " + path("bot.wav"), nullptr,
                  "bot.db"),
              0);
    const double menu = rms("menu.wav");
    for (const char* file : {"alone.wav", "bot.wav"})
        EXPECT_LE(std::abs(menu - rms(file)), 3.0) << "the menu " << menu << " dBFS, " << file;
}

TEST_F(AudioOutTest, TheSameSeedAndInputGiveTheSameFileAndAnotherSeedAnother) {
    // Each run has its own store, so nothing saved by one can change the next and the seed alone
    // makes the difference.
    for (const char* name : {"a", "b"}) {
        ASSERT_EQ(run("--scene Run --autopilot --seed 4 --seconds 120 --audio-out " +
                          path(std::string(name) + ".wav"),
                      nullptr, std::string(name) + ".db"),
                  0);
    }
    ASSERT_EQ(run("--scene Run --autopilot --seed 5 --seconds 120 --audio-out " + path("c.wav"),
                  nullptr, "c.db"),
              0);
    const std::string a = slurp(path("a.wav"));
    // More than a bare header is needed, because two missing files would both read as empty and so
    // compare equal.
    EXPECT_GT(a.size(), 44u);
    EXPECT_TRUE(a == slurp(path("b.wav"))) << "the same run gave another file";
    EXPECT_FALSE(a == slurp(path("c.wav"))) << "another course gave the same file";
}

TEST_F(AudioOutTest, TheSoundAndMusicSwitchesGiveTrueSilence) {
    struct Case {
        const char* name;
        int sonido, musica;
        bool silent;
    };
    // Each switch is also tried alone, which shows that one of them being off does not silence the
    // other.
    const Case cases[] = {
        {"both off", 0, 0, true},
        {"sound off, music on", 0, 1, false},
        {"sound on, music off", 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store("switches.db", c.sonido, c.musica);
        ASSERT_EQ(
            run("--scene Run --autopilot --seed 1 --seconds 30 --audio-out " + path("switches.wav"),
                nullptr, "switches.db"),
            0);
        const auto s = readWav(path("switches.wav"));
        EXPECT_EQ(s.size(), size_t(30 * kRate * 2));
        EXPECT_EQ(levels(s).peak == 0, c.silent);
        // The store is deleted so that the next case starts from its own two values and not from
        // what this run saved.
        fs::remove(path("switches.db"));
    }
}

TEST_F(AudioOutTest, FlippingTheSwitchesInTheMenuSilencesItAtOnce) {
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the game reads it.
    std::ofstream(path("menu.script")) << "1.0 tap soundToggleUI\n1.5 tap musicToggleUI\n";
    ASSERT_EQ(run("--scene Menu --seconds 4 --script " + path("menu.script") + " --audio-out " +
                  path("menu.wav")),
              0);
    const auto s = readWav(path("menu.wav"));
    ASSERT_EQ(s.size(), size_t(4 * kRate * 2));
    // Cuts out a stretch given in seconds; the factor 2 is for the two samples of a frame. From
    // 0.5 s means from sample 44100.
    const auto frames = [&](double from, double to) {
        return std::vector<int16_t>(s.begin() + ptrdiff_t(2 * from * kRate),
                                    s.begin() + ptrdiff_t(2 * to * kRate));
    };
    // The stretch runs past the tap at 1.0 s that switches the sound off, and ends where the music
    // is tapped off.
    EXPECT_GT(levels(frames(0.5, 1.5)).peak, 0) << "the menu music plays until it is switched off";
    // The tap lands a frame or two after 1.5 s, then the music fades for 5 ms.
    EXPECT_EQ(levels(frames(1.6, 4)).peak, 0);
}

TEST_F(AudioOutTest, APathThatCannotBeWrittenIsAnErrorNamingItAndTheFault) {
    const std::string missing = path("no/such/folder/out.wav");
    struct Case {
        std::string path;
        const char* fault;
    };
    // Two faults of different kinds: a parent folder that does not exist, and a path that is
    // itself a folder.
    const Case cases[] = {
        {missing, "No such file or directory"},
        {dir.string(), "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string err;
        EXPECT_EQ(run("--scene Run --seconds 1 --audio-out " + c.path, &err), 2);
        // Exactly one line is expected, holding the option, the path in quotes and the fault.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("--audio-out"), std::string::npos) << err;
        EXPECT_NE(err.find("'" + c.path + "'"), std::string::npos) << err;
        EXPECT_NE(err.find(c.fault), std::string::npos) << err;
    }
}

TEST_F(AudioOutTest, ADiskThatFillsUpDuringTheRunIsReportedAtTheEnd) {
    // Started through the process helper and not through run(), since the child needs a limit on
    // the size of the files it writes.
    testsupport::Child child;
    child.argv = {UNDERRUN_BINARY, "--headless", "--prefs", path("prefs.db"), "--scene",
                  "Run",           "--seconds",  "5",       "--audio-out",    path("out.wav")};
    child.errorFile = path("stderr");
    child.quietOutput = true;
    // Five seconds would need 882000 bytes of samples, so the limit is met while the game is
    // running and not when the file is opened.
    child.fileSizeLimit = 200000;  // about a second of sound
    child.alarmSeconds = 60;
    const int status = testsupport::wait(testsupport::start(child));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // The code is 1 here and 2 for a path refused at the start, so a caller can tell the two
    // apart.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = slurp(path("stderr"));
    EXPECT_NE(err.find("--audio-out: cannot write '" + path("out.wav") + "'"), std::string::npos)
        << err;
}

class MixInPlay : public testsupport::RunTest {};

// The clips' gains are chosen so that what a run plays at once sums below full scale before the
// limiter; the limiter is there for what is rarer still.
TEST_F(MixInPlay, WhatARunPlaysTogetherSumsBelowFullScale) {
    // Listened to, as --audio-out does: unheard, the mixer plays its voices on without mixing.
    struct Discard : engine::AudioSink {
        void write(const int16_t*, size_t) override {}
    } discard;
    platform->audio().setSink(&discard);
    for (uint64_t seed : {1, 2, 3}) {
        save::flags = {};
        eng.random().setSeed(seed);
        loadRun(shippedBlocks(), true);
        frames(120 * 60);
    }
    const float peak = static_cast<engine::Mixer&>(platform->audio()).busPeak();
    platform->audio().setSink(nullptr);
    EXPECT_GT(peak, 0.2f);
    EXPECT_LT(peak, 1.0f);
}

}  // namespace
