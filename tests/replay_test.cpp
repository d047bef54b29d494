// The replay file: what is written reads back as it was, and every kind of broken or foreign
// replay is refused naming the file, the line and the fault.
#include <gtest/gtest.h>

#include <string>

#include "app/replay.h"

namespace {

using app::Replay;
using app::ReplayEvent;
using Type = engine::PlatformEvent::Type;

// This is handed to parseReplay as the version of the running game. The refusal messages below
// spell it out as "this is 1.0.0" and header() writes it too, so all three must change together.
constexpr const char* kVersion = "1.0.0";

// The fields not set here keep their defaults, and the round trip compares those as well.
ReplayEvent dt(uint64_t frame, double seconds) {
    ReplayEvent e;
    e.frame = frame;
    e.kind = ReplayEvent::Kind::Dt;
    e.seconds = seconds;
    return e;
}

// The kind and the type are given apart, and nothing here checks that they belong together: the
// caller pairs them, then fills in the finger, position or key itself.
ReplayEvent input(uint64_t frame, ReplayEvent::Kind kind, Type type) {
    ReplayEvent e;
    e.frame = frame;
    e.kind = kind;
    e.event.type = type;
    return e;
}

// One of everything a replay holds.
Replay sample() {
    Replay r;
    r.game = kVersion;
    // This is 2^64 - 1, the largest seed a uint64_t holds. The refused cases below try the number
    // one above it.
    r.seed = 18446744073709551615ull;
    r.hz = 144;
    r.width = 2400;
    r.height = 1080;
    r.scene = "Run";
    r.ads = "slow";
    // A leap day that exists, since 2024 is a leap year; the same day in 2026 is refused below.
    r.today = "2024-02-29";
    // The space, the quotes and the backslash force the writer to quote and escape the folder
    // name.
    r.blocks = "/tmp/my \"blocks\"\\x";
    r.blocksHash = "0123456789abcdef";
    // The lowest 32-bit int is written as a subtraction because 2147483648 alone does not fit an
    // int. The texts mix quotes, a backslash, a line break, control bytes and bytes above 0x7f, so
    // that each sort of escape has to survive the round trip.
    r.prefs = {{"HighScore", -2147483647 - 1},
               {"name", std::string("a \"b\" \\ c\n\x01\xc3\xa9\x7f")},
               {"", std::string()},
               {"k\xff", 7}};
    // The start may lie after the first events: frames 1 and 2 below come before it and still have
    // to be kept.
    r.start = 3;
    r.end = 90;
    // 1.0 / 60 has no exact decimal form, so the writer must give enough digits for the same
    // double to come back; 17 significant digits are enough for any double.
    r.events.push_back(dt(1, 1.0 / 60));
    // The size comes before the dt of the same frame 2, so the order of events within one frame
    // has to be kept. Its width of 64 is accepted, while 63 is refused below.
    ReplayEvent size;
    size.frame = 2;
    size.kind = ReplayEvent::Kind::Size;
    size.width = 64;
    size.height = 4320;
    r.events.push_back(size);
    r.events.push_back(dt(2, 0.016683412000000001));
    for (Type t : {Type::PointerDown, Type::PointerMove, Type::PointerUp}) {
        ReplayEvent e = input(3, ReplayEvent::Kind::Pointer, t);
        // The largest 32-bit int, the far end from the finger -1 that is refused below.
        e.event.fingerId = 2147483647;
        // A place outside the window is valid. -10000.5 is exact in binary and a third is not, so
        // the pair tries both kinds of float.
        e.event.position = {-10000.5f, 1.0f / 3};
        r.events.push_back(e);
    }
    // Walking the enum by number up to Count brings a newly added key into the round trip without
    // a change here.
    for (int k = 0; k < int(engine::Key::Count); ++k) {
        for (Type t : {Type::KeyDown, Type::KeyUp}) {
            ReplayEvent e = input(40, ReplayEvent::Kind::Key, t);
            e.event.key = engine::Key(k);
            r.events.push_back(e);
        }
    }
    // These sit on frame 90, the end frame itself, which shows that the end is inclusive; a frame
    // past the end is refused below.
    for (Type t : {Type::FocusLost, Type::FocusGained, Type::Hidden, Type::Shown, Type::Quit,
                   Type::ControllerRemoved})
        r.events.push_back(input(90, ReplayEvent::Kind::Window, t));
    return r;
}

TEST(ReplayFile, WhatIsWrittenReadsBackAsItWas) {
    const Replay want = sample();
    const std::string text = app::writeReplay(want);
    Replay got;
    std::string error;
    // An ASSERT, since after a failed parse the comparisons below would only add noise. The
    // written text is printed to show what was refused.
    ASSERT_TRUE(app::parseReplay(text, "r", kVersion, got, error)) << error << "\n" << text;
    EXPECT_EQ(got.game, want.game);
    EXPECT_EQ(got.seed, want.seed);
    EXPECT_EQ(got.hz, want.hz);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.scene, want.scene);
    EXPECT_EQ(got.ads, want.ads);
    EXPECT_EQ(got.today, want.today);
    EXPECT_EQ(got.blocks, want.blocks);
    EXPECT_EQ(got.blocksHash, want.blocksHash);
    EXPECT_EQ(got.prefs, want.prefs);
    EXPECT_EQ(got.start, want.start);
    EXPECT_EQ(got.end, want.end);
    // The loop indexes both lists by the wanted length, so a shorter result has to stop the test
    // here.
    ASSERT_EQ(got.events.size(), want.events.size());
    for (size_t i = 0; i < want.events.size(); ++i) {
        const ReplayEvent &a = got.events[i], &b = want.events[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(a.frame, b.frame);
        EXPECT_EQ(a.kind, b.kind);
        // Bit for bit: a frame's length or a finger's place a hair off plays another run.
        EXPECT_EQ(a.seconds, b.seconds);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(a.event.type, b.event.type);
        EXPECT_EQ(a.event.key, b.event.key);
        EXPECT_EQ(a.event.fingerId, b.event.fingerId);
        EXPECT_EQ(a.event.position.x, b.event.position.x);
        EXPECT_EQ(a.event.position.y, b.event.position.y);
    }
    // Writing the parsed replay again must give the same bytes, which also catches a difference in
    // something written but not compared above.
    EXPECT_EQ(app::writeReplay(got), text);
    // Only printable ASCII: a replay can be read, mailed and diffed as text.
    for (char c : text)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << int(c);
}

// Each line feed of a valid replay becomes a carriage return and line feed, as a text tool may do.
// Only acceptance is checked, not the values read.
TEST(ReplayFile, CrlfLinesReadAsLf) {
    std::string text = app::writeReplay(sample()), crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Replay got;
    std::string error;
    EXPECT_TRUE(app::parseReplay(crlf, "r", kVersion, got, error)) << error;
}

// The header every broken case below is built on; its events start on line 13.
std::string header(const std::string& replaceLine = "", int at = 0) {
    const char* lines[] = {"underrun-replay 1",
                           "game \"1.0.0\"",
                           "seed 5",
                           "hz 60",
                           "window 1280 720",
                           "scene Menu",
                           "ads ready",
                           "today 2026-12-24",
                           "blocks - 7af0bb13bf0b4b01",
                           "pref \"HighScore\" 12",
                           "start 1",
                           "end 10"};
    std::string out;
    // Lines count from 1, so the default of 0 replaces none. The replacement takes the place of a
    // line: header("seed 5", 12) has a second seed and no end line, and still twelve lines in all.
    for (int i = 0; i < 12; ++i)
        out += (i + 1 == at ? replaceLine : std::string(lines[i])) + "\n";
    return out;
}

TEST(ReplayFile, BrokenOrForeignReplaysAreRefusedNamingTheLineAndTheFault) {
    const std::string ok = header() + "1 dt 0.0166\n";
    struct Case {
        std::string text;
        std::string error;  // the whole message
    };
    const Case cases[] = {
        {"", "r:1: empty file"},
        {"\n", "r:1: not a replay (the first line is not 'underrun-replay 1')"},
        {"underrun-script 1\n", "r:1: not a replay (the first line is not 'underrun-replay 1')"},
        {"underrun-replay 2\n" + ok.substr(ok.find('\n') + 1),
         "r:1: replay format 2; this game reads 1"},
        {header("game \"0.9.0\"", 2) + "1 dt 0.0166\n",
         "r:2: recorded by version 0.9.0 of the game; this is 1.0.0"},
        // A version with a line break in it, as quoted in the file: the message stays one line.
        {header("game \"\\x0a9\"", 2) + "1 dt 0.0166\n",
         "r:2: recorded by version \"\\x0a9\" of the game; this is 1.0.0"},
        {header("game 1.0.0", 2), "r:2: bad version 1.0.0"},
        {header("seed -1", 3), "r:3: bad seed '-1'"},
        {header("seed 18446744073709551616", 3), "r:3: bad seed '18446744073709551616'"},
        {header("hz 29", 4), "r:4: bad frame rate '29' (30 to 240)"},
        {header("window 1280", 5), "r:5: 'window' takes 2 values"},
        {header("window 7681 720", 5), "r:5: bad window size"},
        {header("scene Credits", 6), "r:6: unknown scene 'Credits'"},
        {header("ads sometimes", 7), "r:7: unknown ads mode 'sometimes'"},
        {header("today 2026-02-29", 8), "r:8: bad date '2026-02-29'"},
        {header("blocks - 7AF0BB13BF0B4B01", 9), "r:9: bad block digest '7AF0BB13BF0B4B01'"},
        {header("blocks \"\" 7af0bb13bf0b4b01", 9), "r:9: bad block folder \"\""},
        {header("pref HighScore 12", 10), "r:10: bad key HighScore"},
        {header("pref \"HighScore\" 2147483648", 10),
         "r:10: bad value '2147483648' (a whole number or a text)"},
        {header("pref \"a\" \"\\q\"", 10), "r:10: bad text \"\\q\""},
        {header("pref \"a\" \"\\x4\"", 10), "r:10: bad text \"\\x4\""},
        {header("pref \"a\" \"open", 10), "r:10: a quote is not closed"},
        {header("pref \"a\"", 10), "r:10: 'pref' takes a key and a value"},
        {header("start 0", 11), "r:11: bad start frame '0'"},
        {header("start 11", 11), "r:12: the start is after the end"},
        {header("end 1e3", 12), "r:12: bad end frame '1e3'"},
        {header("seed 5", 12), "r:12: a second 'seed' line"},
        {header("speed 5", 12), "r:12: unknown line 'speed'"},
        {header("", 12), "r:12: empty line"},
        {header("hz 60", 4).substr(0, header().find("start")), "r:10: no 'start' line"},
        {header("1 dt 0.0166", 12), "r:12: an event before the 'end' line"},
        {header(), "r:12: the first frame has no 'dt'"},
        {header() + "2 dt 0.0166\n", "r:13: the first frame has no 'dt'"},
        {header() + "1 down 0 5 5\n1 dt 0.0166\n", "r:14: the first frame has no 'dt'"},
        {ok + "0 up 0 1 1\n", "r:14: bad frame '0' (1 to the end, 10)"},
        {ok + "11 up 0 1 1\n", "r:14: bad frame '11' (1 to the end, 10)"},
        {ok + "5 up 0 1 1\n4 up 0 1 1\n", "r:15: frame 4 comes after frame 5"},
        {ok + "2\n", "r:14: missing event"},
        {ok + "2 dt 0\n", "r:14: bad frame time '0' (above 0, at most 1 second)"},
        {ok + "2 dt nan\n", "r:14: bad frame time 'nan' (above 0, at most 1 second)"},
        {ok + "2 dt 1.5\n", "r:14: bad frame time '1.5' (above 0, at most 1 second)"},
        {ok + "2 dt\n", "r:14: 'dt' takes 1 argument"},
        {ok + "2 size 63 720\n", "r:14: bad window size"},
        {ok + "2 down -1 5 5\n", "r:14: bad finger '-1'"},
        {ok + "2 down 0 inf 5\n", "r:14: bad position"},
        {ok + "2 move 0 5 1e39\n", "r:14: bad position"},
        {ok + "2 up 0 5\n", "r:14: 'up' takes 3 arguments"},
        {ok + "2 key f11 down\n", "r:14: unknown key 'f11'"},
        {ok + "2 key space held\n", "r:14: a key goes 'down' or 'up', not 'held'"},
        {ok + "2 key a down\n", "r:14: unknown key 'a'"},
        {ok + "2 pad x down\n", "r:14: unknown controller button 'x'"},
        {ok + "2 pad space down\n", "r:14: unknown controller button 'space'"},
        {ok + "2 pad a\n", "r:14: 'pad' takes 2 arguments"},
        {ok + "2 pad a held\n", "r:14: a key goes 'down' or 'up', not 'held'"},
        {ok + "2 pad removed now\n", "r:14: unknown controller button 'removed'"},
        {ok + "2 focus away\n", "r:14: a focus is 'lost' or 'gained'"},
        {ok + "2 quit now\n", "r:14: 'quit' takes 0 arguments"},
        {ok + "2 jump\n", "r:14: unknown event 'jump'"},
        {ok + "seed 5\n", "r:14: 'seed' after the events"},
    };
    // Each case gets a fresh replay and message, so nothing left by one refusal can pass for the
    // result of the next.
    for (const Case& c : cases) {
        Replay got;
        std::string error;
        EXPECT_FALSE(app::parseReplay(c.text, "r", kVersion, got, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // The unbroken base has to be accepted, or the cases built on it could be refused for a reason
    // other than the one they add.
    Replay got;
    std::string error;
    EXPECT_TRUE(app::parseReplay(ok, "r", kVersion, got, error)) << error;
}

}  // namespace
