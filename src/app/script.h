// Scripted input: one action per line, "WHEN ACTION [ARGS]".
//   WHEN    a game time in seconds ("2.5") or a frame ("f150")
//   ACTION  tap NAME | tap X Y | down X Y | up | jump [SECONDS] | key escape|f3|f5 |
//           focus lost|gained | quit
// '#' starts a comment; blank lines are skipped. X and Y are canvas coordinates of the
// 1920x1080 reference.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/types.h"

namespace app {

struct ScriptAction {
    enum class Kind { TapName, TapPoint, Down, Up, Jump, Key, FocusLost, FocusGained, Quit };
    Kind kind = Kind::Quit;
    int line = 0;          // 1-based line in the script, for messages
    bool atFrame = false;  // WHEN was "fN"
    uint64_t frame = 0;
    double time = 0;
    std::string name;    // TapName: object name or path; Key: key name ("escape", "f3", "f5")
    engine::Vec2 point;  // TapPoint, Down
    double seconds = 0;  // Jump: how long Space is held (0: released the next frame)
};

// Parses a whole script. On the first bad line returns false with `error` set to
// "<source>:<line>: <what is wrong>". Actions come back in file order.
bool parseScript(std::string_view text, const std::string& source, std::vector<ScriptAction>& out,
                 std::string& error);

}  // namespace app
