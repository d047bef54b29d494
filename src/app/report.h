// The JSON report written on exit (--report): scene, frames, time, the active UI objects, the
// texts of the active labels (by name, by path where names repeat), every active label with its
// rectangle, inked box and panel in window pixels and whether it fits, the window size and the
// active controls with their rectangles in window pixels, and, in the run scene, the state of
// the run.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace app {

nlohmann::json buildReport(engine::Engine& engine);

}  // namespace app
