// Feeds arbitrary bytes to the block map loader as a map file. The loader must either refuse the
// file with a BlockMapError naming it, or give a block whose every value is usable as it stands:
// the tiles, runs and object rects that the course builder takes without further checks.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>

#include "content/BlockMaps.h"
#include "fuzz_check.h"
#include "scenes/RunSettings.h"

namespace {

using fuzz::require;
namespace run = scenes::run;

// The loader refuses a map whose "index" property differs from the one asked for; ask for the
// one the input names, so that inputs get past that check to the layers and objects.
int indexIn(const std::uint8_t* data, std::size_t size) {
    nlohmann::json root = nlohmann::json::parse(data, data + size, nullptr, false);
    if (!root.is_object() || !root.contains("properties") || !root["properties"].is_array())
        return 1;
    for (const auto& p : root["properties"])
        if (p.is_object() && p.value("name", nlohmann::json()) == "index" && p.contains("value") &&
            p["value"].is_number_integer() && p["value"].get<std::int64_t>() >= INT32_MIN &&
            p["value"].get<std::int64_t>() <= INT32_MAX)
            return p["value"].get<int>();
    return 1;
}

bool finite(const engine::Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

void checkBlock(const content::BlockMap& b) {
    require(b.width == run::kBlockWidth && b.height == run::kMapRows, "map size");
    require(b.ground.size() == static_cast<std::size_t>(b.width) * b.height, "ground cells");
    for (int tile : b.ground)
        require(tile >= 0 && tile <= content::terrain::kTileCount, "ground tile id");
    for (const content::GroundRun& r : b.runs) {
        require(r.row >= 0 && r.row < b.height && r.firstColumn >= 0 && r.columns > 0 &&
                    r.firstColumn + r.columns <= b.width,
                "ground run inside the map");
        for (int c = r.firstColumn; c < r.firstColumn + r.columns; ++c)
            require(b.ground[static_cast<std::size_t>(r.row) * b.width + c] == r.tile,
                    "ground run matches its tiles");
    }
    const float half = b.width / 2.0f, slack = 0.01f;
    for (const content::BlockObject& o : b.objects) {
        require(finite(o.area) && o.area.w > 0 && o.area.h > 0, "object rect finite, with area");
        require(o.area.x >= -half - slack && o.area.x + o.area.w <= half + slack &&
                    o.area.y >= run::kMapTop - b.height - slack &&
                    o.area.y + o.area.h <= run::kMapTop + slack,
                "object inside the map");
        require(std::isfinite(o.velocidad), "walker speed finite");
        require(o.quest == 0 || (o.quest >= 2 && o.quest <= 6), "challenge type");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = (fuzz::scratchDir() / "block.json").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        checkBlock(content::loadBlockMap(path, run::kBlockWidth, indexIn(data, size)));
    } catch (const content::BlockMapError& e) {
        require(std::string(e.what()).rfind(path + ": ", 0) == 0, "message names the file");
    }
    return 0;
}
