// The picture catalogue: every picture by name, with how to make it and how it is placed (its
// pivot and pixels per metre), and the animation controllers that show them.
#include "content/Art.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/BlockMaps.h"
#include "content/Characters.h"
#include "content/Interface.h"
#include "content/Pixels.h"
#include "content/World.h"

namespace content::art {
namespace {

// A world picture 64 pixels tall therefore covers 2 m. Block maps count one tile as one metre, so
// a picture has to be 32 pixels wide to span exactly one tile.
constexpr float kWorldPpu = 32;
// About 21.3 pixels per metre, coarser than the world pictures' 32.
constexpr float kBackgroundPpu = 256.0f / 12.0f;  // 256 pixels cover the screen's 12 m
constexpr int kPortraitScale = 4;                 // menus show the runner big and crisp

// The point of a picture (0..1 from its bottom-left) put on its object's position, and how many
// of its pixels make a metre.
struct Placement {
    // These defaults make up kCentred, and placements that name only some fields inherit the rest,
    // so changing one moves or resizes many pictures.
    engine::Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = kWorldPpu;
    float frame = 0;  // texture pixels, as engine::Sprite::frame
};

// World pictures on their centre: tiles, lava, crates, webs, sparks.
constexpr Placement kCentred{};
// World pictures that stand on their bottom centre: characters, walkers, hazards, portals, dust.
constexpr Placement kStanding{.pivot = {0.5f, 0}};
// The scale here grows by the same factor as the bitmap: 32 * 4 = 128 pixels per metre. The
// portrait thus keeps the idle picture's size in metres and only gains pixels; changing one factor
// without the other would resize it.
constexpr Placement kPortrait{.pivot = {0.5f, 0}, .pixelsPerUnit = kWorldPpu * kPortraitScale};
constexpr Placement kBackground{.pixelsPerUnit = kBackgroundPpu};
// The canvas sizes its images itself; these keep the engine's default scale.
constexpr Placement kInterface{.pixelsPerUnit = 100};
// Panels and buttons: their outline and bevelled rim, three art pixels of four texture pixels each.
constexpr Placement kFramed{.pixelsPerUnit = 100, .frame = 12};

// ---------------------------------------------------------------------------------------------
// Every picture by name, with how to make it and how it is placed.

struct Entry {
    // The key that joins the texture in the store to its placement, so it has to be unique in the
    // catalogue.
    std::string name;
    // Kept as a function so that listing the catalogue draws nothing; placements() reads the names
    // and placements without making a single picture.
    std::function<Bitmap()> make;
    Placement place = kCentred;
};

// Skin 3 with "run_0" gives "runner_3_run_0". Both catalogue() and runnerController() build their
// names here, which keeps the pictures made and the pictures asked for in step.
std::string runnerName(int skin, const std::string& what) {
    return "runner_" + std::to_string(skin) + "_" + what;
}

std::vector<Entry> catalogue() {
    std::vector<Entry> e;
    for (int s = 1; s <= 6; ++s) {
        for (int k = 0; k < 6; ++k)
            e.push_back({runnerName(s, "run_" + std::to_string(k)),
                         [s, k] { return drawRunnerRun(s, k); }, kStanding});
        e.push_back({runnerName(s, "jump"), [s] { return drawRunnerJump(s); }, kStanding});
        e.push_back({runnerName(s, "fall"), [s] { return drawRunnerFall(s); }, kStanding});
        e.push_back({runnerName(s, "idle"), [s] { return drawRunnerIdle(s); }, kStanding});
        e.push_back({runnerName(s, "portrait"),
                     [s] { return scaled(drawRunnerIdle(s), kPortraitScale); }, kPortrait});
    }
    e.push_back({"tile_grass", tileGrass});
    e.push_back({"tile_dirt", tileDirt});
    e.push_back({"tile_netherrack_top", [] { return tileNetherrack(true); }});
    e.push_back({"tile_netherrack", [] { return tileNetherrack(false); }});
    e.push_back({"tile_stone", tileStone});
    for (int k = 0; k < 4; ++k) {
        e.push_back({"lava_" + std::to_string(k), [k] { return lavaFrame(k); }});
        e.push_back({"creeper_" + std::to_string(k), [k] { return drawCreeper(k); }, kStanding});
        e.push_back({"skeleton_" + std::to_string(k), [k] { return drawSkeleton(k); }, kStanding});
        e.push_back({"dust_" + std::to_string(k), [k] { return dust(k); }, kStanding});
    }
    e.push_back({"spikes", spikes, kStanding});
    e.push_back({"cactus", cactus, kStanding});
    e.push_back({"crate", crate});
    e.push_back({"cobweb", cobweb});
    e.push_back({"portal_in",
                 [] {
                     return portal({hex(0x3a0c78), hex(0x5a1aa8), hex(0x7f30d8), hex(0xa860f0),
                                    hex(0xd6a8ff)});
                 },
                 kStanding});
    e.push_back({"portal_out",
                 [] {
                     return portal({hex(0x0a4a5a), hex(0x0f7088), hex(0x1aa0b0), hex(0x4cd0d0),
                                    hex(0xb0fff0)});
                 },
                 kStanding});
    e.push_back({"spark", spark});
    // Its pivot is the foot of the pole, on the ground's line in the picture's middle.
    e.push_back({"best_marker", bestMarker, {.pivot = {5.5f / 44, 0.5f}}});
    e.push_back({"bg_sky", bgSky, kBackground});
    e.push_back({"bg_hills", bgHills, kBackground});
    e.push_back({"bg_nether_sky", bgNetherSky, kBackground});
    e.push_back({"bg_nether_rocks", bgNetherRocks, kBackground});
    for (IconDef& d : iconDefs())
        e.push_back({d.name, [g = d.glyph] { return icon(g); }, kInterface});
    e.push_back({"ui_ring", ring, kInterface});
    e.push_back({"ui_panel", panel, kFramed});
    e.push_back({"ui_button", button, kFramed});
    e.push_back({"logo", logo, kInterface});
    e.push_back({"ui_map", instructionsMap, kInterface});
    e.push_back({"ui_howto_stuck", howToStuck, kInterface});
    e.push_back({"ui_howto_portal", howToPortal, kInterface});
    e.push_back({"ui_howto_shield", howToShield, kInterface});
    return e;
}

// Every picture's placement by name, gathered once from the catalogue.
const std::unordered_map<std::string, Placement>& placements() {
    // A function-local static: the first call fills it and later calls only look up. If a name
    // occurred twice, emplace would keep the first entry, just as makeAll() keeps the first
    // picture of a name.
    static const std::unordered_map<std::string, Placement> kByName = [] {
        std::unordered_map<std::string, Placement> byName;
        for (const Entry& e : catalogue())
            byName.emplace(e.name, e.place);
        return byName;
    }();
    return kByName;
}

// Frames play in the order of the names. Each name is resolved to its texture here, so the
// pictures have to be in the store before any controller is built.
engine::AnimationClip clip(const engine::TextureStore& store, const std::vector<std::string>& names,
                           float fps, bool loop) {
    engine::AnimationClip c;
    for (const std::string& n : names)
        c.frames.push_back(sprite(store, n));
    c.fps = fps;
    c.loop = loop;
    return c;
}

}  // namespace

// Names already in the store are skipped, so a repeated call adds only what is lacking. It has to
// run before sprite(), terrainTileset() and the controllers, which look textures up by name.
void makeAll(engine::TextureStore& store) {
    for (Entry& e : catalogue())
        if (store.find(e.name) == 0)
            store.add(e.name, e.make);
}

// Joins two sources: the texture comes from the store, the placement from the catalogue. A picture
// that is in the store but not in the catalogue is placed centred at world scale.
engine::Sprite sprite(const engine::TextureStore& store, const std::string& name) {
    engine::Sprite s;
    s.texture = store.find(name);
    assert(s.texture != 0 && "no picture of that name: was makeAll called?");
    const auto found = placements().find(name);
    const Placement& place = found != placements().end() ? found->second : kCentred;
    s.pivot = place.pivot;
    s.pixelsPerUnit = place.pixelsPerUnit;
    s.frame = place.frame;
    return s;
}

// Lays the terrain pictures side by side in one row in tile id order, so that position matches id:
// with 32-pixel tiles, tile 3 starts at x = (3 - 1) * 32 = 64.
engine::Bitmap terrainTileset(const engine::TextureStore& store) {
    Bitmap sheet;
    for (int tile = 1; tile <= terrain::kTileCount; ++tile) {
        const Bitmap* b = store.get(store.find(terrain::picture(tile)));
        assert(b && "every terrain picture is made");
        // The first tile fixes the size of the sheet, so all terrain pictures need the same width
        // and height.
        if (tile == 1)
            sheet = Bitmap(b->width * terrain::kTileCount, b->height);
        for (int y = 0; y < b->height; ++y)
            for (int x = 0; x < b->width; ++x)
                sheet.set((tile - 1) * b->width + x, y, b->get(x, y));
    }
    return sheet;
}

// Crops the idle picture of skin 1 to its visible pixels, enlarges it by a whole factor and
// centres it on the square icon.
engine::Bitmap windowIcon() {
    const Bitmap runner = drawRunnerIdle(1);
    // The bounds start inside out, so the first visible pixel sets all four. If none were found,
    // right would stay at -1, which the assert below checks.
    int left = runner.width, top = runner.height, right = -1, bottom = -1;
    for (int y = 0; y < runner.height; ++y)
        for (int x = 0; x < runner.width; ++x)
            if (runner.get(x, y).a > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    assert(right >= 0 && "the runner has pixels");
    // Both bounds are inclusive, hence the + 1: columns 4 to 19 make a figure 16 wide.
    Bitmap figure(right - left + 1, bottom - top + 1);
    for (int y = 0; y < figure.height; ++y)
        for (int x = 0; x < figure.width; ++x)
            figure.set(x, y, runner.get(left + x, top + y));
    // Integer division picks the largest whole factor that fits the longer side: a 14x30 figure in
    // a 64-pixel icon would get 64 / 30 = 2. The lower limit of 1 keeps the factor from becoming
    // zero for a figure larger than the icon.
    const int k = std::max(1, kIconSize / std::max(figure.width, figure.height));
    const Bitmap big = scaled(figure, k);
    Bitmap icon(kIconSize, kIconSize);
    blit(icon, big, (kIconSize - big.width) / 2, (kIconSize - big.height) / 2);
    return icon;
}

// Builds the state machine for one skin; skins differ only in name and pictures. The game drives
// it through the parameters: "salto" starts a jump from any state, "cayendo" moves run or jump to
// fall and, once false, fall back to run, and "resetSalto" ends a jump that never turned into a
// fall.
engine::ControllerPtr runnerController(const engine::TextureStore& store, int skin) {
    // An unknown skin number falls back to skin 1, since the catalogue has no pictures for it.
    if (skin < 1 || skin > 6)
        skin = 1;
    using Kind = engine::AnimatorController::ParamKind;
    using Test = engine::AnimatorController::Test;
    auto c = std::make_shared<engine::AnimatorController>();
    c->name = skinName(skin);
    c->parameters = {{"runMultiplier", Kind::Float, 1}, {"quieto", Kind::Bool, 0},
                     {"salto", Kind::Trigger, 0},       {"cayendo", Kind::Bool, 0},
                     {"resetSalto", Kind::Trigger, 0},  {"isInmune", Kind::Bool, 0}};
    // Six frames at 12 a second make a stride of half a second while "runMultiplier" is at its
    // initial 1.
    std::vector<std::string> run;
    for (int k = 0; k < 6; ++k)
        run.push_back(runnerName(skin, "run_" + std::to_string(k)));
    // Transitions refer to states by index, so these names have to stay in the order of the list
    // below.
    enum { Run, Jump, Fall, Idle };
    c->states = {
        {"run", clip(store, run, 12, true), "runMultiplier", {}},
        {"jump", clip(store, {runnerName(skin, "jump")}, 1, false), "", {}},
        {"fall", clip(store, {runnerName(skin, "fall")}, 1, false), "", {}},
        {"idle", clip(store, {runnerName(skin, "idle")}, 1, false), "", {}},
    };
    // The order of the transitions matters: the two from any state (-1) come first, so a jump wins
    // over "quieto", and both win over falling or landing when several hold at once.
    c->defaultState = Run;
    // The first transition that holds is taken.
    c->transitions = {
        {-1, Jump, {{"salto", Test::Trigger, 0}}, -1},
        {-1, Idle, {{"quieto", Test::IfTrue, 0}}, -1},
        {Idle, Run, {{"quieto", Test::IfFalse, 0}}, -1},
        {Run, Fall, {{"cayendo", Test::IfTrue, 0}}, -1},
        {Jump, Fall, {{"cayendo", Test::IfTrue, 0}}, -1},
        {Jump, Run, {{"resetSalto", Test::Trigger, 0}}, -1},
        {Fall, Run, {{"cayendo", Test::IfFalse, 0}}, -1},
        // A landing after walking off an edge sets "resetSalto" while running; using it up here
        // keeps it from cutting the next jump short.
        {Run, Run, {{"resetSalto", Test::Trigger, 0}}, -1},
    };
    return c;
}

engine::ControllerPtr loopController(const engine::TextureStore& store, const std::string& what) {
    // Only these three have a looping controller; "dust" also has four frames in the catalogue but
    // is not accepted here.
    assert((what == "creeper" || what == "skeleton" || what == "lava") && "no such loop");
    std::vector<std::string> names;
    for (int k = 0; k < 4; ++k)
        names.push_back(what + "_" + std::to_string(k));
    auto c = std::make_shared<engine::AnimatorController>();
    c->name = what;
    // A single state with no transitions, so it simply repeats: four frames last 0.8 s for lava at
    // 5 a second and 0.5 s for the walkers at 8.
    c->states = {{"loop", clip(store, names, what == "lava" ? 5.0f : 8.0f, true), "", {}}};
    return c;
}

}  // namespace content::art
