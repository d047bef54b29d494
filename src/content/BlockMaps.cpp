/*
 * Loads block maps saved by Tiled as JSON into BlockMap values, and stops with a BlockMapError
 * naming the file at the first thing it does not accept. A file is read with a size limit, checked
 * for nesting depth and parsed; then come the map's header and properties, the tileset, the search
 * for the two layers, the ground and the objects. The size is read and checked early because the
 * ground and the objects are measured against it. Fields gives typed access to a JSON object's
 * members and Properties to its custom properties, and both put the object's label into their
 * messages.
 */
#include "content/BlockMaps.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

namespace content {

namespace {

using nlohmann::json;

// Tiled keeps horizontal, vertical and diagonal flips (and hexagonal rotation) in the top bits.
constexpr std::uint32_t kGidMask = 0x0FFFFFFFu;
// Object coordinates are pixels; allow for rounding in the editor's float output.
constexpr double kPixelSlack = 1e-3;

// Never returns, so the code after a failed check can rely on the condition: get() dereferences
// its iterator right after calling this.
[[noreturn]] void fail(const std::string& file, const std::string& what) {
    throw BlockMapError(file + ": " + what);
}

// Reads members of one JSON object of the map, naming the file and the object in every message.
class Fields {
public:
    // Only the label is copied. The file name and the JSON object are held by reference and must
    // outlive this reader.
    Fields(const std::string& file, const json& object, std::string where)
        : file_(file), object_(object), where_(std::move(where)) {
        if (!object_.is_object())
            fail(file_, where_ + " is not a JSON object");
    }

    bool has(const char* key) const { return object_.contains(key); }
    // A missing key fails here, but a key holding null is returned as it is, and the typed getters
    // below then refuse it for its type.
    const json& get(const char* key) const {
        auto it = object_.find(key);
        if (it == object_.end())
            fail(file_, fmt::format("{} has no '{}'", where_, key));
        return *it;
    }
    // The value is compared as 64 bits before it is narrowed, so 3000000000 is refused instead of
    // being cut to an int. A number written as 5.0 is refused too, since the parser keeps it as
    // floating point.
    int integer(const char* key) const {
        const json& v = get(key);
        if (!v.is_number_integer() || v.get<std::int64_t>() < INT32_MIN ||
            v.get<std::int64_t>() > INT32_MAX)
            fail(file_, fmt::format("{} '{}' must be an integer", where_, key));
        return v.get<int>();
    }
    double number(const char* key) const {
        const json& v = get(key);
        if (!v.is_number())
            fail(file_, fmt::format("{} '{}' must be a number", where_, key));
        return v.get<double>();
    }
    // The fallback stands in for a missing key only; a key that is present with the wrong type
    // still fails. textOr and flagOr follow the same rule.
    double numberOr(const char* key, double fallback) const {
        return has(key) ? number(key) : fallback;
    }
    std::string text(const char* key) const {
        const json& v = get(key);
        if (!v.is_string())
            fail(file_, fmt::format("{} '{}' must be a string", where_, key));
        return v.get<std::string>();
    }
    std::string textOr(const char* key, const std::string& fallback) const {
        return has(key) ? text(key) : fallback;
    }
    bool flagOr(const char* key, bool fallback) const {
        if (!has(key))
            return fallback;
        const json& v = get(key);
        if (!v.is_boolean())
            fail(file_, fmt::format("{} '{}' must be true or false", where_, key));
        return v.get<bool>();
    }
    const json& array(const char* key) const {
        const json& v = get(key);
        if (!v.is_array())
            fail(file_, fmt::format("{} '{}' must be an array", where_, key));
        return v;
    }

private:
    const std::string& file_;
    const json& object_;
    std::string where_;
};

// The custom properties of a map or an object ([{"name", "type", "value"}, ...]). Every property
// must be read through one of the getters before rejectUnread(), which refuses the rest, so a
// misspelt property name is an error rather than a silently ignored setting.
class Properties {
public:
    // Copies the values out of the JSON, so afterwards only the file name must stay alive. An
    // owner without properties gives an empty set, and a required property is then missed when its
    // getter runs. On a repeated name emplace keeps the first value and reports false, which is
    // refused here.
    Properties(const std::string& file, const Fields& owner, std::string where)
        : file_(file), where_(std::move(where)) {
        if (!owner.has("properties"))
            return;
        for (const json& p : owner.array("properties")) {
            Fields fields(file_, p, where_ + " property");
            std::string name = fields.text("name");
            if (!values_.emplace(name, fields.get("value")).second)
                fail(file_, fmt::format("{} has property '{}' twice", where_, name));
        }
    }

    // Absent gives nullopt and leaves the default to the caller; present with the wrong type fails
    // even where the property is optional. The other optional getters work the same way.
    std::optional<int> integer(const std::string& name) {
        const json* v = take(name);
        if (!v)
            return std::nullopt;
        if (!v->is_number_integer() || v->get<std::int64_t>() < INT32_MIN ||
            v->get<std::int64_t>() > INT32_MAX)
            bad(name, "an integer");
        return v->get<int>();
    }
    std::optional<float> number(const std::string& name) {
        const json* v = take(name);
        if (!v)
            return std::nullopt;
        if (!v->is_number() || !std::isfinite(v->get<double>()))
            bad(name, "a number");
        // Kept as a float; a larger number would become infinite.
        if (std::abs(v->get<double>()) > std::numeric_limits<float>::max())
            bad(name, "a number within the range of a float");
        return v->get<float>();
    }
    std::optional<bool> flag(const std::string& name) {
        const json* v = take(name);
        if (!v)
            return std::nullopt;
        if (!v->is_boolean())
            bad(name, "a bool");
        return v->get<bool>();
    }
    std::optional<std::string> text(const std::string& name) {
        const json* v = take(name);
        if (!v)
            return std::nullopt;
        if (!v->is_string())
            bad(name, "a string");
        return v->get<std::string>();
    }
    // A string property that must be one of `allowed`.
    std::string choice(const std::string& name, const std::set<std::string>& allowed) {
        std::optional<std::string> v = text(name);
        if (!v)
            fail(file_, fmt::format("{} needs property '{}'", where_, name));
        // The set is sorted, so the message lists the choices alphabetically: cactus, crate,
        // spikes for an obstacle's look.
        if (!allowed.count(*v))
            fail(file_, fmt::format("{} property '{}' is '{}', expected one of: {}", where_, name,
                                    *v, fmt::join(allowed, ", ")));
        return *v;
    }
    // The inner getter runs first, so a value of the wrong type is reported as such, and need()
    // has only absence left to report.
    int requiredInteger(const std::string& name) { return need(name, integer(name)); }
    bool requiredFlag(const std::string& name) { return need(name, flag(name)); }
    void rejectUnread() const {
        for (const auto& [name, value] : values_)
            if (!read_.count(name))
                fail(file_, fmt::format("{} has unknown property '{}'", where_, name));
    }
    const std::string& where() const { return where_; }

private:
    // Marks the name as read even if the caller then refuses its type. The pointer stays valid
    // because values_ does not change after the constructor.
    const json* take(const std::string& name) {
        auto it = values_.find(name);
        if (it == values_.end())
            return nullptr;
        read_.insert(name);
        return &it->second;
    }
    template <typename T>
    T need(const std::string& name, std::optional<T> value) const {
        if (!value)
            fail(file_, fmt::format("{} needs property '{}'", where_, name));
        return *value;
    }
    [[noreturn]] void bad(const std::string& name, const char* expected) const {
        fail(file_, fmt::format("{} property '{}' must be {}", where_, name, expected));
    }

    const std::string& file_;
    std::string where_;
    std::map<std::string, json> values_;
    std::set<std::string> read_;
};

// Brackets nested deeper than kMaxJsonDepth: the position of the first one past it, else none.
// Checked before parsing, since copying a value nests as deep as the value does.
std::optional<std::pair<int, int>> tooDeep(const std::string& text) {
    // One pass over the bytes. Brackets inside strings must not count, so it follows quotes, and
    // the escaped flag covers the one character after a backslash: in "a\"[" the inner quote does
    // not end the string and the bracket is ignored. The column counts bytes from 1 and starts
    // again on a new line.
    int depth = 0, line = 1, column = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        ++column;
        if (c == '\n') {
            ++line;
            column = 0;
        }
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Exactly kMaxJsonDepth open brackets are still accepted; the next one is reported.
            if (++depth > kMaxJsonDepth)
                return std::make_pair(line, column);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;  // a stray one is the parser's to name
        }
    }
    return std::nullopt;
}

json parseFile(const std::string& path) {
    const std::string text = readBlockFile(path);
    if (auto at = tooDeep(text))
        fail(path, fmt::format("broken JSON: nested more than {} levels deep at line {}, column {}",
                               kMaxJsonDepth, at->first, at->second));
    try {
        // Library exceptions are turned into BlockMapError below, so callers meet the same error
        // type for bad syntax as for bad content.
        return json::parse(text);
    } catch (const json::exception& e) {
        // A syntax error, or a number too large for a double (out_of_range.406). Drop the
        // library's "[json.exception.parse_error.101] " prefix; keep line and column.
        std::string what = e.what();
        if (auto close = what.find("] "); close != std::string::npos)
            what = what.substr(close + 2);
        fail(path, "broken JSON: " + what);
    }
}

// With a single embedded tileset starting at gid 1, a cell's gid is the tile id itself, from 1 to
// kTileCount, and 0 is an empty cell. readGround stores gids unchanged on the strength of this, so
// a second tileset or another first gid would need a translation step there.
void checkTileset(const std::string& file, const Fields& map) {
    const json& tilesets = map.array("tilesets");
    if (tilesets.size() != 1)
        fail(file,
             fmt::format("has {} tilesets, expected the one terrain tileset", tilesets.size()));
    Fields tileset(file, tilesets[0], "tileset");
    if (tileset.has("source"))
        fail(file, "tileset is external; embed it in the map");
    if (tileset.integer("firstgid") != 1)
        fail(file, "tileset must start at gid 1");
    int count = tileset.integer("tilecount");
    if (count != terrain::kTileCount)
        fail(file, fmt::format("tileset has {} tiles, the terrain tileset has {}", count,
                               terrain::kTileCount));
    if (tileset.integer("tilewidth") != kTilePixels || tileset.integer("tileheight") != kTilePixels)
        fail(file, fmt::format("tileset tiles must be {0}x{0} pixels", kTilePixels));
}

// An offset moves what the editor shows without changing the stored cells or coordinates, so the
// loaded block would not match the picture the designer saw.
void checkNoOffset(const std::string& file, const Fields& layer, const std::string& name) {
    if (layer.numberOr("offsetx", 0) != 0 || layer.numberOr("offsety", 0) != 0)
        fail(file, fmt::format("layer '{}' is offset; blocks need it at 0, 0", name));
}

// Needs block.width and block.height already set and checked. Fills block.ground row by row from
// the top, so the cell at a column and row is at row * width + column.
void readGround(const std::string& file, const json& layerJson, BlockMap& block) {
    Fields layer(file, layerJson, "layer 'ground'");
    if (layer.integer("width") != block.width || layer.integer("height") != block.height)
        fail(file, "layer 'ground' is not the size of the map");
    checkNoOffset(file, layer, "ground");
    // A layer with no encoding member counts as CSV, which in the JSON format is a plain array of
    // numbers; base64 would be a single string.
    if (std::string encoding = layer.textOr("encoding", "csv"); encoding != "csv")
        fail(file, fmt::format("layer 'ground' is stored as {}; save it as CSV", encoding));
    if (!layer.textOr("compression", "").empty())
        fail(file, "layer 'ground' is compressed; save it as CSV");
    const json& data = layer.array("data");
    // Widened before multiplying, so the product is not worked out in int.
    std::size_t cells = static_cast<std::size_t>(block.width) * block.height;
    if (data.size() != cells)
        fail(file, fmt::format("layer 'ground' has {} tiles, expected {} ({}x{})", data.size(),
                               cells, block.width, block.height));
    block.ground.resize(cells);
    for (std::size_t i = 0; i < cells; ++i) {
        const json& v = data[i];
        // The parser stores non-negative whole numbers as unsigned, so this test refuses negatives
        // and fractions. The limit is the full 32 bits because the flip bits are still in place
        // here.
        if (!v.is_number_unsigned() || v.get<std::uint64_t>() > UINT32_MAX)
            fail(file, fmt::format("layer 'ground' cell {} is not a gid", i));
        // Flips are dropped, not refused: 0x80000002, tile 2 mirrored horizontally, is stored as a
        // plain 2.
        std::uint32_t gid = v.get<std::uint32_t>() & kGidMask;
        // Checked after masking, so a flipped tile is judged by its id alone. Column and row in
        // the message count from 0.
        if (gid > static_cast<std::uint32_t>(terrain::kTileCount))
            fail(file, fmt::format("ground tile at column {}, row {} is gid {}, outside the "
                                   "tileset (1-{})",
                                   i % block.width, i / block.width, gid, terrain::kTileCount));
        block.ground[i] = static_cast<int>(gid);
    }
}

// Joins equal neighbouring tiles of a row into one run; runs do not continue into the next row.
// The cells 2 2 2 0 1 give two runs: column 0, length 3, tile 2, and column 4, length 1, tile 1.
std::vector<GroundRun> mergeRuns(const BlockMap& block) {
    std::vector<GroundRun> runs;
    for (int row = 0; row < block.height; ++row) {
        const int* cells = &block.ground[static_cast<std::size_t>(row) * block.width];
        // The step is in the body: end is at least column + 1, so the loop moves forward even over
        // a single tile. Empty cells are grouped as well, but leave no run.
        for (int column = 0; column < block.width;) {
            int tile = cells[column];
            int end = column + 1;
            while (end < block.width && cells[end] == tile)
                ++end;
            if (tile != 0)
                runs.push_back({row, column, end - column, tile});
            column = end;
        }
    }
    return runs;
}

// The one table for both directions: readObject looks kinds up by name, and kindName searches it
// backwards for messages. A new kind needs its entry here and its case in readSettings.
const std::map<std::string, BlockObject::Kind>& kindsByName() {
    static const std::map<std::string, BlockObject::Kind> kinds = {
        {"obstacle", BlockObject::Kind::Obstacle}, {"lava", BlockObject::Kind::Lava},
        {"walker", BlockObject::Kind::Walker},     {"stuck", BlockObject::Kind::Stuck},
        {"portal", BlockObject::Kind::Portal},     {"quest", BlockObject::Kind::Quest}};
    return kinds;
}

// Returns references to strings that live as long as the program, so the result can be kept. A
// kind absent from the table gives "?".
const std::string& kindName(BlockObject::Kind kind) {
    for (const auto& [name, k] : kindsByName())
        if (k == kind)
            return name;
    static const std::string unknown = "?";
    return unknown;
}

// Relies on object.kind being set already, because the kind decides which properties are asked for
// and so which ones count as unknown at the end.
void readSettings(const std::string& file, Properties& props, BlockObject& object) {
    const std::string& where = props.where();
    switch (object.kind) {
        case BlockObject::Kind::Obstacle:
            object.look = props.choice("look", {"spikes", "crate", "cactus"});
            object.solid = props.flag("solid").value_or(false);
            break;
        case BlockObject::Kind::Walker:
            object.look = props.choice("look", {"creeper", "skeleton"});
            object.velocidad = props.number("velocidad").value_or(-3);
            // Without the property a walker has quest 0, which is accepted here along with 2 to 6;
            // 1 and negative numbers are refused.
            object.quest = props.integer("quest").value_or(0);
            if (object.quest != 0 && (object.quest < 2 || object.quest > 6))
                fail(file, fmt::format("{} property 'quest' is {}, expected 0 or 2-6", where,
                                       object.quest));
            break;
        case BlockObject::Kind::Portal:
            object.entrada = props.requiredFlag("entrada");
            break;
        case BlockObject::Kind::Quest:
            // Unlike a walker's quest, this one has no default and 0 is refused.
            object.quest = props.requiredInteger("tipoDeObstaculo");
            if (object.quest < 2 || object.quest > 6)
                fail(file, fmt::format("{} property 'tipoDeObstaculo' is {}, expected 2-6", where,
                                       object.quest));
            break;
        // These kinds read no properties, so a single one on them fails in rejectUnread.
        case BlockObject::Kind::Lava:
        case BlockObject::Kind::Stuck:
            break;
    }
    // Must come after the switch, once the kind's own getters have run. A property that belongs to
    // another kind, such as solid on a walker, is refused here as well.
    props.rejectUnread();
}

BlockObject readObject(const std::string& file, const json& objectJson, const BlockMap& block) {
    // This first reader has only a general label; it fetches the name and id from which the
    // precise label for the second reader is built.
    Fields raw(file, objectJson, "an object");
    BlockObject object{};
    object.name = raw.textOr("name", "");
    std::string where = fmt::format("object '{}' (id {})", object.name, raw.integer("id"));
    Fields fields(file, objectJson, where);

    // Tiled 1.9 wrote the object's type as "class"; older and newer versions write "type".
    std::string type = fields.textOr("type", "");
    std::string cls = fields.textOr("class", "");
    if (!type.empty() && !cls.empty() && type != cls)
        fail(file, fmt::format("{} has type '{}' but class '{}'", where, type, cls));
    // An empty string counts as not set, so type "" with class "lava" gives lava. When both are
    // filled they are known to be equal by now.
    std::string kindName = type.empty() ? cls : type;
    if (kindName.empty())
        fail(file, where + " has no kind; set its class");
    auto kind = kindsByName().find(kindName);
    if (kind == kindsByName().end())
        fail(file, fmt::format("{} has unknown kind '{}'", where, kindName));
    object.kind = kind->second;

    // These two are booleans, so an explicit false is accepted; the shapes in the next loop are
    // refused by the mere presence of their key.
    for (const char* shape : {"ellipse", "point"})
        if (fields.flagOr(shape, false))
            fail(file, fmt::format("{} is an {}; only rectangles are used", where, shape));
    for (const char* shape : {"polygon", "polyline", "text", "gid", "template"})
        if (fields.has(shape))
            fail(file, fmt::format("{} is a {} object; only rectangles are used", where, shape));
    // The area is kept as an upright rectangle with no angle, so a rotation would be lost.
    if (fields.numberOr("rotation", 0) != 0)
        fail(file, where + " is rotated");

    double x = fields.number("x"), y = fields.number("y");
    double w = fields.number("width"), h = fields.number("height");
    if (w <= 0 || h <= 0)
        fail(file, where + " has no area");
    double mapW = static_cast<double>(block.width) * kTilePixels;
    double mapH = static_cast<double>(block.height) * kTilePixels;
    // The slack lets an object that touches the map's edge pass when its position or size was
    // rounded by a tiny fraction of a pixel.
    if (x < -kPixelSlack || y < -kPixelSlack || x + w > mapW + kPixelSlack ||
        y + h > mapH + kPixelSlack)
        fail(file, fmt::format("{} ({}, {}, {}x{} px) lies outside the map ({}x{} px)", where, x, y,
                               w, h, mapW, mapH));
    double tile = kTilePixels;
    // Goes from pixels, measured down from the map's top left corner, to tile units with x centred
    // on the block and y pointing up, anchored at the rectangle's lower left corner. In a block 20
    // tiles wide, an object starting 5 tiles from the left gets x = 5 - 10 = -5; if its bottom
    // edge is 3 tiles below the top, y is kMapTop - 3.
    object.area = {static_cast<float>(x / tile - block.width / 2.0),
                   static_cast<float>(kMapTop - (y + h) / tile), static_cast<float>(w / tile),
                   static_cast<float>(h / tile)};

    Properties props(file, fields, where);
    readSettings(file, props, object);
    return object;
}

}  // namespace

// Returns the file's bytes unparsed. An empty file gives an empty string, which the JSON parser
// then rejects.
std::string readBlockFile(const std::string& path) {
    // Looked at before it is opened, so that a FIFO or a device is never opened at all; opened
    // without waiting, and looked at again, in case it was swapped in between.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            fail(path, "no such file");
        fail(path, fmt::format("cannot be opened ({})", std::strerror(errno)));
    }
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (!S_ISREG(before.st_mode))
        fail(path, "not a regular file");
    // Called only before the file is opened and after it is closed, so its exception leaves no
    // descriptor open.
    auto tooLarge = [&] {
        fail(path, fmt::format("is larger than {} bytes; a block map is far smaller",
                               kMaxBlockFileBytes));
    };
    if (static_cast<std::uintmax_t>(before.st_size) > kMaxBlockFileBytes)
        tooLarge();
    // O_NONBLOCK keeps the open from waiting on a FIFO, O_NOCTTY keeps a terminal from becoming
    // the controlling one, and O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        fail(path, fmt::format("cannot be opened ({})", std::strerror(errno)));
    struct stat opened {};
    // fstat looks at what was really opened, whatever the path points to by now. The descriptor is
    // a plain int, so it must be closed by hand before fail() throws.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        fail(path, "not a regular file");
    }
    // Read to a byte past the limit, so that a file still growing is caught too.
    std::string bytes(kMaxBlockFileBytes + 1, '\0');
    std::size_t done = 0;
    // read may return fewer bytes than asked, so the loop goes on from done until the end of the
    // file or a full buffer. A call interrupted by a signal is simply repeated.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved first, because close may overwrite errno before the message is made.
            const int error = errno;
            ::close(fd);
            fail(path, fmt::format("cannot be read ({})", std::strerror(error)));
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // A file of exactly kMaxBlockFileBytes passes; one more byte fills the spare place in the
    // buffer and is refused.
    if (done > kMaxBlockFileBytes)
        tooLarge();
    // Cuts off the unused zero bytes, which the parser would otherwise take for content after the
    // JSON.
    bytes.resize(done);
    return bytes;
}

// Any other number gives stone, 0 included, so empty cells must be left out beforehand, as
// mergeRuns does.
const char* terrain::picture(int tile) {
    switch (tile) {
        case kGrassTop:
            return "tile_grass";
        case kDirt:
            return "tile_dirt";
        case kNetherrackTop:
            return "tile_netherrack_top";
        case kNetherrack:
            return "tile_netherrack";
        default:
            return "tile_stone";
    }
}

// Moves each side inwards by kObstacleInset, so the size shrinks by two insets. With an inset of
// 0.1, a 1x1 obstacle at 0, 0 would give a 0.8x0.8 area at 0.1, 0.1.
engine::Rect obstacleDeadlyArea(const BlockObject& obstacle) {
    const engine::Rect& a = obstacle.area;
    return {a.x + kObstacleInset, a.y + kObstacleInset, a.w - 2 * kObstacleInset,
            a.h - 2 * kObstacleInset};
}

BlockMap loadBlockMap(const std::string& path, int expectedWidth, int expectedIndex) {
    json root = parseFile(path);
    // The order of the tests matters: contains comes before at, which throws on a missing key, and
    // this line is still outside the try block.
    if (!root.is_object() || !root.contains("type") || root.at("type") != "map")
        fail(path, "not a Tiled map");
    try {
        Fields map(path, root, "map");
        BlockMap block;
        block.file = path;
        if (std::string o = map.text("orientation"); o != "orthogonal")
            fail(path, fmt::format("is {}, blocks are orthogonal", o));
        // Tiled stores an infinite map's tiles in chunks instead of the single data array that
        // readGround expects.
        if (map.flagOr("infinite", false))
            fail(path, "is an infinite map; blocks are fixed-size");
        int tw = map.integer("tilewidth"), th = map.integer("tileheight");
        if (tw != kTilePixels || th != kTilePixels)
            fail(path, fmt::format("has {}x{} pixel tiles, blocks use {}x{}", tw, th, kTilePixels,
                                   kTilePixels));
        block.width = map.integer("width");
        block.height = map.integer("height");
        // With both dimensions pinned to expected values here, a file claiming an enormous size
        // never gets as far as the allocation in readGround.
        if (block.width != expectedWidth)
            fail(path, fmt::format("is {} tiles wide, blocks are {}", block.width, expectedWidth));
        if (block.height != kMapRows)
            fail(path, fmt::format("is {} tiles high, blocks are {}", block.height, kMapRows));

        Properties props(path, map, "map");
        block.index = props.requiredInteger("index");
        block.underworld = props.choice("world", {"surface", "underworld"}) == "underworld";
        props.rejectUnread();
        // loadAllBlocks takes the expected index from the file name, so a map copied to another
        // number without changing its property is caught.
        if (block.index != expectedIndex)
            fail(path, fmt::format("has index {}, expected {}", block.index, expectedIndex));

        checkTileset(path, map);

        // Both layers are found first and read afterwards, so their order in the file does not
        // matter. The pointers lead into root, which must stay alive and unchanged until the end
        // of the function.
        const json* ground = nullptr;
        const json* objects = nullptr;
        for (const json& layerJson : map.array("layers")) {
            Fields layer(path, layerJson, "a layer");
            std::string name = layer.text("name"), type = layer.text("type");
            // Fills the layer's slot after checking its type; a slot already filled means the name
            // came twice. layerJson refers to the element inside root, so its address is still
            // good after the loop step.
            auto expect = [&](const json*& slot, const char* wanted) {
                if (type != wanted)
                    fail(path,
                         fmt::format("layer '{}' is a {}, expected a {}", name, type, wanted));
                if (slot)
                    fail(path, fmt::format("has two layers named '{}'", name));
                slot = &layerJson;
            };
            if (name == "ground")
                expect(ground, "tilelayer");
            else if (name == "objects")
                expect(objects, "objectgroup");
            else
                fail(path, fmt::format("has unexpected layer '{}'; blocks have 'ground' and "
                                       "'objects'",
                                       name));
        }
        if (!ground)
            fail(path, "has no 'ground' layer");
        if (!objects)
            fail(path, "has no 'objects' layer");

        readGround(path, *ground, block);
        block.runs = mergeRuns(block);
        Fields group(path, *objects, "layer 'objects'");
        checkNoOffset(path, group, "objects");
        const json& placed = group.array("objects");
        // The total is checked before any object is read, so an overlong list is refused without
        // working through it.
        if (placed.size() > kMaxBlockObjects)
            fail(path, fmt::format("layer 'objects' has {} objects; a block holds at most {}",
                                   placed.size(), kMaxBlockObjects));
        // Counts start at 0 when a kind first appears. They are raised after readObject because
        // the kind is not known before, and exactly kMaxObjectsOfAKind of one kind is still
        // allowed.
        std::map<BlockObject::Kind, std::size_t> perKind;
        for (const json& o : placed) {
            block.objects.push_back(readObject(path, o, block));
            if (++perKind[block.objects.back().kind] > kMaxObjectsOfAKind)
                fail(path, fmt::format("layer 'objects' has more than {} '{}' objects; a block "
                                       "holds at most {} of a kind",
                                       kMaxObjectsOfAKind, kindName(block.objects.back().kind),
                                       kMaxObjectsOfAKind));
        }
        return block;
    } catch (const json::exception& e) {
        // Every member is type-checked above; this only guards against a case missed there.
        fail(path, e.what());
    }
}

// Gives 25 numbers in rising order: 1 to 28 without 16, 18 and 27.
std::vector<int> courseBlockIndices() {
    std::vector<int> indices;
    for (int i = 1; i <= 28; ++i)
        if (i != 16 && i != 18 && i != 27)
            indices.push_back(i);
    return indices;
}

// The number is padded to two digits, so index 3 reads block_03.json. A position in the result is
// not the block's index: after the gap at 16, blocks[15] holds index 17, so use the index field.
// The first block that fails ends the whole load with its exception, and no partial list is
// returned.
std::vector<BlockMap> loadAllBlocks(const std::string& dir, int expectedWidth) {
    std::vector<BlockMap> blocks;
    for (int index : courseBlockIndices())
        blocks.push_back(
            loadBlockMap(fmt::format("{}/block_{:02}.json", dir, index), expectedWidth, index));
    return blocks;
}

}  // namespace content
