/*
 * Turns the text of an input script into a list of actions. parseScript walks the lines and split
 * cuts each into fields; parseWhen reads the first field as a time or a frame, and parseAction
 * reads the rest. The fields are views into the caller's text, so an action copies the names it
 * keeps. parseAction reports trouble as a message, empty on success, and parseScript puts the
 * source and line number in front of it. scriptKey holds the key names and is also how parseAction
 * rejects unknown ones.
 */
#include "app/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace app {
namespace {

using Fields = std::vector<std::string_view>;

// Fields of one line, the comment cut off. '\r' counts as a separator so CRLF files read as LF.
Fields split(std::string_view line) {
    // The cut is made at the first '#' wherever it stands, even inside a field: "tap A#1" names
    // the object "A". Names cannot hold blanks either, since there is no quoting.
    if (size_t hash = line.find('#'); hash != std::string_view::npos) {
        line = line.substr(0, hash);
    }
    Fields fields;
    constexpr std::string_view separators = " \t\r";
    size_t at = line.find_first_not_of(separators);
    while (at != std::string_view::npos) {
        const size_t stop = line.find_first_of(separators, at);
        fields.push_back(line.substr(at, stop - at));  // npos - at: to the end of the line
        // When the last field ran to the end, stop is npos; searching from there gives npos again
        // and ends the loop.
        at = line.find_first_not_of(separators, stop);
    }
    return fields;
}

// The whole field as a finite number; from_chars ignores the locale, so "2.5" reads the same
// everywhere.
bool number(std::string_view text, double& out) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end check is what rejects
    // "2.5s". It also accepts "inf" and "nan", which isfinite turns away. On failure `out` keeps
    // its value.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

// signbit rejects "-0" as well as numbers below zero. Unlike number, this has already written
// `out` when it refuses a negative one.
bool nonNegative(std::string_view text, double& out) {
    return number(text, out) && !std::signbit(out);
}

bool parseWhen(std::string_view text, ScriptAction& action) {
    // "f150" gives frame 150. A lone "f" falls through to the number branch and fails there; "f-1"
    // fails because the frame is unsigned, and one too large for 64 bits fails through ec.
    if (text.size() > 1 && text[0] == 'f') {
        std::string_view digits = text.substr(1);
        auto [end, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), action.frame);
        action.atFrame = true;
        return ec == std::errc() && end == digits.data() + digits.size();
    }
    return nonNegative(text, action.time);
}

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    out += text;
    out += '\'';
    return out;
}

// Fills the action from the fields after WHEN; returns what is wrong, or "" when all is well.
std::string parseAction(const Fields& f, ScriptAction& action) {
    if (f.size() < 2) {
        return "missing action";
    }
    const std::string_view verb = f[1];
    const size_t args = f.size() - 2;
    const std::string missing = "missing argument for " + quoted(verb);
    // A coordinate is kept as a float; one beyond its range would become infinite.
    auto coordinate = [](std::string_view text, double& out) {
        return number(text, out) && std::abs(out) <= std::numeric_limits<float>::max();
    };
    // Shared by "tap" and "down". It checks the argument count before touching f[2] and f[3], and
    // sets the action's point only once both coordinates are good.
    auto point = [&]() -> std::string {
        double x = 0, y = 0;
        if (args < 2)
            return missing;
        if (!coordinate(f[2], x))
            return "bad number " + quoted(f[2]);
        if (!coordinate(f[3], y))
            return "bad number " + quoted(f[3]);
        action.point = {static_cast<float>(x), static_cast<float>(y)};
        return "";
    };

    size_t most = 0;  // arguments the action takes; any past them are extra
    std::string wrong;
    // The argument count tells the two taps apart: "tap 100" looks for an object named "100",
    // while "tap 100 200" is a point. A bare "tap" goes to the next branch, where point() reports
    // the missing argument.
    if (verb == "tap" && args == 1) {
        action.kind = ScriptAction::Kind::TapName;
        action.name = f[2];
        most = 1;
    } else if (verb == "tap" || verb == "down") {
        action.kind = verb == "tap" ? ScriptAction::Kind::TapPoint : ScriptAction::Kind::Down;
        wrong = point();
        most = 2;
    } else if (verb == "up") {
        action.kind = ScriptAction::Kind::Up;
    } else if (verb == "jump") {
        action.kind = ScriptAction::Kind::Jump;
        // Without an argument, seconds stays 0.
        if (args >= 1 && !nonNegative(f[2], action.seconds)) {
            wrong = "bad number " + quoted(f[2]);
        }
        most = 1;
    } else if (verb == "key" || verb == "pad") {
        const bool pad = verb == "pad";
        action.kind = pad ? ScriptAction::Kind::Pad : ScriptAction::Kind::Key;
        // The count is tested first because the later branches read f[2]. "f11" has to be let
        // through by name, as scriptKey gives Count for it; for a pad it is refused like any
        // unknown button.
        if (args == 0) {
            wrong = missing;
        } else if (scriptKey(pad, f[2]) == engine::Key::Count && (pad || f[2] != "f11")) {
            wrong = (pad ? "unknown controller button " : "unknown key ") + quoted(f[2]);
        } else if (args >= 2 && f[3] != "down" && f[3] != "up") {
            wrong = "'" + std::string(f[3]) + "' is neither 'down' nor 'up'";
        } else {
            // The name is stored rather than the key, so "f11" stays distinguishable. Without a
            // third field, press keeps its default, Tap.
            action.name = f[2];
            if (args >= 2)
                action.press = f[3] == "down" ? ScriptAction::Press::Down : ScriptAction::Press::Up;
        }
        most = 2;
    } else if (verb == "focus") {
        if (args == 0) {
            wrong = missing;
        } else if (f[2] == "lost") {
            action.kind = ScriptAction::Kind::FocusLost;
        } else if (f[2] == "gained") {
            action.kind = ScriptAction::Kind::FocusGained;
        } else {
            wrong = "unknown focus change " + quoted(f[2]);
        }
        most = 1;
    } else if (verb == "quit") {
        action.kind = ScriptAction::Kind::Quit;
    } else {
        return "unknown action " + quoted(verb);
    }
    // An earlier error takes precedence. With more than `most` arguments, f[2 + most] exists and
    // is the first surplus one: for "up now", most is 0 and f[2] is "now".
    if (wrong.empty() && args > most) {
        wrong = "extra argument " + quoted(f[2 + most]);
    }
    return wrong;
}

}  // namespace

engine::Key scriptKey(bool pad, std::string_view name) {
    using engine::Key;
    struct Name {
        std::string_view name;
        Key key, padKey;
    };
    // Count in a column means the name does not exist on that device: "up" works on both, "space"
    // only as a key, "a" only as a button.
    static constexpr Name kNames[] = {
        {"space", Key::Space, Key::Count},    {"w", Key::W, Key::Count},
        {"return", Key::Return, Key::Count},  {"tab", Key::Tab, Key::Count},
        {"escape", Key::Escape, Key::Count},  {"f3", Key::F3, Key::Count},
        {"f5", Key::F5, Key::Count},          {"up", Key::Up, Key::PadUp},
        {"down", Key::Down, Key::PadDown},    {"left", Key::Left, Key::PadLeft},
        {"right", Key::Right, Key::PadRight}, {"a", Key::Count, Key::PadA},
        {"b", Key::Count, Key::PadB},         {"start", Key::Count, Key::PadStart}};
    for (const Name& n : kNames)
        if (n.name == name)
            return pad ? n.padKey : n.key;
    return Key::Count;
}

bool parseScript(std::string_view text, const std::string& source, std::vector<ScriptAction>& out,
                 std::string& error) {
    std::vector<ScriptAction> actions;
    int lineNumber = 0;
    size_t at = 0;
    // With `<=`, empty text is read as one blank line and succeeds with no actions. After the last
    // line, `at` is size + 1, which ends the loop.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;

        const Fields fields = split(line);
        if (fields.empty()) {
            continue;
        }
        ScriptAction action;
        action.line = lineNumber;
        std::string wrong;
        if (!parseWhen(fields[0], action)) {
            wrong = "bad time " + quoted(fields[0]);
        } else {
            wrong = parseAction(fields, action);
        }
        if (!wrong.empty()) {
            error = source + ":" + std::to_string(lineNumber) + ": " + wrong;
            return false;
        }
        actions.push_back(std::move(action));
    }
    // Replaces what `out` held, and only after every line has parsed; a failed parse leaves it
    // untouched.
    out = std::move(actions);
    return true;
}

}  // namespace app
