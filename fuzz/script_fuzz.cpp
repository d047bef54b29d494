// Feeds arbitrary bytes to the script parser. It must either name the first bad line, or give
// actions that the script player can carry out as they are: in file order, at a finite time or
// frame, with finite points and hold times.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "app/script.h"
#include "fuzz_check.h"

using app::ScriptAction;
using fuzz::require;

namespace {

bool oneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptAction> actions;
    std::string error;
    if (!app::parseScript(text, "fuzz.script", actions, error)) {
        require(error.rfind("fuzz.script:", 0) == 0, "message names the script and line");
        return 0;
    }
    require(error.empty(), "no message on success");
    int previous = 0;
    for (const ScriptAction& a : actions) {
        require(a.line > previous, "actions in file order");
        previous = a.line;
        require(a.atFrame || (std::isfinite(a.time) && a.time >= 0), "time finite, not negative");
        require(std::isfinite(a.point.x) && std::isfinite(a.point.y), "point finite");
        require(std::isfinite(a.seconds) && a.seconds >= 0, "hold time finite, not negative");
        switch (a.kind) {
            case ScriptAction::Kind::TapName:
                require(!a.name.empty(), "tap names a control");
                break;
            case ScriptAction::Kind::Key:
                require(oneOf(a.name, {"space", "up", "down", "left", "right", "tab", "w", "return",
                                       "escape", "f3", "f5", "f11"}),
                        "known key");
                break;
            case ScriptAction::Kind::Pad:
                require(oneOf(a.name, {"a", "b", "start", "up", "down", "left", "right"}),
                        "known controller button");
                break;
            case ScriptAction::Kind::FocusLost:
            case ScriptAction::Kind::FocusGained:
                require(a.name.empty() && a.seconds == 0, "a focus change carries nothing else");
                break;
            default:
                break;
        }
    }
    return 0;
}
