// The interface's pictures: icons built from glyphs, the ring, panels and buttons, the logo and
// the instructions map.
#include "content/Interface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/Characters.h"
#include "content/Pixels.h"
#include "content/World.h"

namespace content::art {

// ---------------------------------------------------------------------------------------------
// UI: icons drawn on a 32-pixel grid, white with an ink outline and a soft shadow, four canvas
// pixels to one icon pixel, so they match the chunky world.

namespace {

// icon(), panel() and button() all hand this to scaled() as their last step, so changing it
// resizes them together: a 32-pixel icon becomes 128 canvas pixels square, the 64x24 button
// 256x96. The logo and the map have scales of their own.
constexpr int kUiScale = 4;  // one icon pixel is 4 canvas pixels

// What a glyph answers for a point. kNone has to stay zero, because icon() also tests the glyph's
// answer as a plain true or false when it looks for empty space below a pixel.
enum Ink { kNone = 0, kWhite = 1, kRed = 2, kDark = 3 };

// Distance from (px, py) to the stretch between a and b. The clamp on t holds the nearest point
// between the two ends, so comparing the result with a radius gives a stroke with round ends: "<
// 3" draws one six pixels thick. The ends must differ, since t is divided by the squared length.
float segment(float px, float py, float ax, float ay, float bx, float by) {
    float vx = bx - ax, vy = by - ay;
    float t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    float dx = px - ax - vx * t, dy = py - ay - vy * t;
    return std::sqrt(dx * dx + dy * dy);
}

// Takes the cross product of the point with each side. The point is outside only when the signs
// disagree, so the corners may be listed in either winding. A zero counts as neither sign, so
// points on an edge are inside and two triangles sharing an edge leave no gap.
bool triangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy) {
    auto side = [&](float x0, float y0, float x1, float y1) {
        return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
    };
    float d0 = side(ax, ay, bx, by), d1 = side(bx, by, cx, cy), d2 = side(cx, cy, ax, ay);
    bool neg = d0 < 0 || d1 < 0 || d2<0, pos = d0> 0 || d1 > 0 || d2 > 0;
    return !(neg && pos);
}

// The low edges are inside and the high edges outside. With icon() sampling pixel centres,
// whole-number bounds cover exactly their difference: 8 to 14 fills the six columns 8 to 13.
bool rect(float px, float py, float x0, float y0, float x1, float y1) {
    return px >= x0 && px < x1 && py >= y0 && py < y1;
}

float dist(float px, float py, float cx, float cy) {
    return std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
}

Glyph speaker() {
    return [](float x, float y) {
        if (rect(x, y, 4, 12, 10, 20))
            return kWhite;
        // The cone is a four-cornered shape cut into two triangles along the line from (9, 12) to
        // (17, 27).
        return triangle(x, y, 9, 12, 17, 5, 17, 27) || triangle(x, y, 9, 12, 17, 27, 9, 20) ? kWhite
                                                                                            : kNone;
    };
}

Glyph note() {
    return [](float x, float y) {
        auto head = [&](float cx, float cy) {
            float dx = (x - cx) / 4.2f, dy = (y - cy) / 3.2f;
            return dx * dx + dy * dy <= 1;
        };
        if (head(9, 23) || head(22, 21) || rect(x, y, 11, 8, 14, 23) || rect(x, y, 24, 6, 27, 21))
            return kWhite;
        // The beam, a slanted stroke whose ends lie near the tops of the two stems, at y 8 and y
        // 6.
        return segment(x, y, 12.5f, 8.5f, 25.5f, 5.5f) < 2.2f ? kWhite : kNone;
    };
}

// Puts a red diagonal over any glyph. The base is captured by value, so the new glyph doesn't
// depend on the argument staying alive.
Glyph withSlash(Glyph base) {
    return [base](float x, float y) {
        // Tested before the base so that the slash covers it. The cast gives both returns the type
        // int, which a lambda without a declared return type needs.
        if (segment(x, y, 5, 5, 27, 27) < 2.0f)
            return int(kRed);
        return base(x, y);
    };
}

// A lightning bolt: the flashes and shakes of the run, for the calm-mode switch.
Glyph bolt() {
    return [](float x, float y) {
        return triangle(x, y, 20, 2, 7, 19, 17, 17) || triangle(x, y, 15, 14, 25, 13, 11, 30)
                   ? kWhite
                   : kNone;
    };
}

Glyph arrow(bool right) {
    return [right](float x, float y) {
        // The shape is written once, pointing right, and mirrored for the left. Pixel centres land
        // on pixel centres: 0.5 becomes 31.5, so column 0 reads column 31.
        float u = right ? x : 32 - x;
        if (triangle(u, y, 15, 4, 15, 28, 28, 16))
            return kWhite;
        return rect(u, y, 4, 12, 16, 20) ? kWhite : kNone;
    };
}

}  // namespace

// Asks the glyph for its ink at each pixel centre, then shades, outlines and shadows the result on
// the small grid. Enlarging comes last, so that all of those effects keep the size of whole icon
// pixels.
Bitmap icon(const Glyph& glyph) {
    constexpr int N = 32;
    Bitmap b(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            int ink = glyph(float(x) + 0.5f, float(y) + 0.5f);
            if (ink == kNone)
                continue;
            Color c = ink == kRed ? hex(0xe8453c) : ink == kDark ? kInk : hex(0xffffff);
            // A pixel is shaded when either of the two pixels below it is empty, which darkens the
            // bottom two rows of a shape. A pause bar fills rows 6 to 25: row 24 finds row 26
            // empty and is shaded, row 23 is not. Dark ink counts as filled, so white directly
            // above a detail such as the door stays bright.
            if (ink != kDark && (!glyph(float(x) + 0.5f, float(y) + 1.5f) ||
                                 !glyph(float(x) + 0.5f, float(y) + 2.5f)))
                c = ink == kRed ? hex(0xb8302a) : hex(0xc9cfdc);  // shaded underside
            put(b, x, y, c);
        }
    // The outline has to be in place before the shadow is worked out, since the shadow is cast by
    // whatever is solid at that point, ink included.
    outline(b, kInk, true);
    // A soft shadow one pixel down.
    Bitmap shadow(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            if (solid(b, x, y - 1) && !solid(b, x, y))
                put(shadow, x, y, hex(0x000000, 90));
    // The shadow bitmap serves as the lower layer and the icon goes on top of it, so the shadow
    // bitmap is the one that gets enlarged and returned.
    blit(shadow, b, 0, 0);
    return scaled(shadow, kUiScale);
}

std::vector<IconDef> iconDefs() {
    std::vector<IconDef> d;
    d.push_back({"ui_pause", [](float x, float y) {
                     return rect(x, y, 8, 6, 14, 26) || rect(x, y, 18, 6, 24, 26) ? kWhite : kNone;
                 }});
    d.push_back({"ui_play", [](float x, float y) {
                     return triangle(x, y, 9, 5, 9, 27, 26, 16) ? kWhite : kNone;
                 }});
    d.push_back({"ui_info", [](float x, float y) {
                     if (dist(x, y, 16, 7.5f) < 3.2f)
                         return kWhite;
                     return rect(x, y, 13, 13, 19, 25) || rect(x, y, 10, 13, 19, 16) ||
                                    rect(x, y, 10, 24, 22, 27)
                                ? kWhite
                                : kNone;
                 }});
    d.push_back({"ui_home", [](float x, float y) {
                     if (rect(x, y, 14, 18, 19, 27))
                         return kDark;  // the door
                     if (triangle(x, y, 16, 3, 2, 16, 30, 16) || rect(x, y, 6, 15, 26, 27) ||
                         rect(x, y, 21, 5, 25, 12))
                         return kWhite;
                     return kNone;
                 }});
    d.push_back({"ui_restart", [](float x, float y) {
                     float r = dist(x, y, 16, 17);
                     float a = std::atan2(y - 17, x - 16);  // 0 to the right, +down
                     bool ring = r >= 7 && r <= 11 && !(a < -0.35f && a > -1.6f);
                     bool head = triangle(x, y, 14, 1, 14, 14, 22, 7.5f);
                     return ring || head ? kWhite : kNone;
                 }});
    d.push_back({"ui_video", [](float x, float y) {
                     if (triangle(x, y, 12, 11, 12, 21, 21, 16))
                         return kWhite;
                     if (rect(x, y, 8, 10, 24, 22))
                         return kDark;
                     if (rect(x, y, 3, 6, 29, 26)) {
                         bool hole = (rect(x, y, 3, 7, 29, 9) || rect(x, y, 3, 23, 29, 25)) &&
                                     int(x) % 4 == 1;
                         return hole ? kDark : kWhite;
                     }
                     return kNone;
                 }});
    d.push_back({"ui_close", [](float x, float y) {
                     return segment(x, y, 7, 7, 25, 25) < 3.0f || segment(x, y, 25, 7, 7, 25) < 3.0f
                                ? kWhite
                                : kNone;
                 }});
    d.push_back({"ui_check", [](float x, float y) {
                     return segment(x, y, 6, 16, 13, 23) < 3.0f ||
                                    segment(x, y, 13, 23, 26, 8) < 3.0f
                                ? kWhite
                                : kNone;
                 }});
    d.push_back({"ui_sound_on", [](float x, float y) {
                     if (speaker()(x, y))
                         return kWhite;
                     float r = dist(x, y, 16, 16);
                     bool front = x > 19 && std::abs(y - 16) < (x - 16) * 1.1f;
                     return front && ((r >= 6 && r < 8) || (r >= 10.5f && r < 12.5f)) ? kWhite
                                                                                      : kNone;
                 }});
    d.push_back({"ui_sound_off", [](float x, float y) {
                     if (speaker()(x, y))
                         return kWhite;
                     return segment(x, y, 20, 11, 28, 21) < 1.8f ||
                                    segment(x, y, 28, 11, 20, 21) < 1.8f
                                ? kRed
                                : kNone;
                 }});
    d.push_back({"ui_music_on", [](float x, float y) { return note()(x, y); }});
    d.push_back({"ui_music_off", withSlash(note())});
    d.push_back({"ui_skins", [](float x, float y) {
                     // A T-shirt with a neck notch and a stripe.
                     if (dist(x, y, 16, 4) < 4)
                         return kNone;
                     if (rect(x, y, 9, 16, 23, 19))
                         return kRed;
                     if (rect(x, y, 9, 5, 23, 28))
                         return kWhite;
                     return triangle(x, y, 9, 5, 2, 11, 9, 15) ||
                                    triangle(x, y, 23, 5, 30, 11, 23, 15) ||
                                    triangle(x, y, 2, 11, 5, 15, 9, 15) ||
                                    triangle(x, y, 30, 11, 27, 15, 23, 15)
                                ? kWhite
                                : kNone;
                 }});
    d.push_back({"ui_quests", [](float x, float y) {
                     // A scroll with a list of ticks.
                     if (rect(x, y, 5, 4, 27, 8) || rect(x, y, 5, 24, 27, 28))
                         return kWhite;
                     if (rect(x, y, 8, 7, 24, 25)) {
                         for (float row : {11.0f, 15.5f, 20.0f}) {
                             if (rect(x, y, 10, row, 13, row + 2))
                                 return kRed;
                             if (rect(x, y, 15, row, 22, row + 2))
                                 return kDark;
                         }
                         return kWhite;
                     }
                     return kNone;
                 }});
    d.push_back({"ui_stats", [](float x, float y) {
                     // Three bars on a floor, the tallest one topped in red as the best.
                     if (rect(x, y, 3, 25, 29, 28))
                         return kWhite;
                     if (rect(x, y, 21, 4, 27, 8))
                         return kRed;
                     return rect(x, y, 5, 15, 11, 25) || rect(x, y, 13, 10, 19, 25) ||
                                    rect(x, y, 21, 8, 27, 25)
                                ? kWhite
                                : kNone;
                 }});
    // The calm-mode switch: off, the run flashes and shakes; on, the bolt is struck through.
    d.push_back({"ui_calm_off", bolt()});
    d.push_back({"ui_calm_on", withSlash(bolt())});
    d.push_back({"ui_arrow_left", arrow(false)});
    d.push_back({"ui_arrow_right", arrow(true)});
    d.push_back({"ui_lock", [](float x, float y) {
                     if (dist(x, y, 16, 19.5f) < 2 || rect(x, y, 15, 19, 17, 24))
                         return kDark;  // keyhole
                     if (rect(x, y, 7, 14, 25, 28))
                         return kWhite;
                     float r = dist(x, y, 16, 13);
                     return y < 14 && r >= 5 && r <= 8.5f ? kWhite : kNone;
                 }});
    return d;
}

// A smooth thick ring, white so the UI can tint it; edges anti-aliased.
Bitmap ring() {
    constexpr int S = 256;
    Bitmap b(S, S);
    const float outer = 124, inner = 94;
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float r = dist(float(x) + 0.5f, float(y) + 0.5f, S / 2.0f, S / 2.0f);
            // Opacity from the distance to the nearer rim, fading over one pixel. At r = 124, on
            // the outer rim, it is 0.5 and gives alpha 128; half a pixel further in it is fully
            // opaque, half a pixel further out it is gone.
            float a = std::clamp(std::min(outer - r, r - inner) + 0.5f, 0.0f, 1.0f);
            if (a > 0)
                put(b, x, y, hex(0xffffff, uint8_t(std::lround(a * 255))));
        }
    return b;
}

namespace {

// A rounded box on a small grid: ink outline, bevelled rim, a body with a vertical gradient
// and a slight shadow inside its edges.
Bitmap roundedBox(int w, int h, int radius, const std::vector<Color>& body, Color rimLight,
                  Color rimDark, int lip) {
    Bitmap b(w, h);
    auto in = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return false;
        // The nearest point of the inner rectangle that holds the corner centres. On the straight
        // sides this leaves a plain distance to the side, near a corner a distance to that
        // corner's centre.
        int cx = std::clamp(x, radius, w - 1 - radius), cy = std::clamp(y, radius, h - 1 - radius);
        float dx = float(x - cx), dy = float(y - cy);
        // The extra 0.3 fills out the corners. With radius 4 the limit is 18.49, so a pixel 4
        // across and 1 up (17) is inside and the left column starts at row 3; a limit of 16 would
        // start it at row 4.
        return dx * dx + dy * dy <= (float(radius) + 0.3f) * (float(radius) + 0.3f);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!in(x, y))
                continue;
            // Positions off the bitmap count as outside, so a side lying on the bitmap's border
            // still gets its ink line.
            bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
            Color c;
            if (edge) {
                // The order of these cases settles the overlaps: ink beats everything, the lip
                // beats the light rim at its left end, and the light rim beats the dark one where
                // they meet in a corner. With a lip of 0 the second case matches just the bottom
                // row, which is ink already.
                c = kInk;
            } else if (y >= h - 1 - lip) {
                c = rimDark;  // the lip under a button
            } else if (!in(x, y - 2) || !in(x - 2, y)) {
                c = rimLight;
            } else if (!in(x, y + 2) || !in(x + 2, y)) {
                c = rimDark;
            } else {
                c = ramp(body, float(y) / float(h - lip), x, y);
                // Distance to the nearest edge of the face, the bottom one measured from above the
                // lip. Ink and rim take distances 0 and 1 at the top and left, so the body there
                // is darkened by 0.12 and then 0.06.
                int border = std::min({x, y, w - 1 - x, h - 1 - lip - y});
                if (border < 4)
                    c = darker(c, 0.06f * float(4 - border));
                if (rnd(x, y, 191) < 0.05f)
                    c = lighter(c, 0.04f);
            }
            put(b, x, y, c);
        }
    return b;
}

}  // namespace

Bitmap panel() {
    return scaled(
        roundedBox(64, 64, 4, {hex(0x444c66), hex(0x3b4259), hex(0x333a4f), hex(0x2c3244)},
                   hex(0x6c7896), hex(0x1f2333), 0),
        kUiScale);
}

// The lip of 2 turns rows 21 and 22 of the 24 dark, above the ink in row 23, which makes the face
// look raised.
Bitmap button() {
    return scaled(roundedBox(64, 24, 3, {hex(0x6cbc44), hex(0x5aa83a), hex(0x4a9630)},
                             hex(0x9bde6a), hex(0x2f6a20), 2),
                  kUiScale);
}

// ---------------------------------------------------------------------------------------------
// The logo: UNDERRUN built from blocks, grass and dirt for UNDER, crimson netherrack for RUN.

Bitmap logo() {
    // Drawn at half size and doubled, so its pixels match the chunky world.
    constexpr int W = 512, H = 128, Block = 9, Depth = 4;
    static constexpr const char* kLetters[5][7] = {
        {"X...X", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."},  // U
        {"X...X", "XX..X", "XX..X", "X.X.X", "X..XX", "X..XX", "X...X"},  // N
        {"XXXX.", "X...X", "X...X", "X...X", "X...X", "X...X", "XXXX."},  // D
        {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"},  // E
        {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"},  // R
    };
    // Indices into kLetters, spelling the word with five shapes. Positions 0 to 4 are UNDER and 5
    // to 7 are RUN, the split that the colours below test for.
    const int word[8] = {0, 1, 2, 3, 4, 4, 0, 1};
    // Each letter is thickened sideways by a block, which makes the strokes upright and bold.
    const int letterW = 6, cols = 8 * letterW + 7;
    std::vector<int> grid(size_t(cols) * 7, -1);  // letter index per cell, or -1
    for (int l = 0; l < 8; ++l)
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c)
                if (kLetters[word[l]][r][c] == 'X')
                    for (int t = 0; t < 2; ++t)
                        grid[size_t(r * cols + l * (letterW + 1) + c + t)] = l;
    // Cells off the grid read as empty, so callers can look above the top row without a check of
    // their own.
    auto cell = [&](int c, int r) {
        return c < 0 || r < 0 || c >= cols || r >= 7 ? -1 : grid[size_t(r * cols + c)];
    };
    const int x0 = (W - cols * Block - Depth) / 2, y0 = (H - 7 * Block - Depth) / 2;
    Bitmap b(W, H);
    // The blocks' sides first, as a darker extrusion down and to the right.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < cols; ++c) {
            int l = cell(c, r);
            if (l < 0)
                continue;
            // All the sides are painted in a pass of their own before any face. In a single pass,
            // a block's extrusion would cover faces already drawn to its right and below.
            Color side = l < 5 ? hex(0x4a321f) : hex(0x3a0f12);
            for (int d = 1; d <= Depth; ++d)
                fill(b, x0 + c * Block + d, y0 + r * Block + d, Block, Block,
                     darker(side, 0.08f * float(d)));
        }
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < cols; ++c) {
            int l = cell(c, r);
            if (l < 0)
                continue;
            bool nether = l >= 5;
            // Tests just the cell directly above, so blocks inside a letter get a cap too where
            // there is a hole over them, as on the middle bar of the E.
            bool capped = cell(c, r - 1) < 0;
            for (int y = 0; y < Block; ++y)
                for (int x = 0; x < Block; ++x) {
                    // Texture coordinates run across the whole word instead of restarting in each
                    // block, so neighbouring blocks don't repeat the same pattern.
                    int px = c * Block + x, py = r * Block + y;
                    Color col = nether ? netherrackAt(px, py, 201) : dirtAt(px, py, 202);
                    // Depth of the grass or crimson cap, picked for each pair of columns so that
                    // its lower edge is ragged.
                    int hem = 3 + int(rnd(px / 2, r, 203) * 2);
                    if (capped && y < hem) {
                        float n = rnd(px / 2, py / 2, 204);
                        col = nether ? (n < 0.5f ? hex(0xb0232c) : hex(0xd9463f))
                                     : (n < 0.5f ? hex(0x5fb236) : hex(0x74c443));
                        if (y == 0)
                            col = nether ? hex(0xe8604a) : hex(0x9be05c);
                    }
                    // The bevel comes after the cap, so the cap's colours are lit and shaded along
                    // with the rest of the block.
                    if (x == 0 || y == 0)
                        col = lighter(col, 0.18f);
                    else if (x == Block - 1 || y == Block - 1)
                        col = darker(col, 0.22f);
                    put(b, x0 + px, y0 + py, col);
                }
        }
    // Outlined once the faces and sides are all in place, so the ink surrounds the whole
    // silhouette, and before doubling, so it doubles too.
    thickOutline(b, kInk, 2);
    return scaled(b, 2);
}

// ---------------------------------------------------------------------------------------------
// The instructions map: a parchment sketch of the runner jumping spikes, with a tapping finger.

Bitmap instructionsMap() {
    // The sketch is composed at this small size and tripled at the end, to 768 by 432. W and H
    // must stay multiples of 4, because the stain table holds one value per 4x4 block.
    constexpr int W = 256, H = 144, Scale = 3;
    Bitmap b(W, H);
    const Color paper = hex(0xecd9ae), stain = hex(0xd8bf88), burnt = hex(0xa9804c),
                ink = hex(0x5a3b22);
    const std::vector<Color> tones = {stain, paper, lighter(paper, 0.3f)};
    // Working the noise out per block takes 64 * 36 = 2304 samples instead of one for each of the
    // 36864 pixels.
    std::vector<float> stains(size_t(W / 4) * size_t(H / 4));
    for (int y = 0; y < H / 4; ++y)
        for (int x = 0; x < W / 4; ++x)
            stains[size_t(y) * size_t(W / 4) + size_t(x)] =
                fractal(float(x * 4), float(y * 4), 32, 4096, 212, 2);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // A wobbly torn edge.
            float edge = std::min({float(x), float(y), float(W - 1 - x), float(H - 1 - y)});
            // The tear needs noise just near the border. With noise between 0 and 1 it reaches 2.5
            // pixels in and its burnt rim 4 more, 6.5 in all, so skipping it from 7 inwards
            // changes nothing. Widening either means raising the 7.
            float wob =
                edge < 7 ? 2.5f * smoothNoise(float(x + y * 3), float(x * 2 + y), 8, 512, 211) : 0;
            if (edge < wob + 0.5f)
                continue;
            // Soft stains, worked out in 4x4 blocks and dithered.
            float n = stains[size_t(y / 4) * size_t(W / 4) + size_t(x / 4)];
            Color c = ramp(tones, n * 1.2f - 0.05f, x, y);
            if (edge < wob + 4)
                c = mix(burnt, c, (edge - wob) / 4);
            put(b, x, y, c);
        }
    // Draws a hand-drawn line, one dot per pixel along its longer axis, shifted up or down by
    // smooth noise. The shift is vertical only, so steep lines waver less visibly than flat ones.
    // Callers pass different seeds, since equal ones would give equal wobbles.
    auto wobbly = [&](float ax, float ay, float bx, float by, uint32_t seed) {
        int n = int(std::max(std::abs(bx - ax), std::abs(by - ay)));
        for (int i = 0; i <= n; ++i) {
            // The max keeps a line shorter than a pixel from dividing zero by zero; it becomes a
            // single dot.
            float t = float(i) / float(std::max(n, 1));
            float j = smoothNoise(float(i), 0, 8, 512, seed) - 0.5f;
            put(b, int(ax + (bx - ax) * t), int(ay + (by - ay) * t + j * 2.2f), ink);
        }
    };
    const int groundY = 110;
    wobbly(14, groundY, 242, groundY, 213);
    for (int x = 20; x < 240; x += 9) {  // hatching below the ground and tufts above
        wobbly(float(x), groundY + 3, float(x) - 5, groundY + 10, 214 + uint32_t(x));
        if (rnd(x, 0, 215) < 0.5f) {
            put(b, x, groundY - 1, ink);
            put(b, x - 1, groundY - 2, ink);
            put(b, x + 1, groundY - 2, ink);
        }
    }
    // Spikes, sketched.
    for (int i = 0; i < 3; ++i) {
        // The centres are 9 apart and each base is 9 wide, so the three spikes stand side by side
        // with their feet touching. The grey filling goes in first and the wobbly outlines over
        // it.
        float cx = 120 + float(i) * 9, tip = groundY - 16;
        for (int y = int(tip); y < groundY; ++y) {
            float hw = 4.5f * float(y - int(tip)) / 16.0f;
            for (int x = int(cx - hw); x <= int(cx + hw); ++x)
                put(b, x, y, hex(0xb9b1a0));
        }
        wobbly(cx - 4.5f, groundY, cx, tip, 216 + uint32_t(i));
        wobbly(cx, tip, cx + 4.5f, groundY, 219 + uint32_t(i));
    }
    // The arc of the jump, dotted.
    const float ax = 62, bx = 192, apex = 34;
    for (float x = ax; x <= bx; x += 5) {
        float t = (x - ax) / (bx - ax);
        // A parabola: 4t(1 - t) is 0 at both ends and 1 in the middle. The dots start at y 106,
        // just above the ground, peak at 34 when x is 127, over the spikes, and come down to 106
        // again.
        float y = groundY - 4 - (groundY - 4 - apex) * 4 * t * (1 - t);
        fill(b, int(x), int(y), 2, 2, ink);
    }
    // The runner twice: taking off and at the top of the jump.
    Bitmap idle = drawRunnerIdle(1);
    Bitmap jump = drawRunnerJump(1);
    // The figure is 54 rows high with its feet on row 52. Its top lands at 57, so the feet stand
    // on 109, just above the ground line at 110.
    blit(b, idle, 46, groundY - idle.height + 1);
    blit(b, jump, 116, int(apex) - 22);
    // A finger tapping the screen, with the tap's ripples.
    const int fx = 206, fy = 50;
    const Color glove = hex(0xfaf6ee);
    // The hand gets its own bitmap so that outline() traces the joined shape; drawn straight onto
    // the map, its parts could not be told from the paper around them.
    Bitmap hand(36, 48);
    fill(hand, 12, 4, 7, 20, glove);   // pointing finger
    fill(hand, 8, 20, 20, 18, glove);  // palm and fist
    fill(hand, 19, 16, 5, 8, glove);   // knuckles
    fill(hand, 24, 18, 5, 8, glove);
    fill(hand, 4, 24, 5, 9, glove);            // thumb
    fill(hand, 10, 38, 16, 8, hex(0x4a90d9));  // sleeve
    fill(hand, 13, 4, 5, 2, lighter(glove, 0.5f));
    outline(hand, ink);
    blit(b, hand, fx - 16, fy);
    for (int i = 0; i < 3; ++i) {
        // Three short strokes fan out above the fingertip, the middle one straight up and the
        // others about 40 degrees to each side. They run from 6 to 11 pixels away from (205, 54),
        // where the finger's top lies after the blit.
        float a = -kPi / 2 + float(i - 1) * 0.7f;
        float r0 = 6, r1 = 11;
        wobbly(float(fx) + std::cos(a) * r0 - 1, float(fy) + 4 + std::sin(a) * r0,
               float(fx) + std::cos(a) * r1 - 1, float(fy) + 4 + std::sin(a) * r1,
               230 + uint32_t(i));
    }
    return scaled(b, Scale);
}

// ---------------------------------------------------------------------------------------------
// The how-to's scenes: a strip of the course with its backdrop, built of the pictures the game
// draws the course with.

namespace {

constexpr int kSceneW = 160, kSceneH = 112, kSceneGround = 96, kSceneScale = 2;

// The backdrop's bottom part (the hills, or the underworld's rocks) over its sky, and a row of
// ground tiles with a frame of ink; columns [pitFrom, pitTo) are left open for a pit.
Bitmap courseStrip(bool underworld, int pitFrom = 0, int pitTo = 0) {
    Bitmap b(kSceneW, kSceneH);
    const Bitmap sky = underworld ? bgNetherSky() : bgSky();
    const Bitmap back = underworld ? bgNetherRocks() : bgHills();
    blit(b, sky, -40, kSceneGround + 24 - sky.height);
    blit(b, back, -40, kSceneGround + 24 - back.height);
    const Bitmap top = underworld ? tileNetherrack(true) : tileGrass();
    for (int x = 0; x < kSceneW; x += top.width)
        if (x + top.width <= pitFrom || x >= pitTo)
            blit(b, top, x, kSceneGround);
    return b;
}

void frame(Bitmap& b) {
    for (int x = 0; x < b.width; ++x) {
        put(b, x, 0, kInk);
        put(b, x, b.height - 1, kInk);
    }
    for (int y = 0; y < b.height; ++y) {
        put(b, 0, y, kInk);
        put(b, b.width - 1, y, kInk);
    }
}

// A picture standing with its bottom centre at (x, y).
void stand(Bitmap& b, const Bitmap& what, int x, int y) {
    blit(b, what, x - what.width / 2, y - what.height);
}

// The shield's sparks around a point, as the run shows them circling the runner.
void sparksAround(Bitmap& b, float cx, float cy, float radius, int count) {
    const Bitmap s = spark();
    for (int i = 0; i < count; ++i) {
        const float a = 2 * kPi * float(i) / float(count) + 0.3f;
        blit(b, s, int(cx + std::cos(a) * radius) - s.width / 2,
             int(cy + std::sin(a) * radius * 0.9f) - s.height / 2);
    }
}

}  // namespace

Bitmap howToStuck() {
    // A pit two tiles wide with cobwebs in it, and the runner standing in them, held.
    constexpr int PitFrom = 64, PitTo = 128;
    Bitmap b = courseStrip(false, PitFrom, PitTo);
    // The pit's far wall in shadow, the webs over the runner's legs.
    Bitmap wall = tileDirt();
    for (uint32_t& p : wall.pixels)
        p = pack(darker(unpack(p), 0.55f));
    for (int x = PitFrom; x < PitTo; x += wall.width)
        blit(b, wall, x, kSceneGround);
    stand(b, drawRunnerIdle(1), (PitFrom + PitTo) / 2, kSceneH - 2);
    const Bitmap web = cobweb();
    for (int x = PitFrom; x < PitTo; x += web.width)
        blit(b, web, x, kSceneGround - 4);
    frame(b);
    return scaled(b, kSceneScale);
}

Bitmap howToPortal() {
    // The surface on the left, the underworld beyond the portal on the right.
    constexpr int Split = 80;
    Bitmap b = courseStrip(false);
    const Bitmap under = courseStrip(true);
    for (int y = 0; y < kSceneH; ++y)
        for (int x = Split; x < kSceneW; ++x)
            put(b, x, y, at(under, x, y));
    stand(b, portal({hex(0x3a0c78), hex(0x5a1aa8), hex(0x7f30d8), hex(0xa860f0), hex(0xd6a8ff)}),
          Split, kSceneGround);
    stand(b, drawRunnerRun(1, 2), 30, kSceneGround);
    stand(b, drawSkeleton(0), 134, kSceneGround);
    frame(b);
    return scaled(b, kSceneScale);
}

Bitmap howToShield() {
    // The runner floats over a lava pit on the shield, sparks around it, a creeper just behind.
    constexpr int PitFrom = 48, PitTo = 112;
    Bitmap b = courseStrip(false, PitFrom, PitTo);
    const Bitmap lava = lavaFrame(1);
    for (int x = PitFrom; x < PitTo; x += lava.width)
        blit(b, lava, x, kSceneGround);
    const Bitmap runner = drawRunnerRun(1, 4);
    const int cx = (PitFrom + PitTo) / 2;
    stand(b, drawCreeper(1), 22, kSceneGround);
    stand(b, runner, cx, kSceneGround);
    sparksAround(b, float(cx), float(kSceneGround - runner.height / 2), 29, 6);
    stand(b, spikes(), 138, kSceneGround);
    frame(b);
    return scaled(b, kSceneScale);
}

}  // namespace content::art
