/*
 * Lays out one tall sheet for looking over the game's art: two mock scenes side by side at the
 * top, then each named picture enlarged with its name below. It only records draw commands and
 * rectangles; nothing is rendered here. Commands are added back to front, so their order decides
 * what covers what. The store must already hold the pictures, because sizes are read from their
 * bitmaps during the layout.
 */
#include "dev/ContactSheet.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "content/Art.h"

namespace dev {
namespace {

const engine::Bitmap& picture(const engine::TextureStore& store, const std::string& name) {
    const engine::Bitmap* b = store.get(store.find(name));
    assert(b && "no picture of that name: was makeAll called?");
    return *b;
}

}  // namespace

// The order here is the order on the sheet. Six skins with six run frames and four poses each give
// the first 60 names, and the four animated things with four frames each add 16.
std::vector<std::string> pictureNames() {
    std::vector<std::string> names;
    for (int skin = 1; skin <= 6; ++skin) {
        const std::string runner = "runner_" + std::to_string(skin) + "_";
        for (int k = 0; k < 6; ++k)
            names.push_back(runner + "run_" + std::to_string(k));
        for (const char* pose : {"jump", "fall", "idle", "portrait"})
            names.push_back(runner + pose);
    }
    for (const char* what : {"lava", "creeper", "skeleton", "dust"})
        for (int k = 0; k < 4; ++k)
            names.push_back(std::string(what) + "_" + std::to_string(k));
    for (const char* n : {"tile_grass",      "tile_dirt",       "tile_netherrack_top",
                          "tile_netherrack", "tile_stone",      "spikes",
                          "cactus",          "crate",           "cobweb",
                          "portal_in",       "portal_out",      "spark",
                          "ui_panel",        "ui_button",       "logo",
                          "ui_map",          "ui_pause",        "ui_play",
                          "ui_info",         "ui_home",         "ui_restart",
                          "ui_video",        "ui_close",        "ui_check",
                          "ui_sound_on",     "ui_sound_off",    "ui_music_on",
                          "ui_music_off",    "ui_skins",        "ui_quests",
                          "ui_arrow_left",   "ui_arrow_right",  "ui_lock",
                          "ui_ring",         "bg_sky",          "bg_hills",
                          "bg_nether_sky",   "bg_nether_rocks", "best_marker",
                          "ui_calm_off",     "ui_calm_on",      "ui_stats",
                          "ui_howto_stuck",  "ui_howto_portal", "ui_howto_shield"})
        names.push_back(n);
    return names;
}

ContactSheet contactSheet(const engine::TextureStore& store) {
    ContactSheet sheet;
    engine::DrawList& list = sheet.list;
    const int width = 2560;
    list.width = width;
    list.clear = {52, 50, 60, 255};
    auto draw = [&](const std::string& name, engine::Rect dst, bool flip = false) {
        engine::DrawCommand c;
        c.kind = engine::DrawCommand::Kind::Texture;
        c.texture = store.find(name);
        c.dst = dst;
        c.flipX = flip;
        list.commands.push_back(c);
    };
    // Game-scale scenes: world metres to pixels, ground at y = 0, 2.5 m above the bottom.
    const float ppm = 1280.0f / 21.33f;
    // A scene is 1280 px for 21.33 m, so a metre is about 60 px and the ground line lies near 720
    // - 150 = 570 px. World y grows upwards and pixel y downwards, hence the subtraction. The
    // pivot is a fraction counted from the sprite's bottom: with pivot.y at 0 the top edge lands
    // at 570 - h and the feet stand on the ground.
    auto world = [&](float ox, const std::string& name, float x, float y, bool flip = false) {
        engine::Sprite s = content::art::sprite(store, name);
        const engine::Bitmap& b = picture(store, name);
        float w = float(b.width) / s.pixelsPerUnit * ppm,
              h = float(b.height) / s.pixelsPerUnit * ppm;
        float px = ox + x * ppm - s.pivot.x * w,
              py = 720 - 2.5f * ppm - y * ppm - (1 - s.pivot.y) * h;
        // Position and size are rounded to whole pixels, so sprite edges do not fall between two
        // of them.
        draw(name, {std::round(px), std::round(py), std::round(w), std::round(h)}, flip);
    };
    struct Scene {
        const char *sky, *far, *top, *fill, *walker;
        float ox;
    };
    const Scene scenesToShow[] = {{"bg_sky", "bg_hills", "tile_grass", "tile_dirt", "creeper_1", 0},
                                  {"bg_nether_sky", "bg_nether_rocks", "tile_netherrack_top",
                                   "tile_netherrack", "skeleton_1", 1280}};
    for (const Scene& sc : scenesToShow) {
        // The backdrop is 1440 px wide in a 1280 px scene. What the first scene spills to the
        // right is covered by the second scene's sky, so the scenes have to be drawn from left to
        // right.
        draw(sc.sky, {sc.ox, 0, 1440, 720});
        draw(sc.far, {sc.ox, 0, 1440, 720});
        for (int i = 0; i < 22; ++i) {
            bool pit = i == 14 || i == 15;
            world(sc.ox, pit ? "lava_1" : sc.top, float(i) + 0.5f, -0.5f);
            // The sixth letter of the top tile's name tells the scenes apart: g in tile_grass, n
            // in tile_netherrack_top. Under the lava the grass scene shows stone, while the other
            // keeps its usual fill.
            for (int d = 1; d <= 2; ++d)
                world(sc.ox, pit && sc.top[5] == 'g' ? "tile_stone" : sc.fill, float(i) + 0.5f,
                      -0.5f - float(d));
        }
        world(sc.ox, "runner_1_run_1", 3.5f, 0);
        world(sc.ox, "runner_2_jump", 5.5f, 1.5f);
        world(sc.ox, "runner_4_run_4", 7.2f, 0);
        world(sc.ox, "dust_1", 7.2f, 0);
        world(sc.ox, "spikes", 9.5f, 0);
        world(sc.ox, sc.walker, 12, 0);
        world(sc.ox, "crate", 17.5f, 0.5f);
        world(sc.ox, "cobweb", 17.5f, 1.5f);
        world(sc.ox, sc.top[5] == 'g' ? "portal_in" : "portal_out", 19.5f, 0);
        world(sc.ox, "spark", 3.2f, 1.4f);
    }
    // Then every picture, enlarged by whole numbers so its pixels stay square.
    float x = 8, y = 736, rowH = 0;
    for (auto& n : pictureNames()) {
        const engine::Bitmap& b = picture(store, n);
        // Widths up to 40 px are drawn four times as large, up to 64 px twice, and wider ones as
        // they are: 16 becomes 64 and 48 becomes 96.
        int k = b.width <= 40 ? 4 : b.width <= 64 ? 2 : 1;
        float w = float(b.width * k), h = float(b.height * k);
        // Starts a new row when the picture would cross the 8 px right margin. The step down is
        // the tallest picture of the row plus 24, enough for the label's 2 px gap and 18 px
        // height.
        if (x + w > width - 8) {
            x = 8;
            y += rowH + 24;
            rowH = 0;
        }
        sheet.placed.push_back({n, {x, y, w, h}});
        // A plain rectangle goes in before the picture, so see-through parts show an even grey and
        // the picture's full extent is visible.
        engine::DrawCommand back;
        back.dst = {x, y, w, h};
        back.color = {90, 88, 100, 255};
        list.commands.push_back(back);
        draw(n, {x, y, w, h});
        engine::DrawCommand label;
        label.kind = engine::DrawCommand::Kind::Text;
        label.text = n;
        label.fontSize = 13;
        label.dst = {x, y + h + 2, std::max(w, 80.0f), 18};
        label.alignX = -1;
        list.commands.push_back(label);
        // Labels are at least 80 px wide, so narrow pictures advance by at least 90 + 12: after a
        // 64 px picture the next starts 102 px on, clear of the label.
        x += std::max(w, 90.0f) + 12;
        rowH = std::max(rowH, h);
    }
    // The height is known only after the last row; the 30 px leave room for that row's labels.
    list.height = int(y + rowH + 30);
    return sheet;
}

}  // namespace dev
