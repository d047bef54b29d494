// The check's picture of a block: the block as the game draws it, once for each speed checked
// (a panel each), with the runner's tap and full-hold arcs from the earliest and the latest
// take-off of each hazard's windows drawn over it and the windows marked along the ground.
#pragma once

#include <string>
#include <vector>

#include "content/BlockMaps.h"
#include "dev/BlockCheck.h"

namespace dev {

// Writes the PNG; false with why in `error` when it cannot.
bool writeBlockPicture(const content::BlockMap& map, const content::BlockMap& start,
                       const std::vector<SpeedCheck>& speeds, const std::string& path,
                       std::string& error);

}  // namespace dev
