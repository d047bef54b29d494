// Scripted input: one action per line, "WHEN ACTION [ARGS]".
//   WHEN    a game time in seconds ("2.5") or a frame ("f150")
//   ACTION  tap NAME | tap X Y | down X Y | up | jump [SECONDS] |
//           key space|up|down|left|right|tab|w|return|escape|f3|f5|f11 [down|up] |
//           pad a|b|start|up|down|left|right [down|up] | focus lost|gained | quit
// A key or a controller's button without "down" or "up" is pressed and let go the next frame.
// '#' starts a comment; blank lines are skipped. X and Y are canvas coordinates of the
// 1920x1080 reference.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input.h"
#include "engine/types.h"

namespace app {

struct ScriptAction {
    enum class Kind { TapName, TapPoint, Down, Up, Jump, Key, Pad, FocusLost, FocusGained, Quit };
    // Key, Pad: pressed and let go, or only one of the two.
    enum class Press { Tap, Down, Up };
    Kind kind = Kind::Quit;
    int line = 0;          // 1-based line in the script, for messages
    bool atFrame = false;  // WHEN was "fN"
    uint64_t frame = 0;
    double time = 0;
    std::string name;  // TapName: object name or path; Key, Pad: the key's or button's name
    Press press = Press::Tap;
    engine::Vec2 point;  // TapPoint, Down
    double seconds = 0;  // Jump: how long Space is held (0: released the next frame)
};

// The engine's key for a script's key name (`pad` false) or controller button name (`pad` true);
// Key::Count for a name the scripts do not have. "f11" has none either: it is the window's own
// key, which the script player handles itself.
engine::Key scriptKey(bool pad, std::string_view name);

// Parses a whole script. On the first bad line returns false with `error` set to
// "<source>:<line>: <what is wrong>". Actions come back in file order.
bool parseScript(std::string_view text, const std::string& source, std::vector<ScriptAction>& out,
                 std::string& error);

}  // namespace app
