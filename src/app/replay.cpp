/*
 * Turns a Replay into text and back, so that what writeReplay produces, parseReplay reads into the
 * same values. Writing puts the header items first and the events after them, because the reading
 * side refuses an event until it has met every required item. Reading cuts the text into lines and
 * hands them in order to a Reader, which splits a line into fields, picks a handler by the first
 * field and fills one Replay as it goes. The checks that need the whole text run in finish(), and
 * the caller's Replay is assigned only once they pass. Both directions share the name tables and
 * the quoting rules, so a change to one side needs its match on the other.
 */
#include "app/replay.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

namespace app {
namespace {

using Type = engine::PlatformEvent::Type;
using Fields = std::vector<std::string_view>;

constexpr std::string_view kMagic = "underrun-replay";

// Pairs a key with its word in the text. The writer looks the word up by key and the reader the
// key by word, so a new key needs only a new row in the table below.
struct KeyName {
    engine::Key key;
    std::string_view name;
};
constexpr std::array<KeyName, 4> kKeys{{{engine::Key::Escape, "escape"},
                                        {engine::Key::Space, "space"},
                                        {engine::Key::F3, "f3"},
                                        {engine::Key::F5, "f5"}}};

// An event spelled as one word or two. An empty `second` means the first word stands alone, and
// the reader then accepts no argument after it.
struct WindowName {
    Type type;
    std::string_view first, second;
};
constexpr std::array<WindowName, 5> kWindowEvents{{{Type::FocusLost, "focus", "lost"},
                                                   {Type::FocusGained, "focus", "gained"},
                                                   {Type::Hidden, "hidden", ""},
                                                   {Type::Shown, "shown", ""},
                                                   {Type::Quit, "quit", ""}}};

// The inverse of unquote(). A byte outside printable ASCII becomes \x and two lower-case digits,
// so a line break in a text turns into \x0a and cannot end the replay's line early.
std::string quote(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    // Taken as unsigned: a plain char may be negative, which would pass for a control character
    // and give a negative index into kHex.
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// Uses std::to_chars because it ignores the locale and gives a floating-point value the shortest
// digits that read back to exactly the same value. A frame time therefore survives writing and
// reading unchanged. The buffer is ample for the integers and doubles written here.
template <typename T>
std::string number(T value) {
    std::array<char, 64> buf;
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return std::string(buf.data(), r.ptr);
}

// A line's fields: words split on spaces and tabs, a quoted text one field with its quotes.
// False when a quote is not closed.
bool split(std::string_view line, Fields& out) {
    // The fields are views into `line`, so they stay good only as long as the text behind it does.
    out.clear();
    size_t at = 0;
    while (at < line.size()) {
        if (line[at] == ' ' || line[at] == '\t') {
            ++at;
            continue;
        }
        size_t stop = at;
        if (line[at] == '"') {
            ++stop;
            // A backslash takes the character after it along, so \" does not end the text. The
            // step of 2 can carry `stop` one past the end when the line ends in a backslash; the
            // >= below catches that as an unclosed quote.
            while (stop < line.size() && line[stop] != '"')
                stop += line[stop] == '\\' ? 2 : 1;
            if (stop >= line.size())
                return false;
            ++stop;
        } else {
            while (stop < line.size() && line[stop] != ' ' && line[stop] != '\t')
                ++stop;
        }
        // No blank is needed after a closing quote: "a"b gives the two fields "a" and b.
        out.push_back(line.substr(at, stop - at));
        at = stop;
    }
    return true;
}

// The digit's value, or -1. Upper-case digits are refused, in keeping with quote(), which writes
// lower case.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Gives the text between the quotes with its escapes resolved, or nullopt when the field is not
// quoted, holds a raw byte that quote() would have escaped, or has an escape other than \\, \" and
// \xHH. An empty text is valid, so callers have to test the optional and not the string.
std::optional<std::string> unquote(std::string_view field) {
    if (field.size() < 2 || field.front() != '"' || field.back() != '"')
        return std::nullopt;
    std::string out;
    for (size_t i = 1; i + 1 < field.size(); ++i) {
        const char c = field[i];
        if (c != '\\') {
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
                return std::nullopt;
            out += c;
            continue;
        }
        // The character after the backslash must come before the closing quote. In the three
        // characters "\" the backslash is at 1, and 1 + 2 reaches the size, so the escape is
        // incomplete.
        if (i + 2 >= field.size())
            return std::nullopt;
        const char e = field[++i];
        if (e == '\\' || e == '"') {
            // The bound keeps both digits in front of the closing quote. In "\x0a", six characters
            // long, the x is at 2 and 2 + 3 < 6 holds, so the digits at 3 and 4 are read; the i +=
            // 2 then moves past them.
            out += e;
        } else if (e == 'x' && i + 3 < field.size()) {
            const int hi = hexDigit(field[i + 1]), lo = hexDigit(field[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Reads an integer that must fill the whole field and lie in least..most, both included.
// std::from_chars takes no leading blank or plus sign and reports overflow, and the end check
// refuses leftovers such as the x of 12x. `out` is untouched on failure. T is deduced from all
// three arguments, hence the uint64_t{1} at some calls.
template <typename T>
bool whole(std::string_view text, T& out, T least, T most) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < least || value > most)
        return false;
    out = value;
    return true;
}

// The floating-point counterpart of whole(). std::from_chars also accepts the words inf and nan,
// so isfinite is needed to keep them out; any range is left to the caller.
template <typename T>
bool real(std::string_view text, T& out) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool isoDate(std::string_view t) {
    if (t.size() != 10 || t[4] != '-' || t[7] != '-')
        return false;
    // The month is checked before it is used as an index into kDays.
    int y = 0, m = 0, d = 0;
    if (!whole(t.substr(0, 4), y, 1, 9999) || !whole(t.substr(5, 2), m, 1, 12) ||
        !whole(t.substr(8, 2), d, 1, 31))
        return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // February gains a day in a leap year: 2024-02-29 passes with 28 + 1 = 29, while 1900-02-29
    // fails because 1900 divides by 100 but not by 400.
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Shared by the header's window line and the size event, so both keep the same limits. `width` may
// already be set when the height is refused.
bool windowSize(std::string_view w, std::string_view h, int& width, int& height) {
    return whole(w, width, 64, 7680) && whole(h, height, 64, 4320);
}

// One event as its line, without the line break. The fields come out in the order parseEvent()
// expects them, after the frame number.
std::string eventLine(const ReplayEvent& e) {
    std::string line = number(e.frame) + " ";
    const engine::PlatformEvent& p = e.event;
    switch (e.kind) {
        case ReplayEvent::Kind::Dt:
            return line + "dt " + number(e.seconds);
        case ReplayEvent::Kind::Size:
            return line + "size " + number(e.width) + " " + number(e.height);
        case ReplayEvent::Kind::Pointer: {
            const char* verb = p.type == Type::PointerDown ? "down"
                               : p.type == Type::PointerUp ? "up"
                                                           : "move";
            return line + verb + " " + number(p.fingerId) + " " + number(p.position.x) + " " +
                   number(p.position.y);
        }
        case ReplayEvent::Kind::Key:
            for (const KeyName& k : kKeys)
                if (k.key == p.key)
                    line += "key " + std::string(k.name);
            return line + (p.type == Type::KeyDown ? " down" : " up");
        case ReplayEvent::Kind::Window:
            for (const WindowName& w : kWindowEvents)
                if (w.type == p.type)
                    line += std::string(w.first) + (w.second.empty() ? "" : " ") +
                            std::string(w.second);
            return line;
    }
    return line;
}

// An event line's fields after the frame; "" when all is well, else what is wrong.
std::string parseEvent(const Fields& f, ReplayEvent& e) {
    // The caller must have made sure of at least two fields: with fewer, f[1] would not exist and
    // the subtraction below would wrap round to a huge count.
    const std::string_view verb = f[1];
    const size_t args = f.size() - 2;
    // Gives "" when the count is right, else the message. Each branch asks it before touching f[2]
    // and beyond, since those fields exist only if the count holds.
    auto arity = [&](size_t n) {
        return args == n ? std::string()
                         : "'" + std::string(verb) + "' takes " + std::to_string(n) +
                               (n == 1 ? " argument" : " arguments");
    };
    engine::PlatformEvent& p = e.event;
    if (verb == "dt") {
        e.kind = ReplayEvent::Kind::Dt;
        if (std::string wrong = arity(1); !wrong.empty())
            return wrong;
        // The lower bound excludes 0, so time moves on in every frame; a rate of 60 a second gives
        // about 0.0167, well inside the range.
        if (!real(f[2], e.seconds) || e.seconds <= 0 || e.seconds > 1)
            return "bad frame time '" + std::string(f[2]) + "' (above 0, at most 1 second)";
        return "";
    }
    if (verb == "size") {
        e.kind = ReplayEvent::Kind::Size;
        if (std::string wrong = arity(2); !wrong.empty())
            return wrong;
        if (!windowSize(f[2], f[3], e.width, e.height))
            return "bad window size";
        return "";
    }
    if (verb == "down" || verb == "move" || verb == "up") {
        e.kind = ReplayEvent::Kind::Pointer;
        p.type = verb == "down" ? Type::PointerDown
                 : verb == "up" ? Type::PointerUp
                                : Type::PointerMove;
        if (std::string wrong = arity(3); !wrong.empty())
            return wrong;
        if (!whole(f[2], p.fingerId, 0, std::numeric_limits<int>::max()))
            return "bad finger '" + std::string(f[2]) + "'";
        // A position need only be finite. Negative values and points outside the canvas are
        // accepted.
        if (!real(f[3], p.position.x) || !real(f[4], p.position.y))
            return "bad position";
        return "";
    }
    if (verb == "key") {
        e.kind = ReplayEvent::Kind::Key;
        if (std::string wrong = arity(2); !wrong.empty())
            return wrong;
        bool known = false;
        for (const KeyName& k : kKeys)
            if (f[2] == k.name) {
                p.key = k.key;
                known = true;
            }
        if (!known)
            return "unknown key '" + std::string(f[2]) + "'";
        if (f[3] != "down" && f[3] != "up")
            return "a key goes 'down' or 'up', not '" + std::string(f[3]) + "'";
        p.type = f[3] == "down" ? Type::KeyDown : Type::KeyUp;
        return "";
    }
    e.kind = ReplayEvent::Kind::Window;
    // Two rows begin with "focus", so a row whose first word fits but whose second does not must
    // not end the search.
    for (const WindowName& w : kWindowEvents) {
        if (verb != w.first)
            continue;
        if (w.second.empty() ? args == 0 : args == 1 && f[2] == w.second) {
            p.type = w.type;
            return "";
        }
    }
    // Reached when no row matched in full. This has to come before the loop below, which would
    // tell a bare "focus" that it takes 0 arguments.
    if (verb == "focus")
        return "a focus is 'lost' or 'gained'";
    // The verb is known but was given something extra: "hidden now" reports that 'hidden' takes 0
    // arguments.
    for (const WindowName& w : kWindowEvents)
        if (verb == w.first)
            return arity(0);
    return "unknown event '" + std::string(verb) + "'";
}

// Reads a replay a line at a time. The first fault ends the reading, with `error` set to
// "<source>:<line>: <what is wrong>".
class Reader {
public:
    // Keeps references to all three strings, so they must outlive the reader. `error` is written
    // only by fail().
    Reader(const std::string& source, const std::string& gameVersion, std::string& error)
        : source_(source), gameVersion_(gameVersion), error_(error) {}
    // The next line, without its '\n'.
    bool line(std::string_view line);
    // After the last line: whether the replay is whole.
    bool finish();
    // Complete only after finish() has returned true; before that it holds whatever the lines so
    // far have filled in.
    Replay& replay() { return r_; }

private:
    // The header's items, each once, before the first event.
    enum Item { Game, Seed, Hz, Window, Scene, Ads, Today, Blocks, Start, End, kItems };
    // In the order of Item, whose values index both this table and seen_. A new item needs its
    // name at the same place here, a case in itemValue() and a line in writeReplay().
    static constexpr std::array<std::string_view, kItems> kItemNames{
        "game", "seed", "hz", "window", "scene", "ads", "today", "blocks", "start", "end"};

    bool fail(const std::string& what);
    bool formatLine();
    bool buildLine();
    bool eventLine();
    bool prefLine();
    bool itemLine();
    bool itemValue(int item);

    const std::string& source_;
    const std::string& gameVersion_;
    std::string& error_;
    Replay r_;
    // Which items have been met. Every one is required before the first event; the build line is
    // optional and so has its own flag.
    std::array<bool, kItems> seen_{};
    bool seenBuild_ = false;
    bool inEvents_ = false;
    int lineNumber_ = 0;
    // Views into the text being parsed, replaced at each line. Whatever is kept goes into r_ as a
    // copy.
    Fields f_;  // the fields of the line being read
};

// Always returns false, so that a check can set the message and leave in one statement.
bool Reader::fail(const std::string& what) {
    error_ = source_ + ":" + std::to_string(lineNumber_) + ": " + what;
    return false;
}

bool Reader::line(std::string_view line) {
    ++lineNumber_;
    // Lets a file with CRLF line ends through.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (!split(line, f_))
        return fail("a quote is not closed");
    // Comes before the test for an empty line, so a file that starts with a blank line is reported
    // as not being a replay.
    if (lineNumber_ == 1)
        return formatLine();
    if (f_.empty())
        return fail("empty line");
    // No header line starts with a digit, so the first character is enough to tell an event.
    // split() never yields an empty field, which makes front() valid here.
    if (f_[0].front() >= '0' && f_[0].front() <= '9')
        return eventLine();
    if (inEvents_)
        return fail("'" + std::string(f_[0]) + "' after the events");
    if (f_[0] == "pref")
        return prefLine();
    if (f_[0] == "build")
        return buildLine();
    return itemLine();
}

bool Reader::formatLine() {
    int format = 0;
    // Any format number up to 2^30 gets past this check, so that a replay of another format is
    // told apart from a file that is no replay at all.
    if (f_.size() != 2 || f_[0] != kMagic || !whole(f_[1], format, 0, 1 << 30))
        return fail("not a replay (the first line is not '" + std::string(kMagic) + " " +
                    std::to_string(kReplayFormat) + "')");
    if (format != kReplayFormat)
        return fail("replay format " + std::to_string(format) + "; this game reads " +
                    std::to_string(kReplayFormat));
    return true;
}

bool Reader::buildLine() {
    if (seenBuild_)
        return fail("a second 'build' line");
    seenBuild_ = true;
    if (f_.size() != 2 || f_[1].size() != 16 ||
        f_[1].find_first_not_of("0123456789abcdef") != std::string_view::npos)
        return fail("bad build '" + std::string(f_.size() > 1 ? f_[1] : "") + "' (16 hex digits)");
    r_.build = f_[1];
    return true;
}

bool Reader::eventLine() {
    // With all items present, r_.end is known and can bound the frame below.
    for (int i = 0; i < kItems; ++i)
        if (!seen_[i])
            return fail("an event before the '" + std::string(kItemNames[i]) + "' line");
    inEvents_ = true;
    ReplayEvent e;
    // When the end is 0 the range 1 to 0 is empty, so a replay without frames can hold no event.
    if (!whole(f_[0], e.frame, uint64_t{1}, r_.end))
        return fail("bad frame '" + std::string(f_[0]) + "' (1 to the end, " +
                    std::to_string(r_.end) + ")");
    // Several events may share a frame and keep the order of their lines; only a step backwards is
    // refused.
    if (!r_.events.empty() && e.frame < r_.events.back().frame)
        return fail("frame " + std::string(f_[0]) + " comes after frame " +
                    std::to_string(r_.events.back().frame));
    if (f_.size() < 2)
        return fail("missing event");
    if (std::string wrong = parseEvent(f_, e); !wrong.empty())
        return fail(wrong);
    r_.events.push_back(e);
    return true;
}

bool Reader::prefLine() {
    if (f_.size() != 3)
        return fail("'pref' takes a key and a value");
    auto key = unquote(f_[1]);
    if (!key)
        return fail("bad key " + std::string(f_[1]));
    // The opening quote decides the type: 5 is stored as an int and "5" as a string, which is how
    // writeReplay() tells them apart too.
    if (f_[2].front() == '"') {
        auto value = unquote(f_[2]);
        if (!value)
            return fail("bad text " + std::string(f_[2]));
        r_.prefs.emplace_back(*key, *value);
    } else {
        int value = 0;
        if (!whole(f_[2], value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
            return fail("bad value '" + std::string(f_[2]) + "' (a whole number or a text)");
        r_.prefs.emplace_back(*key, value);
    }
    return true;
}

bool Reader::itemLine() {
    int item = 0;
    // Stops at kItems when no name fits, so that value means an unknown word.
    while (item < kItems && f_[0] != kItemNames[item])
        ++item;
    if (item == kItems)
        return fail("unknown line '" + std::string(f_[0]) + "'");
    if (seen_[item])
        return fail("a second '" + std::string(f_[0]) + "' line");
    seen_[item] = true;
    // The window has a width and a height, the blocks a folder and a digest; the other items have
    // one value.
    const size_t want = item == Window || item == Blocks ? 2 : 1;
    if (f_.size() != want + 1)
        return fail("'" + std::string(f_[0]) + "' takes " + std::to_string(want) +
                    (want == 1 ? " value" : " values"));
    return itemValue(item);
}

// Checks and stores the value of one item. itemLine() has already verified the number of fields,
// so f_[2] exists for the two items that read it.
bool Reader::itemValue(int item) {
    const std::string_view v = f_[1];
    switch (item) {
        case Game: {
            auto game = unquote(v);
            if (!game)
                return fail("bad version " + std::string(v));
            if (*game != gameVersion_) {
                // Quoted when it holds what quoting escapes: a line break stays one line.
                const std::string quoted = quote(*game);
                // Quoting adds just the two quotes when nothing was escaped: 1.0.0 has 5
                // characters and 7 when quoted, so it is shown bare. A line break alone grows from
                // 1 to 6 and is shown quoted.
                const bool plain = quoted.size() == game->size() + 2;
                return fail("recorded by version " + (plain ? *game : quoted) +
                            " of the game; this is " + gameVersion_);
            }
            r_.game = *game;
            break;
        }
        case Seed:
            if (!whole(v, r_.seed, uint64_t{0}, std::numeric_limits<uint64_t>::max()))
                return fail("bad seed '" + std::string(v) + "'");
            break;
        case Hz:
            if (!whole(v, r_.hz, 30, 240))
                return fail("bad frame rate '" + std::string(v) + "' (30 to 240)");
            break;
        case Window:
            if (!windowSize(f_[1], f_[2], r_.width, r_.height))
                return fail("bad window size");
            break;
        case Scene:
            if (v != "Menu" && v != "Run")
                return fail("unknown scene '" + std::string(v) + "'");
            r_.scene = v;
            break;
        case Ads:
            if (!knownAdsMode(v))
                return fail("unknown ads mode '" + std::string(v) + "'");
            r_.ads = v;
            break;
        case Today:
            if (!isoDate(v))
                return fail("bad date '" + std::string(v) + "'");
            r_.today = v;
            break;
        case Blocks: {
            if (v != "-") {
                auto dir = unquote(v);
                // An empty folder is refused because an empty `blocks` already means the shipped
                // maps, which are written as "-".
                if (!dir || dir->empty())
                    return fail("bad block folder " + std::string(v));
                r_.blocks = *dir;
            }
            if (f_[2].size() != 16 ||
                f_[2].find_first_not_of("0123456789abcdef") != std::string_view::npos)
                return fail("bad block digest '" + std::string(f_[2]) + "'");
            r_.blocksHash = f_[2];
            break;
        }
        case Start:
            if (!whole(v, r_.start, uint64_t{1}, std::numeric_limits<uint64_t>::max()))
                return fail("bad start frame '" + std::string(v) + "'");
            break;
        case End:
            if (!whole(v, r_.end, uint64_t{0}, std::numeric_limits<uint64_t>::max()))
                return fail("bad end frame '" + std::string(v) + "'");
            // Works only when the start line came first; for the other order finish() repeats the
            // test. The max lets start 1 go with end 0, a replay in which no frame was played.
            if (seen_[Start] && r_.start > std::max<uint64_t>(r_.end, 1))
                return fail("the start is after the end");
            break;
    }
    return true;
}

// Makes the checks that need every line. Faults found here carry the number of the last line read.
bool Reader::finish() {
    if (lineNumber_ == 0) {
        lineNumber_ = 1;
        return fail("empty file");
    }
    for (int i = 0; i < kItems; ++i)
        if (!seen_[i])
            return fail("no '" + std::string(kItemNames[i]) + "' line");
    if (r_.start > std::max<uint64_t>(r_.end, 1))
        return fail("the start is after the end");
    // Without a frame time at frame 1 the first frames would have no length. A replay with end 0
    // has no frames and needs none.
    if (r_.end > 0 && (r_.events.empty() || r_.events.front().kind != ReplayEvent::Kind::Dt ||
                       r_.events.front().frame != 1))
        return fail("the first frame has no 'dt'");
    // The subtraction cannot wrap, since eventLine() accepts no frame beyond the end. With the
    // last event at frame 100, the end may be at most 100 + 4194304 = 4194404.
    if (const uint64_t last = r_.events.empty() ? 0 : r_.events.back().frame;
        r_.end - last > kMaxFramesAfterEvents)
        return fail("the end, frame " + std::to_string(r_.end) + ", is " +
                    std::to_string(r_.end - last) +
                    " frames past the last event; a replay ends at most " +
                    std::to_string(kMaxFramesAfterEvents) + " frames after its last event");
    return true;
}

}  // namespace

// An exact, case-sensitive match. The modes are single words, which matters because the ads line
// is written without quotes.
bool knownAdsMode(std::string_view mode) {
    for (std::string_view m : {"ready", "never", "error", "fail", "skip", "slow"})
        if (mode == m)
            return true;
    return false;
}

// Checks nothing: scene, ads, today, build and blocksHash go out bare, so a value with a blank in
// it, or one the reader does not accept, gives a text that parseReplay() refuses.
std::string writeReplay(const Replay& r) {
    std::string out;
    auto line = [&](const std::string& text) { out += text + "\n"; };
    line(std::string(kMagic) + " " + std::to_string(kReplayFormat));
    line("game " + quote(r.game));
    // Left out when empty, because the reader accepts a build line only with its 16 digits.
    if (!r.build.empty())
        line("build " + r.build);
    line("seed " + number(r.seed));
    line("hz " + number(r.hz));
    line("window " + number(r.width) + " " + number(r.height));
    line("scene " + r.scene);
    line("ads " + r.ads);
    line("today " + r.today);
    line("blocks " + (r.blocks.empty() ? std::string("-") : quote(r.blocks)) + " " + r.blocksHash);
    for (const auto& [key, value] : r.prefs) {
        if (const int* i = std::get_if<int>(&value))
            line("pref " + quote(key) + " " + number(*i));
        else
            line("pref " + quote(key) + " " + quote(std::get<std::string>(value)));
    }
    line("start " + number(r.start));
    // Has to precede the events, whose frames are checked against it on reading.
    line("end " + number(r.end));
    for (const ReplayEvent& e : r.events)
        line(eventLine(e));
    return out;
}

// Stops at the first fault. `out` is then left as it was, and on success `error` is not touched.
bool parseReplay(std::string_view text, const std::string& source, const std::string& gameVersion,
                 Replay& out, std::string& error) {
    Reader reader(source, gameVersion, error);
    size_t at = 0;
    while (at < text.size()) {
        size_t stop = text.find('\n', at);
        if (stop == std::string_view::npos)
            stop = text.size();
        if (!reader.line(text.substr(at, stop - at)))
            return false;
        // Steps over the line break. A text ending in '\n' leaves nothing after it, so no empty
        // last line is reported; a further blank line would be a fault.
        at = stop + 1;
    }
    if (!reader.finish())
        return false;
    out = std::move(reader.replay());
    return true;
}

}  // namespace app
