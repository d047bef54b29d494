// Tiled block maps written by a test: the smallest map the loader accepts, the pieces to build or
// break one, and a temporary folder to load them from.
#pragma once

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "content/BlockMaps.h"
#include "scenes/RunSettings.h"
#include "temp_dir.h"

namespace testsupport {

// The shipped course.
inline const std::string kBlocksDir = UNDERRUN_ASSET_DIR "/blocks";
// Tolerance for positions and sizes in metres. One tile is one metre, so this is 0.032 of a
// 32-pixel tile's pixels.
constexpr float kEps = 1e-3f;

// Builds one entry of a Tiled "properties" list; type is the text Tiled stores, and value need not
// agree with it.
inline nlohmann::json property(const std::string& name, const std::string& type,
                               nlohmann::json value) {
    // A brace list whose items are all pairs starting with a string becomes a JSON object, not an
    // array.
    return {{"name", name}, {"type", type}, {"value", std::move(value)}};
}

// x, y, w and h are pixels, with x and y the top-left corner and y growing downwards.
inline nlohmann::json rectObject(int id, const std::string& name, const std::string& kind, double x,
                                 double y, double w, double h,
                                 nlohmann::json props = nlohmann::json::array()) {
    nlohmann::json o = {{"id", id},   {"name", name}, {"type", kind},  {"x", x},         {"y", y},
                        {"width", w}, {"height", h},  {"rotation", 0}, {"visible", true}};
    // Without settings the key is left out altogether, not written as an empty list.
    if (!props.empty())
        o["properties"] = std::move(props);
    return o;
}

// The smallest map the loader accepts: flat ground from the ground row down, one obstacle.
inline nlohmann::json validMap(int width = scenes::run::kBlockWidth, int index = 8) {
    // Rows count down from the top of the map and are one metre high, so a difference in metres is
    // a row number.
    const int groundRow = static_cast<int>(scenes::run::kMapTop - scenes::run::kGroundTop);
    nlohmann::json data = nlohmann::json::array();
    // Row by row from the top, so a cell's index is row * width + column.
    for (int row = 0; row < scenes::run::kMapRows; ++row)
        for (int column = 0; column < width; ++column)
            data.push_back(row < groundRow ? 0 : row == groundRow ? 1 : 2);
    // First gid 1 and five tiles make 1 to 5 the valid gids; 0 is an empty cell.
    nlohmann::json tileset = {{"firstgid", 1},
                              {"name", "terrain"},
                              {"image", "terrain.png"},
                              {"tilecount", 5},
                              {"columns", 5},
                              {"tilewidth", scenes::run::kTilePixels},
                              {"tileheight", scenes::run::kTilePixels}};
    // Tests reach into this map by position: keep "index" before "world" and the ground layer
    // before the objects layer.
    return {
        {"type", "map"},
        {"orientation", "orthogonal"},
        {"infinite", false},
        {"width", width},
        {"height", scenes::run::kMapRows},
        {"tilewidth", scenes::run::kTilePixels},
        {"tileheight", scenes::run::kTilePixels},
        {"properties", {property("index", "int", index), property("world", "string", "surface")}},
        {"tilesets", {tileset}},
        {"layers",
         {{{"id", 1},
           {"name", "ground"},
           {"type", "tilelayer"},
           {"width", width},
           {"height", scenes::run::kMapRows},
           {"data", data}},
          {{"id", 2},
           {"name", "objects"},
           {"type", "objectgroup"},
           {"objects",
            {rectObject(7, "x", "obstacle", 64, 224, 32, 32,
                        {property("look", "string", "spikes")})}}}}},
    };
}

// Returns a reference into the map, so edits through it change the map itself.
inline nlohmann::json& groundLayer(nlohmann::json& map) {
    return map["layers"][0];
}

class BlockMapFiles : public TempDirTest {
protected:
    std::string write(const std::string& name, const std::string& text) {
        std::string file = path(name);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a loader opens the file.
        std::ofstream(file) << text;
        return file;
    }
    // Reuses one file name, so each call overwrites the last map; index 8 matches validMap's
    // default.
    content::BlockMap load(const nlohmann::json& map) {
        return content::loadBlockMap(write("map.json", map.dump()), scenes::run::kBlockWidth, 8);
    }
};

}  // namespace testsupport
