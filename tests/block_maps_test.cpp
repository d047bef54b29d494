// Block maps: the loader's checks and conversions. The layout rules every real block keeps are in
// block_layout_test.cpp.
#include "content/BlockMaps.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "block_map_fixture.h"
#include "content/Art.h"
#include "engine/paint/canvas.h"
#include "scenes/RunSettings.h"

namespace {

using content::BlockMap;
using content::BlockMapError;
using content::BlockObject;
using nlohmann::json;
using Kind = BlockObject::Kind;
namespace run = scenes::run;
using testsupport::BlockMapFiles;
using testsupport::groundLayer;
using testsupport::kBlocksDir;
using testsupport::kEps;
using testsupport::property;
using testsupport::rectObject;
using testsupport::validMap;

// ---------------------------------------------------------------------------------------------
// The loader

// The loader's message for what `load` does, or "(loaded)".
std::string failure(const std::function<void()>& load) {
    // Catches the loader's own error type only; another exception escapes and fails the test
    // instead of passing for a refusal.
    try {
        load();
    } catch (const BlockMapError& e) {
        return e.what();
    }
    return "(loaded)";
}
// Gives a reference to the first object of the second layer. In an unedited validMap that is the
// spikes obstacle named 'x' with id 7, which is why the expected messages below speak of "object
// 'x' (id 7)".
json& firstObject(json& map) {
    return map["layers"][1]["objects"][0];
}

TEST(BlockMaps, EveryCourseBlockLoads) {
    std::vector<BlockMap> blocks = content::loadAllBlocks(kBlocksDir, run::kBlockWidth);
    std::vector<int> indices = content::courseBlockIndices();
    // Must stop here on a mismatch, because the loop reads indices with a position counted from
    // blocks.
    ASSERT_EQ(blocks.size(), indices.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].index, indices[i]);
        EXPECT_EQ(blocks[i].width, run::kBlockWidth);
        EXPECT_EQ(blocks[i].height, run::kMapRows);
    }
    // The course is 1 to 28 without 16, 18 and 27, which leaves 25 blocks. The comparison is of
    // vectors, so the order counts as well as the numbers.
    std::vector<int> expected;
    for (int i = 1; i <= 28; ++i)
        if (i != 16 && i != 18 && i != 27)
            expected.push_back(i);
    EXPECT_EQ(indices, expected);
}

// Tiled and tmxrasterizer show a block as the game draws it only while the tileset image beside
// the maps is the game's own ground tiles, laid out as every map's tileset says.
TEST(BlockMaps, TheTilesetImageBesideTheMapsIsTheGamesOwnTiles) {
    // The store is filled first, since the same store is then handed to terrainTileset to make the
    // wanted image.
    engine::TextureStore store;
    content::art::makeAll(store);
    const engine::Bitmap want = content::art::terrainTileset(store);
    engine::Bitmap shipped;
    std::string error;
    // Stops the test when the file can't be read, as the comparisons below would then look at an
    // empty bitmap.
    ASSERT_TRUE(engine::readPng(kBlocksDir + "/terrain.png", shipped, error)) << error;
    // Both sizes are checked before the pixels: two images of different shapes can hold equally
    // many pixels.
    ASSERT_EQ(shipped.width, want.width);
    ASSERT_EQ(shipped.height, want.height);
    // Compared inside EXPECT_TRUE so that a mismatch prints the advice below and not two whole
    // pixel buffers.
    EXPECT_TRUE(shipped.pixels == want.pixels)
        << "assets/blocks/terrain.png is not the game's tiles; remake it with "
           "tools/content.sh --tileset assets/blocks/terrain.png";
    for (int index : content::courseBlockIndices()) {
        // File names carry two digits: index 7 gives block_07.json and index 12 gives
        // block_12.json.
        const std::string file =
            kBlocksDir + "/block_" + (index < 10 ? "0" : "") + std::to_string(index) + ".json";
        SCOPED_TRACE(file);
        // The tileset is copied out, because the parsed document is a temporary that ends with
        // this statement.
        const json tileset = json::parse(std::ifstream(file))["tilesets"][0];
        EXPECT_EQ(tileset["image"], "terrain.png");
        EXPECT_EQ(tileset["imagewidth"], want.width);
        EXPECT_EQ(tileset["imageheight"], want.height);
        // As many columns as there are tiles means that the tiles lie in a single row.
        EXPECT_EQ(tileset["columns"], content::terrain::kTileCount);
    }
}

// The Tiled project's lists and defaults are what the loader takes: a designer who picks from them
// makes a map the game plays, and a property left at the default Tiled shows (and does not save)
// means what Tiled shows.
TEST_F(BlockMapFiles, TheTiledProjectOffersWhatTheLoaderTakes) {
    // A missing or malformed project file makes json::parse throw, which fails the test at once.
    const json project = json::parse(std::ifstream(kBlocksDir + "/underrun.tiled-project"));
    ASSERT_EQ(project["objectTypesFile"], "objecttypes.json");
    const json types = json::parse(std::ifstream(kBlocksDir + "/objecttypes.json"));
    // Enum types by name, because a property of an object type refers to its list of choices by
    // name, in "propertytype".
    std::map<std::string, json> enums;
    for (const json& t : project["propertyTypes"])
        if (t["type"] == "enum")
            enums[t["name"]] = t;

    // Puts the given object in place of validMap's obstacle, so that it is objects[0] of the
    // loaded block and nothing else can cause a refusal.
    auto withObject = [](json object) {
        json map = validMap();
        // json::array makes a list of one here, whatever the object inside looks like.
        map["layers"][1]["objects"] = json::array({std::move(object)});
        return map;
    };
    // Compares the kind and the settings. Name and area are left out, as both maps compared below
    // give the object the same ones.
    auto same = [](const BlockObject& a, const BlockObject& b) {
        return a.kind == b.kind && a.look == b.look && a.solid == b.solid &&
               a.velocidad == b.velocidad && a.entrada == b.entrada && a.quest == b.quest;
    };
    std::set<std::string> kinds;
    // For each object type, first loads an object with all the listed defaults written out, then
    // leaves out one property at a time, then tries the choices of each enum property.
    for (const json& type : types) {
        const std::string kind = type["name"];
        SCOPED_TRACE(kind);
        kinds.insert(kind);
        // Nine characters are '#' and eight hex digits; only the length is checked.
        EXPECT_EQ(type["color"].get<std::string>().size(), 9u) << "no colour #aarrggbb";
        // Keeps the order of the type's own list, so the index i below means the same property in
        // props, in the object and in type["properties"].
        json props = json::array();
        for (const json& p : type["properties"])
            props.push_back(property(p["name"], p["type"], p["value"]));
        // The same rectangle as validMap's obstacle, which is known to lie inside the map.
        const json object = rectObject(1, kind, kind, 64, 224, 32, 32, props);
        BlockMap full;
        // The map is loaded a second time only when the first load threw, to put the loader's
        // message in the report.
        ASSERT_NO_THROW(full = load(withObject(object)))
            << failure([&] { load(withObject(object)); });
        for (std::size_t i = 0; i < props.size(); ++i) {
            const std::string name = props[i]["name"];
            SCOPED_TRACE(name);
            // Starts again from the full object, so just one property is missing in each round.
            json without = object;
            without["properties"].erase(i);
            // A property the loader needs says so; any other one's default is the loader's.
            std::string why = failure([&] { load(withObject(without)); });
            // Two outcomes are right: the map loads and the object equals the one with the default
            // written out, or the loader asks for this very property by name. A default that
            // differs between Tiled and the loader fails the first branch.
            if (why == "(loaded)")
                EXPECT_TRUE(same(load(withObject(without)).objects[0], full.objects[0]));
            else
                EXPECT_NE(why.find("needs property '" + name + "'"), std::string::npos) << why;

            // Read from the type and not from props, since props was rebuilt with name, type and
            // value only and has lost "propertytype".
            const json& p = type["properties"][i];
            if (!p.contains("propertytype"))
                continue;
            // Checked before the lookup below, because operator[] on a std::map would add a null
            // entry for an unknown name and hide the mistake.
            ASSERT_TRUE(enums.count(p["propertytype"])) << p["propertytype"];
            const json& e = enums[p["propertytype"]];
            for (std::size_t v = 0; v < e["values"].size(); ++v) {
                const std::string label = e["values"][v];
                // An enum kept as an int saves the position, not the label. The label at position
                // 2, for example, must begin with "2" followed by a space or by the end of the
                // text.
                if (e["storageType"] == "int") {
                    // Stored as its place in the list: the label starts with that number.
                    EXPECT_EQ(label.substr(0, label.find(' ')), std::to_string(v));
                    continue;
                }
                // Changes the one value and leaves the others at their defaults, so a refusal can
                // be laid to this label.
                json picked = object;
                picked["properties"][i]["value"] = label;
                EXPECT_EQ(failure([&] { load(withObject(picked)); }), "(loaded)") << label;
            }
        }
    }
    // Equality of sets works both ways: a kind missing from the types file fails, and so does one
    // added there without being added here.
    EXPECT_EQ(kinds,
              (std::set<std::string>{"lava", "obstacle", "portal", "quest", "stuck", "walker"}));
    // The world is a property of the map, not of an object, so it is tried apart from the loop
    // above. at() throws if the project has no "World" enum.
    for (const json& world : enums.at("World")["values"]) {
        json map = validMap();
        // Position 1 is "world" in the list validMap writes; position 0 is "index".
        map["properties"][1]["value"] = world;
        EXPECT_EQ(failure([&] { load(map); }), "(loaded)") << world;
    }
}

TEST_F(BlockMapFiles, ABrokenMapIsRefusedWithItsFileAndFault) {
    using Edit = std::function<void(json&)>;
    // Replaces the object's whole property list with one entry. That is how the "obstacle without
    // look" case works: setting "solid" drops "look". The returned edit captures by copy because
    // it runs after this call has ended.
    auto setProperty = [](const char* name, const char* type, json value) -> Edit {
        return [=](json& m) { firstObject(m)["properties"] = {property(name, type, value)}; };
    };
    // Turns the obstacle into another kind with the given settings, but keeps its name, id and
    // rectangle, so the messages still name object 'x' (id 7).
    auto makeObject = [](const char* kind, json props) -> Edit {
        return [=](json& m) {
            firstObject(m)["type"] = kind;
            firstObject(m)["properties"] = props;
        };
    };
    // A row has either an edit or a text. Rows with a text pass nullptr as the edit, which must
    // then not be called.
    struct Case {
        const char* what;
        Edit edit;                       // applied to a valid map
        const char* text = nullptr;      // written instead of a map when set
        const char* expected = nullptr;  // part of the message after "<file>: "
    };
    // The messages carry numbers worked out from validMap, 20 by 12 tiles of 32 pixels. Cell 3 *
    // 20 + 4 is column 4 of row 3. An object at y 360 and 32 high ends at 392, past the map's 384.
    // The brace in the broken JSON is the eleventh character of its second line. -1e39 fits a
    // double but not a float. The narrow map is built anew at 18 tiles, so its tile data agrees
    // with its width and only the width is wrong.
    const std::vector<Case> cases = {
        {"broken JSON", nullptr, "{\"type\": \"map\",\n \"width\": }",
         "broken JSON: parse error at line 2, column 11"},
        {"number beyond a double", nullptr, "{\"type\": \"map\", \"width\": 1e400}",
         "broken JSON: number overflow parsing '1e400'"},
        {"not a map", nullptr, "[1, 2, 3]", "not a Tiled map"},
        {"a tileset file", [](json& m) { m["type"] = "tileset"; }, nullptr, "not a Tiled map"},
        {"infinite", [](json& m) { m["infinite"] = true; }, nullptr, "infinite map"},
        {"isometric", [](json& m) { m["orientation"] = "isometric"; }, nullptr,
         "is isometric, blocks are orthogonal"},
        {"tile size", [](json& m) { m["tilewidth"] = 16; }, nullptr,
         "has 16x32 pixel tiles, blocks use 32x32"},
        {"narrow", [](json& m) { m = validMap(18); }, nullptr, "is 18 tiles wide, blocks are 20"},
        {"short", [](json& m) { m["height"] = 11; }, nullptr, "is 11 tiles high, blocks are 12"},
        {"width as text", [](json& m) { m["width"] = "20"; }, nullptr,
         "map 'width' must be an integer"},
        {"other index", [](json& m) { m["properties"][0]["value"] = 7; }, nullptr,
         "has index 7, expected 8"},
        {"no index", [](json& m) { m["properties"].erase(0); }, nullptr,
         "map needs property 'index'"},
        {"index as text", [](json& m) { m["properties"][0]["value"] = "8"; }, nullptr,
         "map property 'index' must be an integer"},
        {"unknown world", [](json& m) { m["properties"][1]["value"] = "heaven"; }, nullptr,
         "map property 'world' is 'heaven', expected one of: surface, underworld"},
        {"misspelt map property",
         [](json& m) { m["properties"].push_back(property("indx", "int", 8)); }, nullptr,
         "map has unknown property 'indx'"},
        {"external tileset",
         [](json& m) {
             // Replaces the whole entry, so no embedded tile count or size is left beside
             // "source".
             m["tilesets"][0] = {{"firstgid", 1}, {"source", "terrain.tsx"}};
         },
         nullptr, "tileset is external"},
        {"two tilesets",
         [](json& m) {
             // The second tileset equals the first, so the refusal is about the number of tilesets
             // and not their content.
             json copy = m["tilesets"][0];
             m["tilesets"].push_back(copy);
         },
         nullptr, "has 2 tilesets"},
        {"no ground layer", [](json& m) { m["layers"].erase(0); }, nullptr,
         "has no 'ground' layer"},
        {"no objects layer", [](json& m) { m["layers"].erase(1); }, nullptr,
         "has no 'objects' layer"},
        {"two ground layers",
         [](json& m) {
             // The copy goes to the end, after the objects layer, so the duplicate is found by
             // name and not by being next to the first.
             json copy = groundLayer(m);
             m["layers"].push_back(copy);
         },
         nullptr, "has two layers named 'ground'"},
        {"ground of the wrong type", [](json& m) { groundLayer(m)["type"] = "objectgroup"; },
         nullptr, "layer 'ground' is a objectgroup, expected a tilelayer"},
        {"unexpected layer", [](json& m) { m["layers"][1]["name"] = "Objects"; }, nullptr,
         "has unexpected layer 'Objects'"},
        {"short ground data", [](json& m) { groundLayer(m)["data"].erase(0); }, nullptr,
         "layer 'ground' has 239 tiles, expected 240 (20x12)"},
        {"base64 ground",
         [](json& m) {
             // Data as text goes with the encoding, as in a map saved that way; the message must
             // name the encoding and not complain about the tile count.
             groundLayer(m)["encoding"] = "base64";
             groundLayer(m)["data"] = "AAAA";
         },
         nullptr, "layer 'ground' is stored as base64; save it as CSV"},
        {"gid outside the tileset", [](json& m) { groundLayer(m)["data"][3 * 20 + 4] = 6; },
         nullptr, "ground tile at column 4, row 3 is gid 6, outside the tileset (1-5)"},
        {"flipped gid outside the tileset",
         [](json& m) { groundLayer(m)["data"][0] = 0x80000000u | 9u; }, nullptr,
         "ground tile at column 0, row 0 is gid 9, outside the tileset"},
        {"unknown kind", [](json& m) { firstObject(m)["type"] = "lavaa"; }, nullptr,
         "object 'x' (id 7) has unknown kind 'lavaa'"},
        {"no kind", [](json& m) { firstObject(m).erase("type"); }, nullptr,
         "object 'x' (id 7) has no kind"},
        {"type and class differ", [](json& m) { firstObject(m)["class"] = "lava"; }, nullptr,
         "object 'x' (id 7) has type 'obstacle' but class 'lava'"},
        {"left of the map", [](json& m) { firstObject(m)["x"] = -4; }, nullptr,
         "object 'x' (id 7) (-4, 224, 32x32 px) lies outside the map (640x384 px)"},
        {"below the map", [](json& m) { firstObject(m)["y"] = 360; }, nullptr,
         "object 'x' (id 7) (64, 360, 32x32 px) lies outside the map"},
        {"no area", [](json& m) { firstObject(m)["width"] = 0; }, nullptr,
         "object 'x' (id 7) has no area"},
        {"ellipse", [](json& m) { firstObject(m)["ellipse"] = true; }, nullptr,
         "object 'x' (id 7) is an ellipse"},
        {"tile object", [](json& m) { firstObject(m)["gid"] = 1; }, nullptr,
         "object 'x' (id 7) is a gid object"},
        {"rotated", [](json& m) { firstObject(m)["rotation"] = 90; }, nullptr,
         "object 'x' (id 7) is rotated"},
        {"obstacle without look", setProperty("solid", "bool", true), nullptr,
         "object 'x' (id 7) needs property 'look'"},
        {"unknown look", setProperty("look", "string", "barrel"), nullptr,
         "object 'x' (id 7) property 'look' is 'barrel', expected one of: cactus, crate, spikes"},
        {"solid as text",
         makeObject("obstacle",
                    {property("look", "string", "crate"), property("solid", "string", "yes")}),
         nullptr, "object 'x' (id 7) property 'solid' must be a bool"},
        {"misspelt property",
         makeObject("walker",
                    {property("look", "string", "creeper"), property("velocity", "float", -2)}),
         nullptr, "object 'x' (id 7) has unknown property 'velocity'"},
        {"walker speed as text",
         makeObject("walker", {property("look", "string", "creeper"),
                               property("velocidad", "string", "fast")}),
         nullptr, "object 'x' (id 7) property 'velocidad' must be a number"},
        {"walker speed beyond a float",
         makeObject("walker",
                    {property("look", "string", "creeper"), property("velocidad", "float", -1e39)}),
         nullptr,
         "object 'x' (id 7) property 'velocidad' must be a number within the range of a float"},
        {"walker rider type",
         makeObject("walker",
                    {property("look", "string", "skeleton"), property("quest", "int", 1)}),
         nullptr, "object 'x' (id 7) property 'quest' is 1, expected 0 or 2-6"},
        {"portal without entrada", makeObject("portal", json::array()), nullptr,
         "object 'x' (id 7) needs property 'entrada'"},
        {"quest type", makeObject("quest", {property("tipoDeObstaculo", "int", 9)}), nullptr,
         "object 'x' (id 7) property 'tipoDeObstaculo' is 9, expected 2-6"},
        {"lava with settings", makeObject("lava", {property("look", "string", "spikes")}), nullptr,
         "object 'x' (id 7) has unknown property 'look'"},
        {"property twice",
         makeObject("obstacle",
                    {property("look", "string", "crate"), property("look", "string", "crate")}),
         nullptr, "object 'x' (id 7) has property 'look' twice"},
    };
    // The cases run on after a failed expectation, and the trace names the one at fault.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        if (c.text) {
            text = c.text;
        } else {
            // A fresh map for each case, so that edits don't pile up.
            json map = validMap();
            c.edit(map);
            text = map.dump();
        }
        // The file takes the case's name, for example "no kind.json", so the path expected at the
        // start of the message differs from case to case.
        std::string path = write(std::string(c.what) + ".json", text);
        std::string message = failure([&] { content::loadBlockMap(path, run::kBlockWidth, 8); });
        // rfind with position 0 can only match at the start, so this asks whether the message
        // begins with the path. The "(loaded)" of a map wrongly accepted fails here too.
        EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
        // Needs expected to be set in each row, although the field defaults to null: find can't
        // take a null pointer.
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
}

TEST_F(BlockMapFiles, AMissingFileOrFolderIsNamed) {
    // The name is made but no file is written under it.
    std::string missing = path("block_99.json");
    EXPECT_EQ(failure([&] { content::loadBlockMap(missing, run::kBlockWidth, 99); }),
              missing + ": no such file");
    // The folder itself exists, which tells this check apart from the one for a missing file.
    EXPECT_EQ(failure([&] { content::loadBlockMap(dir, run::kBlockWidth, 99); }),
              dir + ": not a regular file");
    // A folder of blocks with one missing: the first missing file is named.
    std::string folder = dir;
    // Block 1 has to be valid and carry index 1, or the loader would stop at it and never get to
    // block 2.
    write("block_01.json", validMap(run::kBlockWidth, 1).dump());
    EXPECT_EQ(failure([&] { content::loadAllBlocks(folder, run::kBlockWidth); }),
              folder + "/block_02.json: no such file");
}

// Tiled keeps flips in the top four bits of a gid. The cells changed are in the top row, which
// validMap leaves empty.
TEST_F(BlockMapFiles, FlipBitsAreIgnoredInGroundTiles) {
    json map = validMap();
    json& data = groundLayer(map)["data"];
    // The unsigned suffix keeps the number positive in the JSON: the cell is written as
    // 2147483649, which must come back as tile 1.
    data[0] = 0x80000000u | 1u;                // flipped horizontally
    data[1] = 0x40000000u | 0x20000000u | 5u;  // vertically and diagonally
    data[2] = 0x10000000u | 3u;                // rotated (hexagonal maps)
    BlockMap block = load(map);
    EXPECT_EQ(block.ground[0], 1);
    EXPECT_EQ(block.ground[1], 5);
    EXPECT_EQ(block.ground[2], 3);
    // The untouched neighbour still reads as empty.
    EXPECT_EQ(block.ground[3], 0);
}

TEST_F(BlockMapFiles, GroundIsMergedIntoRunsOfEqualTiles) {
    json map = validMap();
    json& data = groundLayer(map)["data"];
    // Clears the flat ground of validMap, so that the runs found are just those set below.
    for (auto& cell : data)
        cell = 0;
    // Cells are stored row by row: row 2, column 3 is entry 2 * 20 + 3 = 43.
    auto set = [&](int row, int column, int tile) { data[row * run::kBlockWidth + column] = tile; };
    // Row 2: 1 1 _ 1 3 3 ... 3 up to the right edge. Row 5: a single tile at the left edge.
    set(2, 0, 1);
    set(2, 1, 1);
    set(2, 3, 1);
    // Fills columns 4 to 19, so this run has to be closed by the end of the row and not by a
    // different tile.
    for (int c = 4; c < run::kBlockWidth; ++c)
        set(2, c, 3);
    set(5, 0, 2);
    BlockMap block = load(map);
    // A local copy of the fields that matter, with the defaulted comparison that lets two vectors
    // be compared whole.
    struct Run {
        int row, first, columns, tile;
        bool operator==(const Run&) const = default;
    };
    std::vector<Run> runs;
    for (const auto& r : block.runs)
        runs.push_back({r.row, r.firstColumn, r.columns, r.tile});
    // Rows from the top, each from left to right. The gap at column 2 parts two runs of the same
    // tile, the change from 1 to 3 at column 4 parts two that touch, and empty cells make no run.
    std::vector<Run> expected = {
        {2, 0, 2, 1}, {2, 3, 1, 1}, {2, 4, run::kBlockWidth - 4, 3}, {5, 0, 1, 2}};
    EXPECT_EQ(runs, expected);
}

TEST_F(BlockMapFiles, ObjectsBecomeMetresFromTheBlockCentreWithYUp) {
    // Pixels in a tile, so that the rectangles below can be written in tiles.
    const float px = run::kTilePixels;
    json map = validMap();
    json& objects = map["layers"][1]["objects"];
    // Drops validMap's obstacle; the reference still points into the map, so the objects pushed
    // here are the ones loaded.
    objects = json::array();
    // (2,5) tiles from the top-left, 1x2 tiles: spans x 2..3, rows 5..6.
    objects.push_back(
        rectObject(1, "crate", "obstacle", 2 * px, 5 * px, 1 * px, 2 * px,
                   {property("look", "string", "crate"), property("solid", "bool", true)}));
    // Tiled 1.9 writes the kind as "class"; unset settings take their defaults.
    json walker = rectObject(2, "creeper", "", 16 * px, 7.5 * px, 0.8 * px, 0.5 * px,
                             {property("look", "string", "creeper")});
    // rectObject wrote an empty "type"; it is removed so that "class" alone gives the kind.
    walker.erase("type");
    walker["class"] = "walker";
    objects.push_back(walker);
    // The whole map.
    objects.push_back(
        rectObject(3, "all", "lava", 0, 0, run::kBlockWidth * px, run::kMapRows * px));
    BlockMap block = load(map);
    // The loop below indexes three expected entries by the loaded count, so a different count must
    // stop the test.
    ASSERT_EQ(block.objects.size(), 3u);
    // The block's centre is x = 0, so a column's left edge lies at column - 10 metres.
    const float half = run::kBlockWidth / 2.0f;
    // x and y are the lower left corner in metres, while Tiled gives the upper left one.
    struct Expect {
        Kind kind;
        float x, y, w, h;
    };
    // The crate starts at column 2, so x is 2 - 10 = -8; it covers rows 5 and 6, so its bottom is
    // 7 metres below the map's top. The walker's top is at 7.5 tiles and it is half a tile high,
    // which puts its bottom at 8.
    const Expect expected[] = {
        {Kind::Obstacle, 2 - half, run::kMapTop - 7, 1, 2},
        {Kind::Walker, 16 - half, run::kMapTop - 8, 0.8f, 0.5f},
        {Kind::Lava, -half, run::kMapTop - run::kMapRows, float(run::kBlockWidth),
         float(run::kMapRows)},
    };
    for (std::size_t i = 0; i < block.objects.size(); ++i) {
        const BlockObject& o = block.objects[i];
        SCOPED_TRACE(o.name);
        EXPECT_EQ(o.kind, expected[i].kind);
        EXPECT_NEAR(o.area.x, expected[i].x, kEps);
        EXPECT_NEAR(o.area.y, expected[i].y, kEps);
        EXPECT_NEAR(o.area.w, expected[i].w, kEps);
        EXPECT_NEAR(o.area.h, expected[i].h, kEps);
    }
    EXPECT_EQ(block.objects[0].look, "crate");
    EXPECT_TRUE(block.objects[0].solid);
    EXPECT_EQ(block.objects[1].look, "creeper");
    // The walker set only "look", so this speed and the quest of 0 are the loader's defaults.
    EXPECT_FLOAT_EQ(block.objects[1].velocidad, -3);
    EXPECT_EQ(block.objects[1].quest, 0);
    EXPECT_FALSE(block.underworld);
    // The obstacle kills only inside its rect shrunk on every side.
    engine::Rect deadly = content::obstacleDeadlyArea(block.objects[0]);
    // The corner moves in by one inset, while width and height each lose two, one for either side.
    EXPECT_NEAR(deadly.x, 2 - half + content::kObstacleInset, kEps);
    EXPECT_NEAR(deadly.y, run::kMapTop - 7 + content::kObstacleInset, kEps);
    EXPECT_NEAR(deadly.w, 1 - 2 * content::kObstacleInset, kEps);
    EXPECT_NEAR(deadly.h, 2 - 2 * content::kObstacleInset, kEps);
}

}  // namespace
