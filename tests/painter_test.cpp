// The painter, checked on the pixels of SDL's software renderer, and the headless screenshot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/paint/canvas.h"
#include "engine/platform.h"

namespace engine {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Color's own namespace
// and outside the unnamed one. The casts matter: a uint8_t would be streamed as a character, not a
// number.
void PrintTo(const Color& c, std::ostream* os) {
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

namespace {

using Kind = DrawCommand::Kind;

// Channels are all full or empty, so a half blend of two of these lands near 127 or 128, and a
// wrong colour misses by far more than near() allows.
constexpr Color kBlack{0, 0, 0, 255};
constexpr Color kGreen{0, 255, 0, 255};
constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kYellow{255, 255, 0, 255};
constexpr Color kWhite{255, 255, 255, 255};

// Rounding in the blenders differs by a unit or two between renderers.
::testing::AssertionResult near(Color got, Color want, int tolerance = 3) {
    auto off = [&](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) > tolerance; };
    // Alpha is left out of the comparison; only the visible channels count.
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b)) {
        return ::testing::AssertionFailure() << "got " << ::testing::PrintToString(got) << ", want "
                                             << ::testing::PrintToString(want);
    }
    return ::testing::AssertionSuccess();
}

DrawList listOf(int w, int h, Color clear, std::vector<DrawCommand> commands) {
    DrawList list;
    list.width = w;
    list.height = h;
    list.clear = clear;
    list.commands = std::move(commands);
    return list;
}

// White is the neutral colour: a texture drawn with it keeps its own colours.
DrawCommand command(Kind kind, Rect dst, Color color = kWhite) {
    DrawCommand c;
    c.kind = kind;
    c.dst = dst;
    c.color = color;
    return c;
}

// Paints at the list's own size, one list unit to a pixel. Tests that need another output size, or
// a canvas that lives through several paints, use SoftwareCanvas directly. The empty default store
// suits lists without textures.
Bitmap paint(const DrawList& list, const TextureStore& textures = {}) {
    Bitmap out;
    EXPECT_TRUE(paintToBitmap(list, textures, out));
    return out;
}

// Quadrants: red top-left, blue top-right, yellow bottom-left, white bottom-right. Big enough
// that the software renderer's rounding of wrapped pieces to whole texels stays off the samples.
TextureId addQuadrants(TextureStore& store) {
    Bitmap b(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            b.set(x, y, y < 8 ? (x < 8 ? kRed : kBlue) : (x < 8 ? kYellow : kWhite));
        }
    }
    return store.add("quadrants", b);
}

// The picture is 3 wide, so pixel (2, 1) is index 1 * 3 + 2 = 5. Without a bounds check (3, 0)
// would land on index 3, which is really (0, 1), and (0, 2) on index 6, past the end; the loop
// over the first five pixels shows that nothing leaked in.
TEST(Bitmap, KeepsColoursAndDropsPixelsOffThePicture) {
    Bitmap b(3, 2, kBlue);
    b.set(2, 1, Color{1, 2, 3, 4});
    b.set(-1, 0, kRed);
    b.set(3, 0, kRed);
    b.set(0, 2, kRed);
    EXPECT_EQ(b.get(2, 1), (Color{1, 2, 3, 4}));
    // Pixels are packed with red in the highest byte and alpha in the lowest.
    EXPECT_EQ(b.pixels[5], 0x01020304u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(b.pixels[i], 0x0000FFFFu);
}

// A texture's name is its identity: adding under a known name swaps the picture but keeps the id,
// so draw commands holding that id stay valid. Id 0 means no texture, which is also what find()
// answers for an unknown name.
TEST(TextureStore, ReplacingAPictureKeepsItsIdAndBumpsItsVersion) {
    TextureStore store;
    TextureId a = store.add("a", Bitmap(1, 1, kRed));
    TextureId b = store.add("b", Bitmap(2, 2, kBlue));
    EXPECT_NE(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(store.find("b"), b);
    EXPECT_EQ(store.find("missing"), 0);
    EXPECT_EQ(store.get(0), nullptr);
    // b is the last id given out, so the one after it belongs to no picture.
    EXPECT_EQ(store.get(b + 1), nullptr);
    int before = store.version(a);
    EXPECT_EQ(store.add("a", Bitmap(3, 1, kGreen)), a);
    // The version is how a replaced picture can be told from the one before, since its id is the
    // same.
    EXPECT_NE(store.version(a), before);
    EXPECT_EQ(store.get(a)->width, 3);
    EXPECT_EQ(store.size(), 2u);
}

TEST(Painter, FillRectCoversItsPixelsAndBlendsByAlpha) {
    struct Case {
        const char* name;
        Color fill;
        Color inside;
    };
    // Half red over blue: red 255 * 128 / 255 = 128, and blue keeps the other 127 parts.
    const Case cases[] = {
        {"opaque", kRed, kRed},
        {"half", Color{255, 0, 0, 128}, Color{128, 0, 127, 255}},
        {"invisible", Color{255, 0, 0, 0}, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap out =
            paint(listOf(20, 20, kBlue, {command(Kind::FillRect, {5, 5, 10, 10}, c.fill)}));
        // A rect at 5 with size 10 covers pixels 5 to 14. The samples are its first and last
        // pixel, then the neighbours just outside at 4 and 15, so an error of one pixel shows.
        EXPECT_TRUE(near(out.get(5, 5), c.inside));
        EXPECT_TRUE(near(out.get(14, 14), c.inside));
        EXPECT_TRUE(near(out.get(4, 10), kBlue));
        EXPECT_TRUE(near(out.get(15, 10), kBlue));
        EXPECT_TRUE(near(out.get(10, 15), kBlue));
    }
}

// The clip is given in list units and has to stretch with the list: 10 to 30 becomes 20 to 60 on
// the doubled canvas, where the samples fall at x 10, 30 and 70.
TEST(Painter, ClipKeepsACommandInsideItsRect) {
    for (bool scaled : {false, true}) {
        SCOPED_TRACE(scaled ? "list stretched twice" : "list at output size");
        // The fill covers the whole list, so black at a sample can only come from the clip.
        DrawCommand fill = command(Kind::FillRect, {0, 0, 40, 20}, kRed);
        fill.clip = {10, 0, 20, 20};
        DrawList list = listOf(40, 20, kBlack, {fill});
        Bitmap out;
        if (scaled) {
            SoftwareCanvas canvas(80, 40);
            canvas.paint(list, {});
            canvas.read(out);
        } else {
            out = paint(list);
        }
        int k = scaled ? 2 : 1;
        EXPECT_TRUE(near(out.get(5 * k, 10 * k), kBlack));
        EXPECT_TRUE(near(out.get(15 * k, 10 * k), kRed));
        EXPECT_TRUE(near(out.get(35 * k, 10 * k), kBlack));
    }
}

TEST(Painter, ListOfAnotherSizeIsStretchedToTheOutput) {
    // The canvas is twice the list's size, so the 10 by 10 square becomes 20 by 20: pixel 19 is
    // inside it and 21 is outside.
    SoftwareCanvas canvas(40, 40);
    canvas.paint(listOf(20, 20, kBlack, {command(Kind::FillRect, {0, 0, 10, 10}, kRed)}), {});
    Bitmap out;
    canvas.read(out);
    EXPECT_TRUE(near(out.get(19, 19), kRed));
    EXPECT_TRUE(near(out.get(21, 21), kBlack));
}

TEST(Painter, FillCircleFillsTheCentreButNotTheCorners) {
    // The circle has radius 20 in a 40 by 40 box. A point like (20, 2) is about 17.5 from the
    // centre and is covered; a corner point like (2, 2) is about 24.7 away and is not.
    Bitmap out = paint(listOf(40, 40, kBlack, {command(Kind::FillCircle, {0, 0, 40, 40})}));
    for (auto [x, y] : {std::pair{20, 20}, {20, 2}, {2, 20}, {37, 20}, {20, 37}}) {
        EXPECT_TRUE(near(out.get(x, y), kWhite)) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{2, 2}, {37, 2}, {2, 37}, {37, 37}}) {
        EXPECT_TRUE(near(out.get(x, y), kBlack)) << x << "," << y;
    }
}

// Each case changes one plain draw of the quadrants through its setup function and lists the
// colours expected at shares of dst. The samples sit well inside a colour's area, away from the
// edges where filtering or rounding would mix neighbours.
TEST(Painter, TextureDrawsTintedFlippedTurnedAndWrapped) {
    struct Sample {
        float fx, fy;  // share of dst
        Color want;
    };
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table must not capture anything. Each
        // gets its own copy of the command and hands back the changed one.
        DrawCommand (*setup)(DrawCommand);
        std::vector<Sample> samples;
    };
    const Color halfWhite{128, 255, 128, 255};  // white at half alpha over green
    const Case cases[] = {
        {"as is",
         [](DrawCommand c) { return c; },
         {{.25f, .25f, kRed}, {.75f, .25f, kBlue}, {.25f, .75f, kYellow}, {.75f, .75f, kWhite}}},
        {"tint",
         [](DrawCommand c) {
             // The tint multiplies channel by channel: blue has no red and turns black, while
             // yellow and white keep only their red.
             c.color = {255, 0, 0, 255};
             return c;
         },
         {{.25f, .25f, kRed}, {.75f, .25f, kBlack}, {.25f, .75f, kRed}}},
        {"tint alpha",
         [](DrawCommand c) {
             c.color = {255, 255, 255, 128};
             return c;
         },
         {{.75f, .75f, halfWhite}, {.75f, .25f, Color{0, 128, 127, 255}}}},
        {"flipX",
         [](DrawCommand c) {
             c.flipX = true;
             return c;
         },
         {{.25f, .25f, kBlue}, {.75f, .25f, kRed}, {.25f, .75f, kWhite}}},
        {"turned a quarter counter-clockwise",
         [](DrawCommand c) {
             // Positive angles turn counter-clockwise: the blue top-right quadrant ends up
             // top-left. dst is square, so the turned picture still fills it.
             c.rotation = 90;
             return c;
         },
         {{.25f, .25f, kBlue}, {.75f, .25f, kWhite}, {.25f, .75f, kRed}, {.75f, .75f, kYellow}}},
        {"source rect",
         [](DrawCommand c) {
             // The source is in texels: columns 8 to 15, the right half, are spread over all of
             // dst, so blue fills the top on both sides.
             c.source = {8, 0, 8, 16};
             return c;
         },
         {{.25f, .25f, kBlue}, {.75f, .25f, kBlue}, {.25f, .75f, kWhite}}},
        {"offset half a turn in x",
         [](DrawCommand c) {
             // The offset is a share of the picture added to where it is read: at 0.25 it reads
             // 0.75, blue, and at 0.75 it reads 1.25, which wraps to 0.25, red.
             c.uvOffset = {0.5f, 0};
             return c;
         },
         {{.25f, .25f, kBlue}, {.75f, .25f, kRed}}},
        {"offset backwards wraps the same way",
         [](DrawCommand c) {
             // 0.25 - 0.5 = -0.25 has to wrap up to 0.75; a remainder that stayed negative would
             // miss the picture.
             c.uvOffset = {-0.5f, 0};
             return c;
         },
         {{.25f, .25f, kBlue}, {.75f, .25f, kRed}}},
        {"offset a quarter in x",
         [](DrawCommand c) {
             // The wrap falls inside dst: 0.125 reads 0.375, 0.5 reads 0.75, and 0.875 reads
             // 1.125, which is 0.125 of the next copy.
             c.uvOffset = {0.25f, 0};
             return c;
         },
         {{.125f, .25f, kRed}, {.5f, .25f, kBlue}, {.875f, .25f, kRed}}},
        {"offset an eighth, flipped as a whole",
         [](DrawCommand c) {
             // The shifted picture is mirrored after wrapping. At 0.05 the mirrored place is 0.95,
             // plus 0.125 gives 1.075, so 0.075, red. Mirroring each wrapped piece in place, or
             // shifting the other way, would put blue there.
             c.uvOffset = {0.125f, 0};
             c.flipX = true;
             return c;
         },
         {{.05f, .25f, kRed}, {.25f, .25f, kBlue}, {.75f, .25f, kRed}, {.95f, .25f, kRed}}},
        {"offset up a quarter moves the picture down",
         [](DrawCommand c) {
             // Vertical offsets count upwards while pixel rows count down. At 0.125 from the top
             // the read is 0.125 - 0.25 = -0.125, wrapped to 0.875, the yellow lower half.
             c.uvOffset = {0, 0.25f};
             return c;
         },
         {{.25f, .125f, kYellow}, {.25f, .5f, kRed}, {.25f, .875f, kYellow}}},
        {"repeated twice",
         [](DrawCommand c) {
             // Two copies side by side: 0.375 reads 0.75, blue, and 0.625 reads 1.25, the red of
             // the second copy.
             c.uvScale = {2, 1};
             return c;
         },
         {{.125f, .25f, kRed}, {.375f, .25f, kBlue}, {.625f, .25f, kRed}, {.875f, .25f, kBlue}}},
    };
    TextureStore store;
    TextureId quadrants = addQuadrants(store);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawCommand draw = command(Kind::Texture, {8, 8, 64, 64});
        draw.texture = quadrants;
        Bitmap out = paint(listOf(80, 80, kGreen, {c.setup(draw)}), store);
        for (const Sample& s : c.samples) {
            int x = 8 + int(s.fx * 64), y = 8 + int(s.fy * 64);
            EXPECT_TRUE(near(out.get(x, y), s.want)) << "at " << s.fx << "," << s.fy;
        }
        // dst covers 8 to 71 of 80, so both margins must stay green: a wrapped, flipped or turned
        // piece may not spill out.
        EXPECT_TRUE(near(out.get(4, 40), kGreen));
        EXPECT_TRUE(near(out.get(75, 40), kGreen));
    }
}

// Rows 0-3 clear, rows 4-7 half-transparent red on the left and clear on the right, rows 8-15
// opaque blue: a background layer's make-up (sky left clear, a ragged skyline, solid ground).
TextureId addLayer(TextureStore& store) {
    Bitmap b(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Clear texels are black with zero alpha, so a copy made without blending shows as
            // black where the background should be.
            Color c{0, 0, 0, 0};
            if (y >= 8)
                c = kBlue;
            else if (y >= 4 && x < 8)
                c = Color{255, 0, 0, 128};
            b.set(x, y, c);
        }
    }
    return store.add("layer", b);
}

TEST(Painter, ScaledLayerWithClearMixedAndOpaqueRowsAnywhereOnTheOutput) {
    // The layer is drawn four times its size, repeated twice across dst, wherever dst sits:
    // inside the output, or reaching past its edges (which the software renderer handles apart).
    const Color halfRed{128, 127, 0, 255};  // red at half alpha over green
    struct Case {
        const char* name;
        float x, y;
        uint8_t alpha;
    };
    const Case cases[] = {
        {"inside", 0, 0, 255},
        {"past the left edge", -40, 0, 255},
        {"past the right and bottom edges", 40, 24, 255},
        {"tinted half transparent", 0, 0, 128},
    };
    TextureStore store;
    TextureId layer = addLayer(store);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two repeats over 128 by 64 make each one 64 by 64, so one texel covers 4 by 4 pixels.
        DrawCommand draw = command(Kind::Texture, {c.x, c.y, 128, 64}, {255, 255, 255, c.alpha});
        draw.texture = layer;
        draw.uvScale = {2, 1};
        Bitmap out = paint(listOf(128, 80, kGreen, {draw}), store);
        // Each repeat is 64 wide; texel rows are 4 pixels tall.
        for (int px = 0; px < 128; px += 5) {
            // Position within dst. With dst at -40, pixel 0 is already 40 in, and pixels from 88
            // on lie beyond its right edge and are skipped.
            float fx = px - c.x;
            if (fx < 0 || fx >= 128)
                continue;
            // Which texel column the pixel shows, the same in both repeats: 85 % 64 = 21, and 21 /
            // 4 = 5.
            int texelX = int(fx) % 64 / 4;
            // One row of each kind: clear, half-transparent and opaque.
            for (int texelY : {1, 5, 12}) {
                // The middle of the texel row, away from its blended edges: row 5 gives 5 * 4 + 2
                // = 22 below the top of dst.
                int py = int(c.y) + texelY * 4 + 2;
                if (py >= 80)
                    continue;
                // Expected colour with a full tint; the two checks after it replace it where the
                // half-transparent tint changes the result. Clear texels stay green under either
                // tint.
                Color want = texelY < 4   ? kGreen
                             : texelY < 8 ? (texelX < 8 ? halfRed : kGreen)
                                          : kBlue;
                if (c.alpha != 255 && texelY >= 8)
                    want = Color{0, 128, 127, 255};  // blue at half alpha over green
                // The texel's half alpha times the tint's half leaves a quarter: 64 of red, and
                // 191 of the green below.
                if (c.alpha != 255 && texelY >= 4 && texelY < 8 && texelX < 8)
                    want = Color{64, 191, 0, 255};  // a quarter red
                EXPECT_TRUE(near(out.get(px, py), want, 4)) << "at " << px << "," << py;
            }
        }
        // True only for the case whose dst starts at y 24, the one that leaves rows above it to
        // look at.
        if (c.y > 0) {
            EXPECT_TRUE(near(out.get(64, int(c.y) - 2), kGreen)) << "nothing above dst";
        }
    }
}

TEST(Painter, ScaledLayerLeavesNoSeamAtAnOddScale) {
    // 16 texels onto 61 pixels each way: where the blended rows meet the opaque ones, and where
    // one repeat meets the next, every pixel of the opaque rows is still covered.
    TextureStore store;
    TextureId layer = addLayer(store);
    // 122 wide for two repeats is 61 pixels each, so 16 texels get 3.8125 pixels apiece and no
    // texel edge but the outer ones falls on a whole pixel in both copies' rounding. dst spans x
    // -7 to 115 and y 3 to 64.
    DrawCommand draw = command(Kind::Texture, {-7, 3, 122, 61});
    draw.texture = layer;
    draw.uvScale = {2, 1};
    Bitmap out = paint(listOf(120, 70, kGreen, {draw}), store);
    const float perPixel = 16.0f / 61;
    int uncovered = 0;
    for (int y = 3; y < 64; ++y) {
        // Tests the texel row under the pixel's middle. Row 33 gives 30.5 * 16 / 61 = 8.0, right
        // on the seam, and is left out; row 34, at about 8.26, is the first one counted.
        if ((y - 3 + 0.5f) * perPixel < 8.1f)
            continue;  // not an opaque row
        // Stops at 115, where dst ends; the pixels beyond are background by right. Counting them
        // up gives one failure with a total instead of one for each pixel.
        for (int x = 0; x < 115; ++x)
            uncovered += near(out.get(x, y), kGreen) ? 1 : 0;
    }
    EXPECT_EQ(uncovered, 0);
}

// The canvas and the list stay the same across the change, so the second paint meets an id it has
// already drawn. Only noticing the new picture in the store turns the output blue.
TEST(Painter, ChangedPictureIsUploadedAgain) {
    for (int size : {2, 3}) {  // same size updates in place, another size is a new texture
        SCOPED_TRACE(size);
        TextureStore store;
        TextureId id = store.add("pic", Bitmap(2, 2, kRed));
        DrawCommand draw = command(Kind::Texture, {0, 0, 10, 10});
        draw.texture = id;
        DrawList list = listOf(10, 10, kBlack, {draw});
        SoftwareCanvas canvas(10, 10);
        Bitmap out;
        canvas.paint(list, store);
        canvas.read(out);
        EXPECT_TRUE(near(out.get(5, 5), kRed));
        store.add("pic", Bitmap(size, size, kBlue));
        canvas.paint(list, store);
        canvas.read(out);
        EXPECT_TRUE(near(out.get(5, 5), kBlue));
    }
}

TEST(Painter, RadialFillShowsClockwiseFromTheTop) {
    struct Case {
        float fill;
        bool textured;
        // Covered quadrants: top-left, top-right, bottom-left, bottom-right.
        bool tl, tr, bl, br;
    };
    // The quarters fill in the order top-right, bottom-right, bottom-left, top-left, while the
    // columns are listed row by row; at 0.5, for example, tr and br are set. Zero must draw
    // nothing and one must leave no gap.
    const Case cases[] = {
        {0, false, false, false, false, false},  {0.25f, false, false, true, false, false},
        {0.5f, false, false, true, false, true}, {0.75f, false, false, true, true, true},
        {1, false, true, true, true, true},      {0.25f, true, false, true, false, false},
        {1, true, true, true, true, true},
    };
    TextureStore store;
    TextureId quadrants = addQuadrants(store);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "fill " << c.fill << (c.textured ? " textured" : ""));
        DrawCommand draw = command(Kind::RadialFill, {0, 0, 40, 40}, kWhite);
        draw.fill = c.fill;
        // Texture 0 asks for the fill in plain colour, so the covered quadrants come out white.
        draw.texture = c.textured ? quadrants : 0;
        Bitmap out = paint(listOf(40, 40, kGreen, {draw}), store);
        struct Quadrant {
            int x, y;
            bool covered;
            Color picture;
        };
        // The samples are the quadrants' middles, on the diagonals, far from the straight edges
        // where these fills start and stop.
        for (const Quadrant& q :
             {Quadrant{10, 10, c.tl, kRed}, Quadrant{30, 10, c.tr, kBlue},
              Quadrant{10, 30, c.bl, kYellow}, Quadrant{30, 30, c.br, kWhite}}) {
            Color want = !q.covered ? kGreen : c.textured ? q.picture : kWhite;
            EXPECT_TRUE(near(out.get(q.x, q.y), want)) << "at " << q.x << "," << q.y;
        }
    }
}

// A refused fill draws nothing, so the sample would still show the green background.
TEST(Painter, TexturedRadialFillDrawsAtEveryWindowHeight) {
    // The offer's ring (300 units of a 1080-high reference) at the window shapes players use:
    // where the ray to a corner leaves dst, rounding must not put the texture coordinate past
    // the picture's edge, or the renderer refuses the whole fill.
    struct Shape {
        int w, h;
    };
    TextureStore store;
    TextureId quadrants = addQuadrants(store);
    for (const Shape& shape :
         {Shape{1366, 768}, Shape{1024, 768}, Shape{1365, 768}, Shape{1138, 640}, Shape{1280, 720},
          Shape{1024, 600}, Shape{1920, 1080}, Shape{2560, 1440}}) {
        // Most of these heights give fractional rects: 768 makes the scale 0.711 and the side
        // 213.33. That is what brings the rounding into play.
        const float scale = float(shape.h) / 1080;
        const float side = 300 * scale;
        const Rect dst{(float(shape.w) - side) / 2, 170 * scale + 60 * scale, side, side};
        // Neither share ends on a quarter: 0.3 is 108 degrees, just past the right-hand middle,
        // and 0.99 stops a little short of the top, so the last ray meets the outline at an uneven
        // spot.
        for (float fill : {0.3f, 0.99f}) {
            SCOPED_TRACE(::testing::Message() << shape.w << "x" << shape.h << " fill " << fill);
            DrawCommand draw = command(Kind::RadialFill, dst, kWhite);
            draw.fill = fill;
            draw.texture = quadrants;
            Bitmap out = paint(listOf(shape.w, shape.h, kGreen, {draw}), store);
            // The top-right quadrant, which every fill here covers.
            const int x = int(dst.x + dst.w * 0.75f), y = int(dst.y + dst.h * 0.25f);
            EXPECT_TRUE(near(out.get(x, y), kBlue)) << "at " << x << "," << y;
        }
    }
}

TEST(Painter, RadialFillBlendsAfterACopyOfItsPictureThatDidNot) {
    // A scaled copy of a layer with clear and half-clear rows goes through an unblended upload
    // of its band; the fill of the same picture drawn next must still let the clear rows through.
    TextureStore store;
    TextureId layer = addLayer(store);
    // The copy has to come before the ring in the list, because the test is about what the first
    // draw leaves behind for the second. They sit side by side, so neither covers the other.
    DrawCommand copy = command(Kind::Texture, {0, 0, 64, 64});
    copy.texture = layer;
    DrawCommand ring = command(Kind::RadialFill, {64, 0, 64, 64});
    ring.texture = layer;
    // A complete ring shows the whole picture, so each kind of row can be sampled in it.
    ring.fill = 1;
    Bitmap out = paint(listOf(128, 64, kGreen, {copy, ring}), store);
    // The same spot in both halves, 64 apart. With 4 pixels to a texel, y 6 is in row 1, clear; y
    // 22 below is in row 5, half red, and y 50 in row 12, opaque.
    for (int x : {6, 70})
        EXPECT_TRUE(near(out.get(x, 6), kGreen)) << "clear row at " << x;
    EXPECT_TRUE(near(out.get(70, 22), Color{128, 127, 0, 255})) << "half-clear row of the fill";
    EXPECT_TRUE(near(out.get(70, 50), kBlue)) << "opaque row of the fill";
}

// The box around the inked pixels, both ends included. It starts inside out, with a huge minimum
// and a maximum of -1, so the first pixel sets all four sides. With a count of 0 the sides mean
// nothing, which is why the tests check the count first.
struct Ink {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1, count = 0;
};

// Pixels that are not the black background.
Ink inkOf(const Bitmap& b) {
    Ink ink;
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            Color c = b.get(x, y);
            if (c.r + c.g + c.b == 0)
                continue;
            // The new value is built in full from the old one before it is assigned, so no field
            // is read after being changed.
            ink = {std::min(ink.minX, x), std::min(ink.minY, y), std::max(ink.maxX, x),
                   std::max(ink.maxY, y), ink.count + 1};
        }
    }
    return ink;
}

// The rect leaves a margin of 40 at the sides and 20 above and below on a 240 by 120 picture, so
// ink that strays out of it is still caught. For the alignments -1 is left or top, 0 the middle
// and 1 right or bottom.
Ink paintText(const std::string& text, int alignX, int alignY, bool bold = false) {
    DrawCommand draw = command(Kind::Text, {40, 20, 160, 80}, kWhite);
    draw.text = text;
    draw.fontSize = 20;
    draw.alignX = alignX;
    draw.alignY = alignY;
    draw.bold = bold;
    return inkOf(paint(listOf(240, 120, kBlack, {draw})));
}

TEST(Painter, TextInksInsideItsRectWhereItIsAligned) {
    // Has to match the rect in paintText(), as all the gaps are measured from it.
    const Rect dst{40, 20, 160, 80};
    for (int alignX : {-1, 0, 1}) {
        for (int alignY : {-1, 0, 1}) {
            SCOPED_TRACE(::testing::Message() << "align " << alignX << "," << alignY);
            Ink ink = paintText("Hi there", alignX, alignY);
            ASSERT_GT(ink.count, 0);
            EXPECT_GE(ink.minX, dst.x);
            EXPECT_GE(ink.minY, dst.y);
            EXPECT_LT(ink.maxX, dst.x + dst.w);
            EXPECT_LT(ink.maxY, dst.y + dst.h);
            // Empty pixels on either side of the ink. The last column inside is 40 + 160 - 1 =
            // 199, so ink that ends there leaves a gap of 0.
            float left = ink.minX - dst.x, right = dst.x + dst.w - 1 - ink.maxX;
            float top = ink.minY - dst.y, bottom = dst.y + dst.h - 1 - ink.maxY;
            if (alignX == 0) {
                EXPECT_NEAR(left, right, 3);
            } else {
                // Only the side the text is aligned to must be close; the few pixels allowed are
                // the blank space glyphs carry around them.
                EXPECT_LT(alignX < 0 ? left : right, 4);
            }
            // Glyphs leave room above for accents and below for descenders.
            if (alignY == 0) {
                EXPECT_NEAR(top, bottom, 6);
            } else {
                EXPECT_LT(alignY < 0 ? top : bottom, 8);
            }
        }
    }
}

TEST(Painter, TextBreaksLinesAndHasABoldFace) {
    Ink one = paintText("Hi", 0, 0);
    Ink two = paintText("Hi\nHi", 0, 0);
    Ink bold = paintText("Hi", 0, 0, true);
    ASSERT_GT(one.count, 0);
    // Two lines of ink measure one line step plus one glyph height, so more than twice the height
    // means the step is larger than the glyphs and the lines don't touch.
    EXPECT_GT(two.maxY - two.minY, 2 * (one.maxY - one.minY));
    EXPECT_EQ(two.maxX - two.minX, one.maxX - one.minX);
    // The two lines together sit in the middle of the rect (20..99).
    EXPECT_NEAR(two.minY - 20, 99 - two.maxY, 6);
    EXPECT_GT(bold.count, one.count);
}

TEST(Painter, WrappedTextBreaksBetweenWordsToFitItsWidth) {
    const Rect dst{40, 10, 100, 100};
    auto paintWords = [&](bool wrap) {
        DrawCommand draw = command(Kind::Text, dst, kWhite);
        draw.text = "Hi there you";
        draw.fontSize = 20;
        draw.wrap = wrap;
        return inkOf(paint(listOf(240, 120, kBlack, {draw})));
    };
    Ink flat = paintWords(false), wrapped = paintWords(true);
    ASSERT_GT(flat.count, 0);
    // Shows that the text really is wider than 100 on one line; otherwise the wrapped case would
    // pass without breaking anything. It also shows that unwrapped text isn't cut off at its rect.
    EXPECT_GT(flat.maxX - flat.minX, dst.w);
    EXPECT_GE(wrapped.minX, dst.x);
    EXPECT_LT(wrapped.maxX, dst.x + dst.w);
    EXPECT_GT(wrapped.maxY - wrapped.minY, 2 * (flat.maxY - flat.minY));
}

// White text over white: only the outline shows where the glyphs are, as a dark ring that
// reaches its width past the glyphs and leaves their insides white.
TEST(Painter, OutlineRingsTheGlyphsInItsColour) {
    const Rect dst{20, 20, 200, 80};
    auto paintOutlined = [&](float outline, Color clear) {
        DrawCommand draw = command(Kind::Text, dst, kWhite);
        draw.text = "I";
        draw.fontSize = 60;
        draw.bold = true;
        draw.outline = outline;
        draw.outlineColor = kBlack;
        return paint(listOf(240, 120, clear, {draw}));
    };
    // White on black with no outline gives the glyph's own bounds, which the outlined pictures are
    // measured against.
    Ink glyph = inkOf(paintOutlined(0, kBlack));
    ASSERT_GT(glyph.count, 0);
    // Width 0 is the control: white on white without an outline must leave no dark pixel at all.
    for (float width : {0.0f, 3.0f}) {
        SCOPED_TRACE(::testing::Message() << "outline " << width);
        Bitmap out = paintOutlined(width, kWhite);
        int dark = 0, minX = 1 << 30, maxX = -1;
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) {
                // Takes only nearly black pixels, so the grey of smoothed edges doesn't widen the
                // ring.
                if (out.get(x, y).r > 40)
                    continue;
                ++dark;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        }
        int midY = (glyph.minY + glyph.maxY) / 2, midX = (glyph.minX + glyph.maxX) / 2;
        // The letter is a single upright stroke, so the middle of its bounds is inside it; black
        // here would mean the outline was painted over the glyph.
        EXPECT_TRUE(near(out.get(midX, midY), kWhite));
        if (width == 0) {
            EXPECT_EQ(dark, 0);
            continue;
        }
        EXPECT_GT(dark, 0);
        // With a glyph starting at x 100 and a width of 3, the ring should start at 97, give or
        // take one pixel.
        EXPECT_NEAR(glyph.minX - minX, width, 1);
        EXPECT_NEAR(maxX - glyph.maxX, width, 1);
        // Two pixels out is within the ring of 3, and six is past it.
        EXPECT_TRUE(near(out.get(glyph.minX - 2, midY), kBlack, 40));
        EXPECT_TRUE(near(out.get(glyph.minX - 6, midY), kWhite));
    }
}

TEST(Painter, MissingFontIsWarnedAndDrawsNoText) {
    std::string empty = ::testing::TempDir() + "/no-assets";
    std::filesystem::create_directories(empty);
    const char* old = std::getenv("UNDERRUN_ASSETS");
    // Copied before setenv, which may invalidate the pointer getenv returned; afterwards old is
    // only checked for null.
    std::string saved = old ? old : "";
    setenv("UNDERRUN_ASSETS", empty.c_str(), 1);
    log::clearCaptured();
    Ink ink = paintText("Hi", 0, 0);
    // Put back before any check, so an ASSERT that returns early can't leave later tests without
    // their fonts. A variable that was not set is removed again, not set to an empty text.
    if (old) {
        setenv("UNDERRUN_ASSETS", saved.c_str(), 1);
    } else {
        unsetenv("UNDERRUN_ASSETS");
    }
    EXPECT_EQ(ink.count, 0);
    // One warning for the one text drawn, counted from the clearing above, and it has to name the
    // folder searched. It is an ASSERT because the next line reads the first entry.
    ASSERT_EQ(log::captured().size(), 1u);
    EXPECT_NE(log::captured()[0].text.find(empty), std::string::npos);
}

TEST(HeadlessPlatform, ScreenshotIsAPngOfTheScreenSize) {
    auto platform = makeHeadlessPlatform(64, 32);
    std::string path = ::testing::TempDir() + "/headless-shot.png";
    // Clears away a picture from an earlier run, which would otherwise be read back if no new one
    // were written.
    std::remove(path.c_str());
    std::string error;
    DrawList list = listOf(64, 32, kBlack, {command(Kind::FillRect, {32, 0, 32, 32}, kRed)});
    ASSERT_TRUE(platform->screenshot(list, {}, path, error)) << error;

    Bitmap shot;
    ASSERT_TRUE(readPng(path, shot, error)) << error;
    EXPECT_EQ(shot.width, 64);
    EXPECT_EQ(shot.height, 32);
    // Compared exactly, without near(): opaque fills involve no blending and PNG loses nothing.
    EXPECT_EQ(shot.get(10, 10), kBlack);
    EXPECT_EQ(shot.get(50, 10), kRed);
}

TEST(HeadlessPlatform, ScreenshotIntoAMissingFolderFailsWithAReason) {
    auto platform = makeHeadlessPlatform(8, 8);
    // The folder is never created, so writing must fail, and the reason given has to contain the
    // path.
    std::string path = ::testing::TempDir() + "/no-such-folder/shot.png";
    std::string error;
    EXPECT_FALSE(platform->screenshot(listOf(8, 8, kBlack, {}), {}, path, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
