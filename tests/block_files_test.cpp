// The shipped block maps as files, which designers edit in Tiled and nothing else writes: one map
// for every index the course asks for and no other, each 20 x 12 tiles with the ground layer and
// the objects layer, the one terrain tileset, objects of the kinds the object types list with the
// properties they declare, ids Tiled can go on from, and names that tell the objects apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "block_map_fixture.h"
#include "content/BlockMaps.h"
#include "scenes/RunSettings.h"

namespace {

using nlohmann::json;
using testsupport::kBlocksDir;
namespace run = scenes::run;

std::string fileOf(int index) {
    return "block_" + std::string(index < 10 ? "0" : "") + std::to_string(index) + ".json";
}

json read(const std::string& file) {
    std::ifstream in(kBlocksDir + "/" + file);
    return json::parse(in);
}

const json* property(const json& holder, const std::string& name) {
    if (!holder.contains("properties"))
        return nullptr;
    for (const json& p : holder["properties"])
        if (p["name"] == name)
            return &p;
    return nullptr;
}

TEST(BlockFiles, TheFolderHoldsAMapForEveryIndexTheCourseAsksForAndNoOther) {
    std::set<std::string> want;
    for (int index : content::courseBlockIndices())
        want.insert(fileOf(index));
    std::set<std::string> maps;
    for (const auto& entry : std::filesystem::directory_iterator(kBlocksDir)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".json" && name != "objecttypes.json")
            maps.insert(name);
    }
    EXPECT_EQ(maps, want);
}

class EveryBlockFile : public ::testing::TestWithParam<int> {};

TEST_P(EveryBlockFile, KeepsTheShapeTheGameAndTiledShare) {
    const int index = GetParam();
    const json map = read(fileOf(index));
    const json types = read("objecttypes.json");

    EXPECT_EQ(map["orientation"], "orthogonal");
    EXPECT_EQ(map["infinite"], false);
    EXPECT_EQ(map["width"], run::kBlockWidth);
    EXPECT_EQ(map["height"], run::kMapRows);
    EXPECT_EQ(map["tilewidth"], run::kTilePixels);
    EXPECT_EQ(map["tileheight"], run::kTilePixels);
    const json* idx = property(map, "index");
    ASSERT_NE(idx, nullptr);
    EXPECT_EQ((*idx)["value"], index);
    const json* world = property(map, "world");
    ASSERT_NE(world, nullptr);
    EXPECT_EQ((*world)["value"], index >= 23 ? "underworld" : "surface");

    // The one tileset: the game's terrain tiles beside the maps.
    ASSERT_EQ(map["tilesets"].size(), 1u);
    const json& tileset = map["tilesets"][0];
    EXPECT_EQ(tileset["firstgid"], 1);
    EXPECT_EQ(tileset["image"], "terrain.png");
    EXPECT_EQ(tileset["tilecount"], content::terrain::kTileCount);
    EXPECT_EQ(tileset["columns"], content::terrain::kTileCount);
    EXPECT_EQ(tileset["tilewidth"], run::kTilePixels);
    EXPECT_EQ(tileset["tileheight"], run::kTilePixels);

    // The ground, then the objects; ids below the next ones Tiled hands out.
    ASSERT_EQ(map["layers"].size(), 2u);
    EXPECT_EQ(map["layers"][0]["name"], "ground");
    EXPECT_EQ(map["layers"][0]["type"], "tilelayer");
    EXPECT_EQ(map["layers"][0]["data"].size(), size_t(run::kBlockWidth * run::kMapRows));
    EXPECT_EQ(map["layers"][1]["name"], "objects");
    EXPECT_EQ(map["layers"][1]["type"], "objectgroup");
    EXPECT_NE(map["layers"][0]["id"], map["layers"][1]["id"]);
    for (const json& layer : map["layers"])
        EXPECT_LT(layer["id"].get<int>(), map["nextlayerid"].get<int>());

    std::map<std::string, const json*> declared;
    for (const json& t : types)
        declared[t["name"]] = &t;
    std::set<int> ids;
    std::set<std::string> names;
    for (const json& o : map["layers"][1]["objects"]) {
        const std::string name = o.value("name", "");
        SCOPED_TRACE(name);
        EXPECT_TRUE(ids.insert(o["id"].get<int>()).second) << "object id used twice";
        EXPECT_LT(o["id"].get<int>(), map["nextobjectid"].get<int>());
        EXPECT_FALSE(name.empty()) << "every object is named: the game's messages name it";
        EXPECT_TRUE(names.insert(name).second) << "two objects of one map share a name";
        const std::string kind = o.contains("class") ? o["class"] : o["type"];
        ASSERT_TRUE(declared.count(kind)) << "an object of kind '" << kind << "'";
        EXPECT_EQ(o.value("rotation", 0.0), 0.0);
        if (!o.contains("properties"))
            continue;
        for (const json& p : o["properties"]) {
            SCOPED_TRACE(p["name"].get<std::string>());
            const json* decl = property(*declared[kind], p["name"]);
            ASSERT_NE(decl, nullptr) << "a property the kind does not declare";
            EXPECT_EQ(p["type"], (*decl)["type"]);
            EXPECT_EQ(p.value("propertytype", ""), decl->value("propertytype", ""));
        }
    }
    // And the game takes it.
    EXPECT_NO_THROW(
        content::loadBlockMap(kBlocksDir + "/" + fileOf(index), run::kBlockWidth, index));
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryBlockFile,
                         ::testing::ValuesIn(content::courseBlockIndices()),
                         [](const auto& info) { return "block" + std::to_string(info.param); });

}  // namespace
