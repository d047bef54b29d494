// Rows the window's painter leaves as they are, since they paint as they did in the frame before:
// every frame must be, bit for bit, what painting all of it again gives.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "layered_surface.h"

namespace engine {
namespace {

using Kind = DrawCommand::Kind;
using namespace painting;

constexpr int kWidth = 640, kHeight = 360;

struct Pictures {
    TextureId sky, hills, checker;
};

DrawCommand fill(Rect dst, Color color) {
    DrawCommand c;
    c.kind = Kind::FillRect;
    c.dst = dst;
    c.color = color;
    return c;
}

// Frame i of a run: a sky that moves a pixel only every few frames (scaled, and at its own
// size), hills and ground that move every frame, a runner that jumps, a score that changes every
// fourth frame and a best that changes every third, and now and then a veil, an opaque fill, a
// turned picture and a circle, which SDL draws. From frame 36 on nothing moves.
DrawList runFrame(int i, const Pictures& p) {
    const int t = std::min(i, 36);
    DrawList list;
    list.width = kWidth;
    list.height = kHeight;
    list.clear = i == 20 ? Color{60, 30, 30, 255} : Color{30, 30, 30, 255};
    DrawCommand sky = picture(p.sky, {-200, 0, 960, 200});
    sky.uvScale = {3, 1};
    // From frame 18 to 23 the skies also rise by under a pixel a frame.
    const float rise = i >= 18 && i < 24 ? float(i - 18) : 0;
    sky.uvOffset = {0.37f + float(t) * 0.0013f, rise * 0.004f};
    DrawCommand ownSize = picture(p.sky, {-7, 200, 480, 90});
    ownSize.uvScale = {3, 1};
    ownSize.uvOffset = {0.21f + float(t) * 0.0017f, rise * 0.007f};
    DrawCommand hills = picture(p.hills, {-40, 120, 720, 150});
    hills.uvScale = {4, 1};
    hills.uvOffset = {float(t) * 0.011f, 0};
    list.commands = {sky, ownSize, hills};
    for (int k = 0; k < 19; ++k)
        list.commands.push_back(
            picture(p.checker, {float(k) * 37.3f - float(t) * 1.7f, 290, 37.3f, 37.3f}));
    const float jump = i >= 10 && i < 17 ? float((i - 10) * (16 - i)) * 4 : 0;
    list.commands.push_back(picture(p.hills, {300, 250 - jump, 40, 30}));
    const DrawCommand score =
        outlinedText("00" + std::to_string(10 + t / 4) + " m", {10, 10, 300, 60}, 36);
    list.commands.push_back(score);
    DrawCommand best = score;
    best.dst = {10, 70, 300, 30};
    best.fontSize = 20;
    best.outline = 0;
    best.text = "BEST " + std::to_string(100 + t / 3);
    list.commands.push_back(best);
    if (i >= 25 && i < 31)
        list.commands.push_back(fill({0, 150, 640, 50}, {10, 20, 200, uint8_t(40 + i * 3)}));
    if (i >= 5 && i < 9)
        list.commands.push_back(fill({100.5f, 50, 50, 20.5f}, {250, 200, 10, 255}));
    if (i >= 12 && i < 15) {
        DrawCommand turned = picture(p.checker, {400, 60, 60, 60});
        turned.rotation = float(i) * 10;
        list.commands.push_back(turned);
    }
    if (i == 33) {
        DrawCommand circle = fill({500, 100, 40, 40}, {255, 255, 255, 200});
        circle.kind = Kind::FillCircle;
        list.commands.push_back(circle);
    }
    return list;
}

::testing::AssertionResult samePixels(const Bitmap& got, const Bitmap& want) {
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            if (got.get(x, y) != want.get(x, y))
                return ::testing::AssertionFailure()
                       << "first different pixel at (" << x << ", " << y << ")";
    return ::testing::AssertionSuccess();
}

TEST(KeptRows, EveryFrameIsWhatPaintingItAllAgainGives) {
    TextureStore store;
    Pictures p{store.add("sky", sky()), store.add("hills", hills()),
               store.add("checker", checker())};
    LayeredSurface kept(kWidth, kHeight), full(kWidth, kHeight);
    for (int i = 0; i < 42; ++i) {
        if (i == 34) {
            // The sky drawn again: its rows are painted from its new pixels.
            Bitmap other = sky();
            for (auto& px : other.pixels)
                px ^= 0x40404000u;
            store.add("sky", other);
        }
        const DrawList list = runFrame(i, p);
        const Bitmap got = kept.paint(list, store);
        full.painter().forgetShown();
        const Bitmap want = full.paint(list, store);
        EXPECT_EQ(full.painter().rowsKept(), 0);
        EXPECT_TRUE(samePixels(got, want)) << "frame " << i;
        // What stands still is not painted again, once its layers and the score's outline are
        // made.
        if (i >= 39) {
            EXPECT_EQ(kept.painter().rowsKept(), kHeight) << "frame " << i;
        }
    }
}

// Rows kept are what the output holds, whoever wrote it; after forgetShown every row is painted.
TEST(KeptRows, AfterForgetShownEveryRowIsPaintedAgain) {
    TextureStore store;
    Pictures p{store.add("sky", sky()), store.add("hills", hills()),
               store.add("checker", checker())};
    LayeredSurface window(kWidth, kHeight);
    const DrawList list = runFrame(40, p);
    // The first frame asks for layers, the second makes them and the third paints from them.
    Bitmap shown;
    for (int i = 0; i < 4; ++i)
        shown = window.paint(list, store);
    auto scribble = [&] {
        SDL_Surface* s = window.surface();
        std::memset(static_cast<uint8_t*>(s->pixels) + 100 * s->pitch, 0x7f, size_t(s->pitch));
    };
    scribble();
    EXPECT_FALSE(samePixels(window.paint(list, store), shown)) << "row 100 was kept";
    EXPECT_EQ(window.painter().rowsKept(), kHeight);
    scribble();
    window.painter().forgetShown();
    EXPECT_TRUE(samePixels(window.paint(list, store), shown));
    EXPECT_EQ(window.painter().rowsKept(), 0);
}

// The texts of one frame are kept together however large the window makes them (at 3840x2160
// the intro's lines and outlines pass the cache's bound): none is dropped for another and made
// again the next frame, so once nothing moves every row is kept, the outlines written from
// their masks.
TEST(KeptRows, TextsOfAFramePastTheCachesBoundAreAllKept) {
    TextureStore store;
    Bitmap ground(kWidth, kHeight, Color{40, 90, 60, 255});
    const TextureId back = store.add("ground", ground);
    DrawList list;
    list.width = kWidth;
    list.height = kHeight;
    list.commands = {picture(back, {0, 0, float(kWidth), float(kHeight)}),
                     outlinedText("0042 m", {10, 100, 300, 60}, 36)};
    // Above the output, some 5 MB each with their outlines.
    for (const char* line : {"GET READY", "READY GET"}) {
        DrawCommand big = outlinedText(line, {0, -1000, 3000, 600}, 300);
        big.outline = 14;
        list.commands.push_back(big);
    }
    LayeredSurface kept(kWidth, kHeight), full(kWidth, kHeight);
    Bitmap got;
    for (int i = 0; i < 3; ++i)
        got = kept.paint(list, store);
    EXPECT_EQ(kept.painter().rowsKept(), kHeight);
    EXPECT_TRUE(samePixels(got, full.paint(list, store)));
}

// SDL leaves the last clip it drew with on the surface; the clear of the next frame must still
// reach every row that shows it.
TEST(KeptRows, TheClearReachesRowsOutsideTheLastClip) {
    TextureStore store;
    DrawCommand clipped = fill({0, 0, float(kWidth), float(kHeight)}, {250, 200, 10, 255});
    clipped.clip = {100, 100, 50, 50};
    DrawList first;
    first.width = kWidth;
    first.height = kHeight;
    first.clear = {30, 30, 30, 255};
    first.commands = {fill({0, 0, float(kWidth), float(kHeight)}, {200, 10, 10, 255}), clipped};
    DrawList second = first;
    second.commands.clear();
    LayeredSurface kept(kWidth, kHeight), full(kWidth, kHeight);
    kept.paint(first, store);
    const Bitmap got = kept.paint(second, store);
    full.paint(first, store);
    full.painter().forgetShown();
    EXPECT_TRUE(samePixels(got, full.paint(second, store)));
    EXPECT_EQ(got.get(0, 0), (Color{30, 30, 30, 255}));
}

}  // namespace
}  // namespace engine
