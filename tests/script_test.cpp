/*
 * Tests app::parseScript, which turns a script's text into a list of actions or into one error
 * message. Parsed actions are flattened to a line of text by describe and compared with the
 * expected line, while refused scripts are compared by their exact message. The two tables feed it
 * one line at a time, and the later tests cover what needs several lines: numbering, order, and
 * what the output holds after a failure.
 */
#include "app/script.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using app::ScriptAction;

// One action as text: line, WHEN ("t2.5" or "f150"), kind, then only the fields that are set,
// so a field set by mistake shows up as a difference.
std::string describe(const ScriptAction& a) {
    // Indexed by the numeric value of the action's kind, so the order must follow that enum. A new
    // kind needs its name at the same position, or the later ones print wrongly.
    static const char* const kinds[] = {"tapName", "tapPoint", "down",      "up",          "jump",
                                        "key",     "pad",      "focusLost", "focusGained", "quit"};
    // Also indexed by enum value. The first entry is empty, so an action without a press adds
    // nothing, and the others carry their own leading space.
    static const char* const presses[] = {"", " down", " up"};
    std::ostringstream s;
    s << a.line << ' ';
    // atFrame decides which of the two clocks is printed, so a frame number stored as a time shows
    // up as "t150" instead of "f150".
    if (a.atFrame) {
        s << 'f' << a.frame;
    } else {
        s << 't' << a.time;
    }
    s << ' ' << kinds[static_cast<int>(a.kind)];
    if (!a.name.empty())
        s << " name=" << a.name;
    // One non-zero coordinate is enough to print both. A point at 0,0 prints nothing, as does a
    // hold of 0 seconds below, so the tables use non-zero values where these fields matter.
    if (a.point.x != 0 || a.point.y != 0)
        s << " point=" << a.point.x << ',' << a.point.y;
    if (a.seconds != 0)
        s << " seconds=" << a.seconds;
    s << presses[static_cast<int>(a.press)];
    return s.str();
}

TEST(Script, GoodLines) {
    // The number of arguments decides what tap means: "tap 100" is a name, "tap 960 540" a point.
    // A # starts a comment even inside a word, so "Boton#Jugar" leaves "Boton". The frame number
    // 18446744073709551615 is the largest that fits in 64 unsigned bits.
    const std::pair<const char*, const char*> cases[] = {
        {"2.5 tap Menu/Jugar", "1 t2.5 tapName name=Menu/Jugar"},
        {"0.5 tap 100", "1 t0.5 tapName name=100"},
        {"f150 tap 960 540", "1 f150 tapPoint point=960,540"},
        {"0 down -10 20.5", "1 t0 down point=-10,20.5"},
        {"1 up", "1 t1 up"},
        {"3 jump", "1 t3 jump"},
        {"3 jump 0.25", "1 t3 jump seconds=0.25"},
        {"4 key escape", "1 t4 key name=escape"},
        {"4 key f3", "1 t4 key name=f3"},
        {"4 key f5", "1 t4 key name=f5"},
        {"4 key space", "1 t4 key name=space"},
        {"4 key up down", "1 t4 key name=up down"},
        {"4 key return up", "1 t4 key name=return up"},
        {"4 key tab", "1 t4 key name=tab"},
        {"4 key w down", "1 t4 key name=w down"},
        {"4 key f11", "1 t4 key name=f11"},
        {"4 key escape down", "1 t4 key name=escape down"},
        {"4 pad a", "1 t4 pad name=a"},
        {"4 pad start down", "1 t4 pad name=start down"},
        {"4 pad left up", "1 t4 pad name=left up"},
        {"4 pad b # back", "1 t4 pad name=b"},
        {"6 focus lost", "1 t6 focusLost"},
        {"f7 focus gained # back", "1 f7 focusGained"},
        {"f0 quit", "1 f0 quit"},
        {"f18446744073709551615 quit", "1 f18446744073709551615 quit"},
        {"1e1 quit", "1 t10 quit"},
        {".5 quit", "1 t0.5 quit"},
        {"2 tap Boton#Jugar", "1 t2 tapName name=Boton"},
        {" \t7\t jump\t1.5  # hold", "1 t7 jump seconds=1.5"},
        {"5 quit\r", "1 t5 quit"},
    };
    for (const auto& [text, want] : cases) {
        std::vector<ScriptAction> out;
        std::string error;
        // These two checks assert rather than expect because out[0] is read right after them.
        ASSERT_TRUE(app::parseScript(text, "s", out, error)) << text << ": " << error;
        ASSERT_EQ(out.size(), 1u) << text;
        EXPECT_EQ(describe(out[0]), want) << text;
    }
}

TEST(Script, BadLines) {
    // Times take no sign, so even "-0" is refused, and a number must use up its whole word, which
    // rules out "2s" and "2,5". Values too large for their type are errors rather than being
    // clamped: 1e999 exceeds a double, 1e39 a float, and f99999999999999999999 a 64-bit count.
    // Words are matched by exact case, and keys and controller buttons have separate lists:
    // "space" is a key but not a button.
    const std::pair<const char*, const char*> cases[] = {
        {"2 fly", "unknown action 'fly'"},
        {"2 Tap A", "unknown action 'Tap'"},
        {"2", "missing action"},
        {"2 # tap A", "missing action"},
        {"2 tap", "missing argument for 'tap'"},
        {"2 down 5", "missing argument for 'down'"},
        {"2 down", "missing argument for 'down'"},
        {"2 key", "missing argument for 'key'"},
        {"x tap A", "bad time 'x'"},
        {"-1 quit", "bad time '-1'"},
        {"-0 quit", "bad time '-0'"},
        {"+1 quit", "bad time '+1'"},
        {"nan quit", "bad time 'nan'"},
        {"inf quit", "bad time 'inf'"},
        {"1e999 quit", "bad time '1e999'"},
        {"2,5 quit", "bad time '2,5'"},
        {"2s quit", "bad time '2s'"},
        {"f quit", "bad time 'f'"},
        {"f-3 quit", "bad time 'f-3'"},
        {"f1.5 quit", "bad time 'f1.5'"},
        {"f99999999999999999999 quit", "bad time 'f99999999999999999999'"},
        {"1 tap 10 y", "bad number 'y'"},
        {"1 tap x 10", "bad number 'x'"},
        {"1 down 1 nan", "bad number 'nan'"},
        {"1 down inf 1", "bad number 'inf'"},
        {"1 down 1e39 1", "bad number '1e39'"},
        {"1 tap 1 -3.5e38", "bad number '-3.5e38'"},
        {"1 jump -1", "bad number '-1'"},
        {"1 jump soon", "bad number 'soon'"},
        {"1 key enter", "unknown key 'enter'"},
        {"1 key Escape", "unknown key 'Escape'"},
        {"1 key F3", "unknown key 'F3'"},
        {"1 key a", "unknown key 'a'"},
        {"1 key Up", "unknown key 'Up'"},
        {"1 key f11 now", "'now' is neither 'down' nor 'up'"},
        {"1 key space down up", "extra argument 'up'"},
        {"1 pad", "missing argument for 'pad'"},
        {"1 pad x", "unknown controller button 'x'"},
        {"1 pad A", "unknown controller button 'A'"},
        {"1 pad space", "unknown controller button 'space'"},
        {"1 pad a Down", "'Down' is neither 'down' nor 'up'"},
        {"1 quit now", "extra argument 'now'"},
        {"1 up 3", "extra argument '3'"},
        {"1 tap 1 2 3", "extra argument '3'"},
        {"1 down 1 2 3", "extra argument '3'"},
        {"1 jump 1 2", "extra argument '2'"},
        {"1 key escape now", "'now' is neither 'down' nor 'up'"},
        {"1 focus", "missing argument for 'focus'"},
        {"1 focus away", "unknown focus change 'away'"},
        {"1 focus Lost", "unknown focus change 'Lost'"},
        {"1 focus lost gained", "extra argument 'gained'"},
    };
    for (const auto& [text, reason] : cases) {
        std::vector<ScriptAction> out;
        std::string error;
        EXPECT_FALSE(app::parseScript(text, "s.txt", out, error)) << text;
        EXPECT_EQ(error, std::string("s.txt:1: ") + reason) << text;
    }
}

TEST(Script, WholeFileInOrderWithLineNumbers) {
    const char* text =
        "# warm-up\r\n"
        "\r\n"
        "5 quit\r\n"
        "   \t  \n"
        "f10 tap Menu/Jugar   # start\n"
        "1.5 jump 0.2\n"
        "f10 key escape";  // no newline at the end
    std::vector<ScriptAction> out;
    std::string error;
    ASSERT_TRUE(app::parseScript(text, "run.txt", out, error)) << error;
    // Comparing the described lines as one list checks count, order and content together, and a
    // failure prints readable text.
    std::vector<std::string> got;
    for (const ScriptAction& a : out) {
        got.push_back(describe(a));
    }
    // File order, not time order: sorting is the engine's job.
    EXPECT_EQ(got, (std::vector<std::string>{"3 t5 quit", "5 f10 tapName name=Menu/Jugar",
                                             "6 t1.5 jump seconds=0.2", "7 f10 key name=escape"}));
}

TEST(Script, EmptyScriptHasNoActions) {
    for (const char* text : {"", "\n\n", "# only a comment\r\n"}) {
        // Starts with one leftover action, so the test passes only if parseScript clears what the
        // caller's vector held before.
        std::vector<ScriptAction> out(1);
        std::string error;
        EXPECT_TRUE(app::parseScript(text, "s", out, error)) << text;
        EXPECT_TRUE(out.empty()) << text;
    }
}

TEST(Script, FirstBadLineIsReportedAndNothingIsReturned) {
    const char* text =
        "1 jump\n"
        "# fine so far\n"
        "2 hop\n"
        "3 fly\n";
    std::vector<ScriptAction> out;
    std::string error;
    EXPECT_FALSE(app::parseScript(text, "demo/run.txt", out, error));
    EXPECT_EQ(error, "demo/run.txt:3: unknown action 'hop'");
    EXPECT_TRUE(out.empty());
}

}  // namespace
