// The window's scaled layers against the canvas's exact scaling: the same pictures, up to where
// nearest sampling falls (a pixel either way), for every kind of copy the painter makes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/paint/canvas.h"
#include "layered_surface.h"

namespace engine {
namespace {

using Kind = DrawCommand::Kind;
using namespace painting;

bool close(Color a, Color b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Every pixel of `got` is within `tolerance` of a pixel of `want` at most two pixels away: each
// way of painting may put an edge a pixel off (the canvas rounds each run of rows on its own).
::testing::AssertionResult sameUpToAPixel(const Bitmap& got, const Bitmap& want, int tolerance) {
    int bad = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < got.height; ++y) {
        for (int x = 0; x < got.width; ++x) {
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx) {
                    int wx = x + dx, wy = y + dy;
                    found = wx >= 0 && wy >= 0 && wx < want.width && wy < want.height &&
                            close(got.get(x, y), want.get(wx, wy), tolerance);
                }
            if (!found && bad++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    if (bad == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bad << " pixels with no match nearby, the first at ("
                                         << firstX << ", " << firstY << ")";
}

struct Case {
    std::string name;
    std::vector<DrawCommand> (*commands)(TextureId hills, TextureId checker, TextureId fine,
                                         TextureId sky);
};

const Case kCases[] = {
    {"OpaqueStretchedOverTheOutput",
     [](TextureId, TextureId c, TextureId, TextureId) {
         return std::vector{picture(c, {0, 0, 320, 180})};
     }},
    {"MixedRowsAtAnOddScale",
     [](TextureId h, TextureId, TextureId, TextureId) {
         return std::vector{picture(h, {13.4f, 7.6f, 171.3f, 119.2f})};
     }},
    {"WrappingAndScrolled",
     [](TextureId h, TextureId, TextureId, TextureId) {
         DrawCommand c = picture(h, {-40, 20, 400, 150});
         c.uvScale = {2.5f, 1};
         c.uvOffset = {0.37f, 0};
         return std::vector{c};
     }},
    {"FlippedAndWrapped",
     [](TextureId h, TextureId, TextureId, TextureId) {
         DrawCommand c = picture(h, {-12.5f, 30, 350, 120});
         c.uvScale = {2, 1};
         c.uvOffset = {0.61f, 0};
         c.flipX = true;
         return std::vector{c};
     }},
    {"TintedWithAlphaOverAnother",
     [](TextureId h, TextureId c, TextureId, TextureId) {
         DrawCommand over = picture(h, {20, 10, 240, 160});
         over.color = {255, 200, 120, 140};
         return std::vector{picture(c, {0, 0, 320, 180}), over};
     }},
    {"ReachingPastEveryEdge",
     [](TextureId h, TextureId, TextureId f, TextureId) {
         return std::vector{picture(f, {-150, -90, 620, 360}), picture(h, {-60, 40, 480, 300})};
     }},
    {"TilesInARow",
     [](TextureId, TextureId c, TextureId, TextureId) {
         std::vector<DrawCommand> tiles;
         for (int i = 0; i < 9; ++i)
             tiles.push_back(picture(c, {float(i) * 37.3f - 5, 120, 37.3f, 37.3f}));
         return tiles;
     }},
    {"FadedOverAnother",
     [](TextureId h, TextureId c, TextureId, TextureId) {
         DrawCommand over = picture(h, {-30, 10, 300, 200});
         over.color = {255, 255, 255, 150};
         return std::vector{picture(c, {0, 0, 320, 180}), over};
     }},
    {"TranslucentFillOverEverything",
     [](TextureId h, TextureId c, TextureId, TextureId) {
         DrawCommand veil;
         veil.kind = Kind::FillRect;
         veil.dst = {0, 0, 320, 180};
         veil.color = {10, 20, 200, 90};
         return std::vector{picture(c, {0, 0, 320, 180}), picture(h, {13.4f, 7.6f, 171.3f, 119.2f}),
                            veil};
     }},
    {"ClippedFillAndPicture",
     [](TextureId h, TextureId c, TextureId f, TextureId) {
         DrawCommand veil;
         veil.kind = Kind::FillRect;
         veil.dst = {0, 0, 320, 180};
         veil.color = {250, 250, 250, 120};
         veil.clip = {40, 30, 200, 100};
         DrawCommand fine = picture(f, {10, 5, 300, 170});
         fine.clip = {100, 20, 150, 140};
         return std::vector{picture(c, {0, 0, 320, 180}), fine,
                            picture(h, {13.4f, 7.6f, 171.3f, 119.2f}), veil};
     }},
    {"SkyAtItsOwnSizeScrolled",
     [](TextureId, TextureId, TextureId, TextureId k) {
         DrawCommand c = picture(k, {-7, 10, 480, 90});
         c.uvScale = {3, 1};
         c.uvOffset = {0.37f, 0};
         return std::vector{c};
     }},
    {"SkyDoubledAndScrolled",
     [](TextureId, TextureId, TextureId, TextureId k) {
         DrawCommand c = picture(k, {0, 0, 640, 180});
         c.uvScale = {2, 1};
         c.uvOffset = {0.213f, 0};
         return std::vector{c};
     }},
    {"OutlinedText",
     [](TextureId, TextureId c, TextureId, TextureId) {
         return std::vector{picture(c, {0, 0, 320, 180}),
                            outlinedText("0042 m", {10, 40, 300, 100}, 48)};
     }},
};

class ScaledLayers : public ::testing::TestWithParam<std::tuple<Case, bool>> {};

// The first frame draws each picture without a layer (it asks for one), the second from the
// layers; both must look as the canvas paints the list.
TEST_P(ScaledLayers, LookAsTheCanvasPaintsThem) {
    const auto& [which, direct] = GetParam();
    TextureStore store;
    TextureId h = store.add("hills", hills());
    TextureId c = store.add("checker", checker());
    TextureId f = store.add("fine", fineChecker());
    DrawList list;
    list.width = 320;
    list.height = 180;
    list.clear = {30, 30, 30, 255};
    list.commands = which.commands(h, c, f, store.add("sky", sky()));
    Bitmap exact;
    ASSERT_TRUE(paintToBitmap(list, store, exact));
    LayeredSurface window(320, 180, direct);
    Bitmap first = window.paint(list, store);
    EXPECT_TRUE(sameUpToAPixel(first, exact, 6)) << "without layers";
    EXPECT_TRUE(sameUpToAPixel(exact, first, 6)) << "without layers";
    Bitmap layered = window.paint(list, store);
    EXPECT_TRUE(sameUpToAPixel(layered, exact, 6)) << "from layers";
    EXPECT_TRUE(sameUpToAPixel(exact, layered, 6)) << "from layers";
}

INSTANTIATE_TEST_SUITE_P(Painter, ScaledLayers,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::get<0>(info.param).name +
                                    (std::get<1>(info.param) ? "Direct" : "ThroughSdl");
                         });

// A zoom: a picture drawn at a new size every frame, each frame as the canvas paints it.
TEST(ScaledLayers, AZoomLooksAsTheCanvasPaintsItEveryFrame) {
    TextureStore store;
    TextureId h = store.add("hills", hills());
    TextureId f = store.add("fine", fineChecker());
    LayeredSurface window(320, 180);
    for (int i = 0; i < 6; ++i) {
        // Zoomed in little enough that half a texel, which the canvas may round a cut copy
        // by, stays under two pixels, and cut on one side only; the hills stay inside the
        // output, where the canvas cuts nothing, and over the plain clear, where a pixel's
        // shift does not change their edge's colour.
        const float grow = 1 + float(i) * 0.05f;
        DrawList list;
        list.width = 320;
        list.height = 180;
        list.clear = {30, 30, 30, 255};
        list.commands = {picture(f, {-10 * grow, 0, 160 * grow, 180}),
                         picture(h, {170, 15, 130 + 4 * float(i), 100 + 10 * float(i)})};
        Bitmap exact;
        ASSERT_TRUE(paintToBitmap(list, store, exact));
        Bitmap got = window.paint(list, store);
        EXPECT_TRUE(sameUpToAPixel(got, exact, 6)) << "frame " << i;
        EXPECT_TRUE(sameUpToAPixel(exact, got, 6)) << "frame " << i;
    }
    EXPECT_EQ(window.painter().layersHeld(), 0u);
}

TEST(ScaledLayers, AreMadeOnTheSecondFrameAndDroppedWhenNoLongerDrawn) {
    TextureStore store;
    TextureId h = store.add("hills", hills());
    DrawList shown;
    shown.width = 320;
    shown.height = 180;
    shown.commands = {picture(h, {0, 0, 320, 180})};
    DrawList empty = shown;
    empty.commands.clear();
    LayeredSurface window(320, 180);
    window.paint(shown, store);
    EXPECT_EQ(window.painter().layersHeld(), 0u);
    window.paint(shown, store);
    EXPECT_EQ(window.painter().layersHeld(), 1u);
    for (int i = 0; i < 300; ++i)
        window.paint(empty, store);
    EXPECT_EQ(window.painter().layersHeld(), 0u);
}

// Two layers larger than a frame may make (an opaque picture and one with clear parts) are made
// over several frames; each of them looks as the canvas paints it, and so does every frame after.
TEST(ScaledLayers, ALargeLayerIsMadeOverFramesAndEachFrameLooksRight) {
    TextureStore store;
    TextureId h = store.add("hills", hills());
    TextureId f = store.add("fine", fineChecker());
    DrawList list;
    list.width = 1280;
    list.height = 720;
    list.clear = {30, 30, 30, 255};
    DrawCommand wide = picture(h, {0, 0, 1280, 720});
    wide.uvScale = {2, 1};
    wide.uvOffset = {0.25f, 0};
    list.commands = {picture(f, {0, 0, 1280, 720}), wide};
    Bitmap exact;
    ASSERT_TRUE(paintToBitmap(list, store, exact));
    LayeredSurface window(1280, 720);
    for (int i = 0; i < 5; ++i) {
        Bitmap got = window.paint(list, store);
        EXPECT_TRUE(sameUpToAPixel(got, exact, 6)) << "frame " << i;
    }
    EXPECT_EQ(window.painter().layersHeld(), 2u);
}

// A picture drawn again under the same name shows as it is now, not as its old layer was.
TEST(ScaledLayers, APictureDrawnAgainShowsItsNewPixels) {
    TextureStore store;
    TextureId h = store.add("hills", hills());
    DrawList list;
    list.width = 320;
    list.height = 180;
    list.clear = {30, 30, 30, 255};
    list.commands = {picture(h, {13.4f, 7.6f, 171.3f, 119.2f})};
    LayeredSurface window(320, 180);
    window.paint(list, store);
    window.paint(list, store);
    ASSERT_EQ(window.painter().layersHeld(), 1u);
    Bitmap other = hills();
    for (auto& p : other.pixels)
        p = (p & 0xff) ? 0x20e040ffu : 0;
    store.add("hills", other);
    Bitmap exact;
    ASSERT_TRUE(paintToBitmap(list, store, exact));
    Bitmap got = window.paint(list, store);
    EXPECT_TRUE(sameUpToAPixel(got, exact, 6));
    EXPECT_TRUE(sameUpToAPixel(exact, got, 6));
}

TEST(ScaledLayers, APictureWhoseSizeChangesEveryFrameGetsNone) {
    TextureStore store;
    TextureId h = store.add("hills", hills());
    LayeredSurface window(320, 180);
    for (int i = 0; i < 30; ++i) {
        DrawList list;
        list.width = 320;
        list.height = 180;
        list.commands = {picture(h, {10, 10, 100.0f + float(i) * 3, 80})};
        window.paint(list, store);
    }
    EXPECT_EQ(window.painter().layersHeld(), 0u);
}

}  // namespace
}  // namespace engine
