// The window's scaled layers against the canvas's exact scaling: the same pictures, up to where
// nearest sampling falls (a pixel either way), for every kind of copy the painter makes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/paint/canvas.h"
#include "engine/paint/painter.h"

namespace engine {
namespace {

using Kind = DrawCommand::Kind;

// A painter with scaled layers on a surface of its own, as the window has one.
class LayeredSurface {
public:
    LayeredSurface(int w, int h) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        painter_ = std::make_unique<Painter>(renderer_, true);
    }
    ~LayeredSurface() {
        painter_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    Painter& painter() { return *painter_; }
    Bitmap paint(const DrawList& list, const TextureStore& textures) {
        painter_->paint(list, textures);
        SDL_RenderFlush(renderer_);
        Bitmap out(surface_->w, surface_->h);
        for (int y = 0; y < surface_->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch);
            for (int x = 0; x < surface_->w; ++x)
                out.pixels[size_t(y) * size_t(out.width) + size_t(x)] =
                    (row[x] << 8) | (row[x] >> 24);
        }
        return out;
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Painter> painter_;
};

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

// Sky over the top third (clear), a silhouette of steps with soft edges (mixed rows), solid
// ground below (opaque rows): the three kinds of row a layer keeps.
Bitmap hills() {
    Bitmap b(40, 30);
    for (int x = 0; x < 40; ++x) {
        int top = 10 + (x / 5) % 4 * 3;
        for (int y = top; y < 30; ++y) {
            uint8_t a = y == top ? 128 : 255;
            b.set(x, y, {uint8_t(60 + x * 4), uint8_t(200 - y * 4), uint8_t(x * 6), a});
        }
    }
    return b;
}

Bitmap checker() {
    Bitmap b(12, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            b.set(x, y, (x / 3 + y / 3) % 2 ? Color{250, 40, 30, 255} : Color{20, 60, 240, 255});
    return b;
}

// Fine enough that half a texel, which the canvas may round a cut copy by, is under two pixels
// at the sizes it is drawn here, as at the game's.
Bitmap fineChecker() {
    Bitmap b(160, 90);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x)
            b.set(x, y, (x / 8 + y / 8) % 2 ? Color{250, 40, 30, 255} : Color{20, 60, 240, 255});
    return b;
}

DrawCommand picture(TextureId id, Rect dst) {
    DrawCommand c;
    c.kind = Kind::Texture;
    c.texture = id;
    c.dst = dst;
    return c;
}

struct Case {
    std::string name;
    std::vector<DrawCommand> (*commands)(TextureId hills, TextureId checker, TextureId fine);
};

const Case kCases[] = {
    {"OpaqueStretchedOverTheOutput",
     [](TextureId, TextureId c, TextureId) {
         return std::vector{picture(c, {0, 0, 320, 180})};
     }},
    {"MixedRowsAtAnOddScale",
     [](TextureId h, TextureId, TextureId) {
         return std::vector{picture(h, {13.4f, 7.6f, 171.3f, 119.2f})};
     }},
    {"WrappingAndScrolled",
     [](TextureId h, TextureId, TextureId) {
         DrawCommand c = picture(h, {-40, 20, 400, 150});
         c.uvScale = {2.5f, 1};
         c.uvOffset = {0.37f, 0};
         return std::vector{c};
     }},
    {"FlippedAndWrapped",
     [](TextureId h, TextureId, TextureId) {
         DrawCommand c = picture(h, {-12.5f, 30, 350, 120});
         c.uvScale = {2, 1};
         c.uvOffset = {0.61f, 0};
         c.flipX = true;
         return std::vector{c};
     }},
    {"TintedWithAlphaOverAnother",
     [](TextureId h, TextureId c, TextureId) {
         DrawCommand over = picture(h, {20, 10, 240, 160});
         over.color = {255, 200, 120, 140};
         return std::vector{picture(c, {0, 0, 320, 180}), over};
     }},
    {"ReachingPastEveryEdge",
     [](TextureId h, TextureId, TextureId f) {
         return std::vector{picture(f, {-150, -90, 620, 360}), picture(h, {-60, 40, 480, 300})};
     }},
    {"TilesInARow",
     [](TextureId, TextureId c, TextureId) {
         std::vector<DrawCommand> tiles;
         for (int i = 0; i < 9; ++i)
             tiles.push_back(picture(c, {float(i) * 37.3f - 5, 120, 37.3f, 37.3f}));
         return tiles;
     }},
    {"OutlinedText",
     [](TextureId, TextureId c, TextureId) {
         DrawCommand t;
         t.kind = Kind::Text;
         t.dst = {10, 40, 300, 100};
         t.text = "0042 m";
         t.fontSize = 48;
         t.bold = true;
         t.outline = 3;
         t.outlineColor = {10, 12, 24, 255};
         return std::vector{picture(c, {0, 0, 320, 180}), t};
     }},
};

class ScaledLayers : public ::testing::TestWithParam<Case> {};

TEST_P(ScaledLayers, LookAsTheCanvasPaintsThem) {
    TextureStore store;
    TextureId h = store.add("hills", hills());
    TextureId c = store.add("checker", checker());
    TextureId f = store.add("fine", fineChecker());
    DrawList list;
    list.width = 320;
    list.height = 180;
    list.clear = {30, 30, 30, 255};
    list.commands = GetParam().commands(h, c, f);
    Bitmap exact;
    ASSERT_TRUE(paintToBitmap(list, store, exact));
    LayeredSurface window(320, 180);
    window.paint(list, store);  // asks for each layer; the next frame makes and uses them
    Bitmap layered = window.paint(list, store);
    EXPECT_TRUE(sameUpToAPixel(layered, exact, 6));
    EXPECT_TRUE(sameUpToAPixel(exact, layered, 6));
}

INSTANTIATE_TEST_SUITE_P(Painter, ScaledLayers, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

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
