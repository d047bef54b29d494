// Which block the course generator (sceneController::ElegirBloque) may lay right after which:
// the pairs of block indices drawn from one score band, or across the step from one band to the
// next, with the underworld's own order (22, then 23 to 26, then 28, then the cooldown's band).
#pragma once

#include <utility>
#include <vector>

namespace dev {

// (first, then) pairs of the indices the pools hold, each once, sorted; never a block after
// itself.
std::vector<std::pair<int, int>> layablePairs();

}  // namespace dev
