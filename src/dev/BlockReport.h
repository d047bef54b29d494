// `underrun --check-blocks DIR|FILE [--pictures DIR] [--json]`: every block checked at every
// speed from the start speed to the top speed, and every pair of them the course can lay, told
// as text (or one JSON object), with a picture a block when asked.
#pragma once

#include <iosfwd>
#include <string>

#include "content/BlockMaps.h"

namespace dev {

struct BlockCheckOptions {
    std::string path;         // a folder of block_NN.json maps, or one map
    std::string picturesDir;  // empty: no pictures
    bool json = false;
};

// 0 when every block and every seam can be cleared at every speed, 1 when one cannot (named on
// `out`), 2 for a map or a folder that cannot be read (the one line on `err`).
int checkBlocks(const BlockCheckOptions& options, std::ostream& out, std::ostream& err);

// A block map file: its index from its name (block_NN.json) or else from its own "index"
// property. Throws content::BlockMapError as the loader does.
content::BlockMap loadBlockFile(const std::string& path);

}  // namespace dev
