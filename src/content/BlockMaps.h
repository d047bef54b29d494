// Course block templates as drawn in the Tiled map editor (JSON maps): the ground tiles and the
// hazards, triggers and portals placed on them. Loading checks every map thoroughly, so that a
// broken or mistyped map stops the game with one message naming the file and the fault instead
// of building a course that is silently wrong.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/types.h"

namespace content {

// Block maps: one tile is one metre; a map is kMapRows tiles tall, and its top row's upper edge
// sits at world y = kMapTop. Ground surfaces are at y = kGroundTop.
inline constexpr int kMapRows = 12;
inline constexpr float kMapTop = 6;
inline constexpr float kGroundTop = -2;
inline constexpr int kTilePixels = 32;  // pixels per tile in the Tiled maps

// Tile ids of the terrain tileset (map gids, the tileset starts at gid 1); 0 is an empty cell.
namespace terrain {
inline constexpr int kGrassTop = 1;
inline constexpr int kDirt = 2;
inline constexpr int kNetherrackTop = 3;
inline constexpr int kNetherrack = 4;
inline constexpr int kStone = 5;
inline constexpr int kTileCount = 5;

// The picture (content/Art.h) the game draws tile 1..kTileCount with.
const char* picture(int tile);
}  // namespace terrain

// One object of a block map, converted to metres.
struct BlockObject {
    enum class Kind { Obstacle, Lava, Walker, Stuck, Portal, Quest };
    Kind kind;
    // Metres. x is relative to the block's centre (the block spans -width/2..width/2); y is world
    // y, up. Unlike engine::Rect's usual top-left meaning, area.x, area.y is the BOTTOM-left
    // corner here.
    engine::Rect area;
    std::string look;    // obstacle: "spikes", "crate", "cactus"; walker: "creeper", "skeleton"
    bool solid = false;  // obstacle: also a solid collider, switched off while the runner is immune
    float velocidad = -3;  // walker: horizontal speed, m/s
    bool entrada = false;  // portal: into the underworld (true) or out of it (false)
    int quest = 0;     // walker: obstacle type of the challenge trigger riding above it (0 none);
                       // quest: its tipoDeObstaculo
    std::string name;  // the object's name in the editor, for messages
};

// A horizontal run of equal solid tiles; row 0 is the top row.
struct GroundRun {
    int row;
    int firstColumn;
    int columns;
    int tile;
};

struct BlockMap {
    std::string file;
    int index = 0;
    bool underworld = false;
    int width = 0, height = 0;    // tiles (one tile is one metre)
    std::vector<int> ground;      // width*height tile ids, row 0 at the top, 0 empty
    std::vector<GroundRun> runs;  // ground merged into runs, for colliders and drawing
    std::vector<BlockObject> objects;
};

struct BlockMapError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An obstacle kills only inside its own rect shrunk by this much on every side, so that grazing
// its drawn edge is forgiven.
inline constexpr float kObstacleInset = 0.1f;
engine::Rect obstacleDeadlyArea(const BlockObject& obstacle);

// What a block map may hold. A block is 20 x 12 m and the shipped ones hold at most 4 objects, 2
// of a kind, in files of under 4 KB: the limits stand far above that, and below what would
// flood the physics (contacts grow with the square of overlapping bodies) or the pools.
inline constexpr std::size_t kMaxBlockObjects = 64;
inline constexpr std::size_t kMaxObjectsOfAKind = 32;
inline constexpr std::size_t kMaxBlockFileBytes = 1 << 20;
// Tiled's maps nest 7 levels deep (map, layers, a layer, objects, an object, properties, a
// property).
inline constexpr int kMaxJsonDepth = 64;

// The bytes of a block map file: a regular file (a FIFO, a device or a folder is never read),
// at most kMaxBlockFileBytes long. Throws BlockMapError "<path>: <what is wrong>" otherwise.
std::string readBlockFile(const std::string& path);

// Reads one block map. Throws BlockMapError "<path>: <what is wrong>" for a missing or unreadable
// file, one that is no regular file or too large, JSON nested deeper than kMaxJsonDepth or broken
// (with the parser's position), a file that is not an orthogonal fixed-size map of kTilePixels
// tiles, a width other than expectedWidth or a height other than kMapRows, missing, duplicate or
// unexpected layers, ground data of the wrong length or encoding, a gid outside the terrain
// tileset (flip bits are ignored), more objects than kMaxBlockObjects or kMaxObjectsOfAKind, an
// object of an unknown kind, shape or outside the map, missing, unknown or mistyped properties,
// and an "index" property other than expectedIndex. Nothing read from the map is ever used as a
// path.
BlockMap loadBlockMap(const std::string& path, int expectedWidth, int expectedIndex);

// Every block the course can ask for, from dir/block_NN.json (NN two digits), in the order of
// courseBlockIndices(). Throws BlockMapError for the first map that fails.
std::vector<BlockMap> loadAllBlocks(const std::string& dir, int expectedWidth);

// The block indices the course can ask for: 1-15, 17, 19-26 and 28.
std::vector<int> courseBlockIndices();

}  // namespace content
