// The world's pictures: ground tiles, hazards, the portal, effects and the parallax
// backgrounds.
#include "content/World.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/Pixels.h"

namespace content::art {

// ---------------------------------------------------------------------------------------------
// Tiles, 32 pixels a metre, drawn in 2x2 texels so they read as blocks.

constexpr int kTile = 32;

// A pure function of position and seed, so a tile drawn twice comes out the same. tileGrass and
// tileDirt pass different seeds, which keeps their dirt patterns apart.
Color dirtAt(int x, int y, uint32_t seed) {
    static const Color kDirt[] = {hex(0x5a3d28), hex(0x6e4b32), hex(0x7c573a), hex(0x8c6446),
                                  hex(0xa07756)};
    // Halving x and y gives the four pixels of a 2x2 texel the same draw, hence one shade. The
    // thresholds below are cumulative: r = 0.5 fails 0.1 and 0.4, passes 0.75 and takes shade 2.
    float r = rnd(x / 2, y / 2, seed);
    Color c = kDirt[r < 0.1f ? 0 : r < 0.4f ? 1 : r < 0.75f ? 2 : r < 0.94f ? 3 : 4];
    // The shifted seed makes this a second draw, so pebbles turn up on any shade of dirt. The
    // colour goes by the unhalved x + y, which checkers the two greys inside the texel.
    if (rnd(x / 2, y / 2, seed + 7) < 0.03f)
        c = (x + y) % 2 ? hex(0x928676) : hex(0xa89c8a);  // a pebble
    return c;
}

// Works column by column because the hem's depth belongs to a column. Halving x in the hem's draws
// makes neighbouring columns share a depth, so the ragged edge moves in steps of two pixels.
Bitmap tileGrass() {
    Bitmap b(kTile, kTile);
    for (int x = 0; x < kTile; ++x) {
        // The grass ends in a ragged hem, a little deeper here and there.
        int hem = 6 + int(rnd(x / 2, 0, 51) * 3.0f) + (rnd(x / 2, 1, 51) < 0.2f ? 3 : 0);
        for (int y = 0; y < kTile; ++y) {
            Color c;
            if (y < hem) {
                float r = rnd(x / 2, y / 2, 52);
                c = r < 0.3f ? hex(0x4e9a2e) : r < 0.8f ? hex(0x5fb236) : hex(0x74c443);
                // The later tests override the mottled green. The hem is at least 6 deep, so the
                // two bright rows at the top and the dark row at its lower edge never fall on the
                // same pixel.
                if (y <= 1)
                    c = y == 0 ? hex(0x9be05c) : hex(0x86d24e);
                if (y == hem - 1)
                    c = hex(0x3b7a25);
            } else {
                c = dirtAt(x, y, 53);
                if (y == hem)
                    c = darker(c, 0.3f);  // the grass casts a shadow on the dirt
            }
            put(b, x, y, c);
        }
    }
    return b;
}

Bitmap tileDirt() {
    Bitmap b(kTile, kTile);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x)
            put(b, x, y, dirtAt(x, y, 61));
    return b;
}

// Uses seed, seed + 1 and seed + 2 for its draws. The first two are blended with weights that add
// up to 1, so the thresholds below still span the range of a single draw.
Color netherrackAt(int x, int y, uint32_t seed) {
    static const Color kRack[] = {hex(0x3f1111), hex(0x561a1a), hex(0x6d2323), hex(0x832e2c),
                                  hex(0x9c4038)};
    // Streaky: cells stretched sideways, with dark cracks.
    float r = rnd(x / 4, y / 2, seed) * 0.6f + rnd(x / 2, y / 2, seed + 1) * 0.4f;
    Color c = kRack[r < 0.15f ? 0 : r < 0.4f ? 1 : r < 0.7f ? 2 : r < 0.88f ? 3 : 4];
    // Here only x is halved, so a crack is two pixels wide and one high, finer than the rock's own
    // cells.
    if (rnd(x / 2, y, seed + 2) < 0.05f)
        c = hex(0x2a0a0c);
    return c;
}

Bitmap tileNetherrack(bool top) {
    Bitmap b(kTile, kTile);
    for (int x = 0; x < kTile; ++x) {
        // Without a top face hem is 0 and no row gets moss. Row 0 would then equal hem, which is
        // why the shadow test below also asks for `top`; otherwise a plain tile would have a dark
        // first row.
        int hem = top ? 5 + int(rnd(x / 2, 0, 71) * 4.0f) : 0;
        for (int y = 0; y < kTile; ++y) {
            Color c = netherrackAt(x, y, 72);
            if (y < hem) {
                // Crimson moss on the top face.
                float r = rnd(x / 2, y / 2, 73);
                c = r < 0.35f ? hex(0x8e1620) : r < 0.85f ? hex(0xb0232c) : hex(0xd9463f);
                if (y == 0)
                    c = hex(0xe8604a);
                if (y == hem - 1)
                    c = hex(0x6a0f18);
            } else if (top && y == hem) {
                c = darker(c, 0.3f);
            }
            put(b, x, y, c);
        }
    }
    return b;
}

Bitmap tileStone() {
    Bitmap b(kTile, kTile);
    static const Color kStone[] = {hex(0x5e5e66), hex(0x74747c), hex(0x84848c), hex(0x96969e)};
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            float r = rnd(x / 2, y / 2, 81);
            Color c = kStone[r < 0.15f ? 0 : r < 0.55f ? 1 : r < 0.88f ? 2 : 3];
            // Hairline cracks from a noise contour.
            float n = fractal(float(x), float(y), 16, kTile, 82, 2);
            // Keeps noise between 0.475 and 0.525, a narrow band where it passes through its
            // middle value, so the pixels picked form thin winding lines. A wider band thickens
            // the cracks.
            if (std::abs(n - 0.5f) < 0.025f)
                c = hex(0x4a4a52);
            put(b, x, y, c);
        }
    return b;
}

// Frame k of a four-frame loop. Each column is painted only from its surface down, so the rows
// above stay as the new bitmap has them.
Bitmap lavaFrame(int k) {
    Bitmap b(kTile, kTile);
    const std::vector<Color> lava = {hex(0xa82a00), hex(0xd64800), hex(0xf07010),
                                     hex(0xfa9e1e), hex(0xffcf4a), hex(0xfff0a0)};
    // A quarter turn per frame: k = 4 would be a whole turn and match frame 0. The surface wave
    // and the path through the noise both take their time from t, so they close their loops
    // together.
    float t = 2 * kPi * float(k) / 4;
    for (int x = 0; x < kTile; ++x) {
        // The surface rolls; waves travel one wavelength over the loop.
        float wave = 2.0f + 1.2f * std::sin(2 * kPi * float(x) / 16.0f - t);
        // The wave runs from 0.8 to 3.2, so the surface lies on row 1, 2 or 3. Its wavelength of
        // 16 fits twice into the tile, so neighbouring lava tiles meet at the same height.
        int surface = int(std::lround(wave));
        for (int y = surface; y < kTile; ++y) {
            // Moving on a circle through the noise makes the four frames loop.
            float n =
                fractal(float(x) + 3 * std::cos(t), float(y) + 3 * std::sin(t), 16, kTile, 91, 3);
            // The second term falls from 0.25 at the top to almost nothing at the bottom, so the
            // lava is brightest near its surface and darkens with depth.
            float heat = n * 0.85f + 0.25f * (1 - float(y) / kTile);
            Color c = ramp(lava, heat, x / 2, y / 2);
            if (y <= surface + 1)
                c = y == surface ? lava[5] : lava[4];
            put(b, x, y, c);
        }
    }
    // Two bubbles, half a loop apart: rising, swelling, bursting, gone.
    for (int i = 0; i < 2; ++i) {
        // The offset of 2 keeps the bubbles apart: in frame 0 they are at stages 0 and 2, in frame
        // 1 at 1 and 3, in frame 2 at 2 and 0.
        int stage = (k + i * 2) % 4;
        float bx = i == 0 ? 9.5f : 23.5f;
        Color rim = lava[5], core = lava[3];
        switch (stage) {
            case 0:
                disc(b, bx, 10, 2.0f, rim);
                disc(b, bx, 10, 1.0f, core);
                break;
            case 1:
                disc(b, bx, 4, 3.0f, rim);
                disc(b, bx - 0.5f, 3.5f, 1.6f, core);
                break;
            case 2:
                // The burst throws its drops onto rows 0 and 1, which are no lower than the
                // surface. int(bx) drops the half, so the first bubble's drops land at x = 6, 8,
                // 10 and 12.
                put(b, int(bx) - 3, 0, rim);
                put(b, int(bx) + 3, 1, rim);
                put(b, int(bx) - 1, 1, rim);
                put(b, int(bx) + 1, 0, lava[4]);
                break;
            default:
                break;
        }
    }
    return b;
}

// The spikes and plinth stay within columns 1 to 30 and rows 1 to 24 of the 32x26 picture, which
// leaves a free pixel on every side for the outline drawn last.
Bitmap spikes() {
    constexpr int W = 32, H = 26;
    Bitmap b(W, H);
    const Color light = hex(0xdde3ea), mid = hex(0xa9b2bd), dark = hex(0x6c7480);
    const int base = H - 5;
    // Three iron spikes on a stone plinth.
    const float centres[] = {6.5f, 16.0f, 25.5f};
    const int tips[] = {3, 1, 3};
    for (int i = 0; i < 3; ++i) {
        float half = 5.0f;
        for (int y = tips[i]; y < base; ++y) {
            // Half the width grows evenly to 5 at the row above the plinth. The middle spike's
            // centre lies between two pixels, so its row 1, with hw = 0.25, reaches neither; it
            // begins on row 2, where hw = 0.5 takes in both.
            float hw = half * float(y - tips[i] + 1) / float(base - tips[i]);
            for (int x = 0; x < W; ++x) {
                float dx = float(x) + 0.5f - centres[i];
                if (std::abs(dx) > hw)
                    continue;
                // Light comes from the left: the light band's edge moves out with the width, while
                // the dark side starts at a fixed half pixel right of the centre, so even narrow
                // rows keep some middle tone.
                Color c = dx < -hw * 0.35f ? light : dx < 0.5f ? mid : dark;
                if (y <= tips[i] + 1)
                    c = hex(0xffffff);
                put(b, x, y, c);
            }
        }
    }
    for (int y = base; y < H - 1; ++y)
        for (int x = 1; x < W - 1; ++x) {
            Color c = rnd(x / 2, y, 101) < 0.3f ? hex(0x55555e) : hex(0x63636c);
            if (y == base)
                c = hex(0x8a8a94);
            if (y == H - 2)
                c = hex(0x3e3e46);
            put(b, x, y, c);
        }
    outline(b, kInk);
    return b;
}

Bitmap cactus() {
    constexpr int W = 20, H = 48;
    Bitmap b(W, H);
    const Color light = hex(0x7cc46a), mid = hex(0x4f9a45), dark = hex(0x356f32),
                spine = hex(0xf2eec8);
    // A trunk with a short arm on each side, ribbed and spiny.
    auto column = [&](int x0, int x1, int y0, int y1) {
        // The ranges are half open: x1 and y1 are the first column and row not painted. A later
        // call paints over an earlier one where they overlap.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                int rel = x - x0, w = x1 - x0;
                Color c = rel < w / 3 ? light : rel < 2 * w / 3 ? mid : dark;
                if (rel == w / 2 && (y % 3) != 0)
                    c = darker(c, 0.12f);
                put(b, x, y, c);
            }
    };
    // The trunk covers columns 6 to 13. Each arm is an upright piece set one column away from it,
    // then a short low piece that bridges the gap: column 5 on the left, column 14 on the right.
    // Moving an arm means moving both of its pieces.
    column(6, 14, 2, H - 1);
    column(1, 5, 14, 26);
    column(1, 6, 24, 28);
    column(15, 19, 9, 21);
    column(14, 19, 19, 23);
    // Rows 4, 9, 14 and so on give y / 5 = 0, 1, 2, so every other row of spines shifts right by
    // one pixel. Columns 7, 8, 12 and 13 all lie on the trunk.
    for (int y = 4; y < H - 3; y += 5)
        for (int x : {7, 12})
            put(b, x + (y / 5) % 2, y, spine);
    outline(b, kInk);
    return b;
}

Bitmap crate() {
    Bitmap b(kTile, kTile);
    const Color plank = hex(0xa86e3a), plankDark = hex(0x8a5628), frame = hex(0x6e4020),
                frameLight = hex(0x94602e), nail = hex(0xbfc4c8);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            bool border = x < 4 || y < 4 || x >= kTile - 4 || y >= kTile - 4;
            // A diagonal brace from the bottom left to the top right.
            bool brace = std::abs((x - 4) - (kTile - 5 - y)) <= 2 && !border;
            Color c;
            if (border || brace) {
                // Light falls from the top left: the outermost top and left edges and the inside
                // of the left post are light. The test for dark edges comes later and wins, so the
                // bottom left corner pixel is dark although x is 0.
                c = (x < 4 && !(y < 4 || y >= kTile - 4)) || x == 0 || y == 0 ? frameLight : frame;
                if (brace)
                    c = frameLight;
                // The shaded edges that give depth: the crate's right and bottom sides, the inner
                // edge of the left and top boards, and the lower right edge of the brace.
                if (x == kTile - 1 || y == kTile - 1 || (border && (x == 3 || y == 3)) ||
                    (brace && (x - 4) - (kTile - 5 - y) == 2))
                    c = darker(frame, 0.3f);
            } else {
                // The inside is 24 rows high, four planks of 6. The last row of each, at y = 9,
                // 15, 21 and 27, is the dark joint.
                c = (y - 4) % 6 == 5 ? plankDark : plank;
                if (rnd(x / 3, y, 111) < 0.18f)
                    c = darker(c, 0.1f);  // grain
            }
            put(b, x, y, c);
        }
    for (int cx : {2, kTile - 3})
        for (int cy : {2, kTile - 3})
            put(b, cx, cy, nail);
    return b;
}

Bitmap cobweb() {
    Bitmap b(kTile, kTile);
    const Color silk = hex(0xe4e4ec);
    const float cx = 15.5f, cy = 15.5f;
    // Eight spokes towards the edges (the corner ones stop short), joined by sagging rings.
    float ends[8][2];
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * kPi / 4 + 0.12f * (rnd(i, 0, 121) - 0.5f);
        float dx = std::cos(a), dy = std::sin(a);
        // Dividing by the larger component ends a spoke on a square, not a circle. At 45 degrees
        // both components are about 0.707, so s is about 18.4 and the tip lies 13 pixels out along
        // each axis.
        float s = (i % 2 ? 13.0f : 15.5f) / std::max(std::abs(dx), std::abs(dy));
        ends[i][0] = cx + dx * s;
        ends[i][1] = cy + dy * s;
        line(b, cx, cy, ends[i][0], ends[i][1], silk);
    }
    for (float r : {0.3f, 0.6f, 0.9f})
        for (int i = 0; i < 8; ++i) {
            // Wraps from spoke 7 to spoke 0, which closes each ring.
            int j = (i + 1) % 8;
            float ax = cx + (ends[i][0] - cx) * r, ay = cy + (ends[i][1] - cy) * r;
            float bx = cx + (ends[j][0] - cx) * r, by = cy + (ends[j][1] - cy) * r;
            float mx = (ax + bx) / 2, my = (ay + by) / 2;
            // This is the control point of a quadratic curve, which passes only halfway towards
            // it. Pulling it in to 0.7 of the distance from the centre puts the middle of the
            // thread at 0.85.
            float sx = cx + (mx - cx) * 0.7f, sy = cy + (my - cy) * 0.7f;  // sags inwards
            float px = ax, py = ay;
            // Six straight pieces stand in for the curve. Each starts where the last one ended, so
            // the thread has no gaps.
            for (int n = 1; n <= 6; ++n) {
                float t = float(n) / 6, u = 1 - t;
                float qx = u * u * ax + 2 * u * t * sx + t * t * bx;
                float qy = u * u * ay + 2 * u * t * sy + t * t * by;
                line(b, px, py, qx, qy, silk);
                px = qx;
                py = qy;
            }
        }
    fill(b, 15, 15, 2, 2, hex(0xffffff));
    outline(b, withAlpha(kInk, 100));
    return b;
}

// The portal: an obsidian frame around a swirling, glowing sheet.
Bitmap portal(const std::vector<Color>& glow) {
    // F is both the frame's thickness and its block size. It must divide W and H, as it does here
    // with 8 by 12 blocks, or the bevels would be cut off at the right and bottom. `glow` must not
    // be empty, since the sparkles take its last colour.
    constexpr int W = 64, H = 96, F = 8;
    Bitmap b(W, H);
    const Color obsidian[] = {hex(0x120e1c), hex(0x1c1530), hex(0x2a1f44), hex(0x3f2f66)};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            bool frame = x < F || y < F || x >= W - F || y >= H - F;
            if (frame) {
                // Obsidian in 8x8 blocks, each bevelled.
                int bx = x % F, by = y % F;
                float r = rnd(x / 2, y / 2, 131);
                Color c = obsidian[r < 0.5f ? 0 : r < 0.85f ? 1 : r < 0.97f ? 2 : 3];
                if (bx == 0 || by == 0)
                    c = obsidian[2];
                if (bx == F - 1 || by == F - 1)
                    c = hex(0x0a0810);
                put(b, x, y, c);
                continue;
            }
            // u and v run from -1 to 1 across the opening, 24 pixels and 40 pixels either side of
            // the centre, so r = 1 is an ellipse touching the frame. In the corners r exceeds 1,
            // hence the clamp in the heat below.
            float u = (float(x) + 0.5f - W / 2.0f) / (W / 2.0f - F);
            float v = (float(y) + 0.5f - H / 2.0f) / (H / 2.0f - F);
            float r = std::sqrt(u * u + v * v);
            float a = std::atan2(v, u);
            float n = fractal(float(x), float(y), 8, W, 132, 2);
            // The angle jumps by a whole turn at the left of the centre. Multiplying it by a whole
            // number, here 3 for three arms, turns that into whole turns of the sine, so no seam
            // shows.
            float swirl = 0.5f + 0.5f * std::sin(a * 3 + r * 9 + n * 4);
            // Pixels to the nearest side of the frame, 0 for those touching it. The three nearest
            // rings get extra heat, a bright rim along the frame.
            float edge =
                std::min({float(x - F), float(W - F - 1 - x), float(y - F), float(H - F - 1 - y)});
            float heat = swirl * 0.75f + (edge < 3 ? 0.35f : 0) + (1 - std::min(r, 1.0f)) * 0.2f;
            Color c = ramp(glow, heat, x, y);
            c.a = 225;
            if (rnd(x, y, 133) < 0.015f)
                c = withAlpha(glow.back(), 255);  // sparkles
            put(b, x, y, c);
        }
    // An ink rim, inside the picture as the frame fills it.
    for (int x = 0; x < W; ++x) {
        put(b, x, 0, kInk);
        put(b, x, H - 1, kInk);
    }
    for (int y = 0; y < H; ++y) {
        put(b, 0, y, kInk);
        put(b, W - 1, y, kInk);
    }
    return b;
}

// The best distance's flag: a gold pennant lettered BEST on an iron pole. The picture's middle
// row is the ground's height: the pole goes on below it, behind the ground, down into any pit.
Bitmap bestMarker() {
    constexpr int W = 44, H = 256, Pole = 4, Ground = H / 2;
    Bitmap b(W, H);
    const Color iron[] = {hex(0xb8c0cc), hex(0x8a93a1), hex(0x5d6573)};
    for (int y = 6; y < H; ++y)
        for (int x = Pole; x < Pole + 3; ++x)
            put(b, x, y, iron[x - Pole]);
    disc(b, Pole + 1.5f, 5, 3.2f, hex(0xf3c94a));  // the finial
    put(b, Pole + 1, 3, hex(0xfff1b0));
    // The cloth ripples: each column sits a little higher or lower, lit where it rises.
    constexpr int ClothX = Pole + 3, ClothW = W - ClothX - 1, ClothY = 10, ClothH = 22;
    const Color gold[] = {hex(0xc98a1c), hex(0xe8a92a), hex(0xffc43c), hex(0xffdb78)};
    for (int x = 0; x < ClothW; ++x) {
        const float phase = float(x) / 7.0f;
        // Comes out as -1, 0 or 1 row, and a positive lift moves the column down, since y grows
        // downwards. The light below is the cosine of the same phase: full at the pole, lowest
        // around column 22.
        const int lift = int(std::lround(1.5f * std::sin(phase)));
        const float light = 0.5f + 0.5f * std::cos(phase);
        for (int y = 0; y < ClothH; ++y) {
            Color c = ramp({gold[0], gold[1], gold[2], gold[3]}, 0.25f + 0.7f * light, x, y, 0.5f);
            if (y == ClothH - 1)
                c = gold[0];
            put(b, ClothX + x, ClothY + y + lift, c);
        }
    }
    // BEST in a 3x5 letter, each pixel two texels, as the tiles are drawn.
    static constexpr const char* kLetters[4][5] = {
        {"XX.", "X.X", "XX.", "X.X", "XX."},  // B
        {"XXX", "X..", "XX.", "X..", "XXX"},  // E
        {".XX", "X..", ".X.", "..X", "XX."},  // S
        {"XXX", ".X.", ".X.", ".X.", ".X."},  // T
    };
    // The word is 30 pixels wide: four letters of 6 and three gaps of 2, hence the step of 8 per
    // letter below. On a cloth of 36 that leaves 3 on each side.
    const int textX = ClothX + (ClothW - (4 * 6 + 3 * 2)) / 2, textY = ClothY + 6;
    for (int l = 0; l < 4; ++l)
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                if (kLetters[l][r][c] == 'X')
                    for (int t = 0; t < 4; ++t) {
                        // A letter rides the ripple whole, at the lift of its middle column.
                        const int mid = textX + l * 8 + 3 - ClothX;
                        // Must stay the same formula as the cloth's lift, with `mid` counted from
                        // the cloth's left edge, or the letters would slide against the ripple.
                        const int lift = int(std::lround(1.5f * std::sin(float(mid) / 7.0f)));
                        // t runs over the four pixels of one letter dot: t % 2 is the column and t
                        // / 2 the row.
                        put(b, textX + l * 8 + c * 2 + t % 2, textY + r * 2 + t / 2 + lift, kInk);
                    }
    // A stone footing on the ground's line, where the pole stands.
    for (int y = Ground - 4; y < Ground; ++y)
        for (int x = Pole - 3; x < Pole + 6; ++x)
            put(b, x, y,
                y == Ground - 4         ? hex(0x8a8a94)
                : rnd(x, y, 141) < 0.3f ? hex(0x55555e)
                                        : hex(0x63636c));
    outline(b, kInk);
    return b;
}

// ---------------------------------------------------------------------------------------------
// Effects.

Bitmap dust(int k) {
    // k picks the frame straight from the table below, so it must be 0 to 3.
    constexpr int W = 38, H = 16;
    Bitmap b(W, H);
    const Color top = hex(0xf1e8d8), shade = hex(0xc2b298);
    // Puffs roll outwards from the feet, shrink and rise a little as they go.
    struct Puff {
        // dx is the distance from the picture's middle, r the radius, and rise the gap between the
        // puff's lowest point and the ground.
        float dx, r, rise;
    };
    static const std::vector<Puff> kFrames[4] = {
        {{0, 3.6f, 0}, {-4, 2.6f, 0}, {4, 2.6f, 0}},
        {{0, 3.0f, 0.5f}, {-8, 3.4f, 0}, {8, 3.4f, 0}, {-4, 2.4f, 1}, {4, 2.4f, 1}},
        {{-12, 3.0f, 0.5f}, {12, 3.0f, 0.5f}, {-7, 2.0f, 2}, {7, 2.0f, 2}, {0, 1.6f, 2.5f}},
        {{-15, 2.0f, 1.5f}, {15, 2.0f, 1.5f}, {-10, 1.3f, 3}, {10, 1.3f, 3}},
    };
    for (const Puff& p : kFrames[k]) {
        // Taking off the radius rests each puff on the ground whatever its size: with r = 3.6 and
        // no rise the centre is at 11.4 and the bottom at 15. That keeps the last row free for the
        // outline.
        float px = W / 2.0f + p.dx, py = float(H - 1) - p.r - p.rise;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                float dx = float(x) + 0.5f - px, dy = float(y) + 0.5f - py;
                if (dx * dx + dy * dy > p.r * p.r)
                    continue;
                bool lit = dy < p.r * 0.2f && dx < p.r * 0.5f;
                put(b, x, y, lit ? top : shade);
            }
    }
    outline(b, hex(0x7a6c5a));
    return b;
}

Bitmap spark() {
    constexpr int S = 10;
    Bitmap b(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // The picture's centre falls between pixels, so the nearest ones are half a pixel off.
            // That makes the arms of the cross two pixels thick, and the 4.2 limit lets them reach
            // 3.5 each way, eight pixels long.
            float dx = float(x) + 0.5f - S / 2.0f, dy = float(y) + 0.5f - S / 2.0f;
            float d = std::sqrt(dx * dx + dy * dy);
            bool cross = (std::abs(dx) < 1 && std::abs(dy) < 4.2f) ||
                         (std::abs(dy) < 1 && std::abs(dx) < 4.2f);
            // The tests go from the middle outwards, so the white core wins over the cross and the
            // cross over the glow. The glow's alpha falls from about 85 to 21 before its limit of
            // 4.6, so it stays positive for the conversion to a byte.
            if (d < 1.5f)
                put(b, x, y, hex(0xffffff));
            else if (cross || d < 2.3f)
                put(b, x, y, hex(0xfff07a));
            else if (d < 4.6f)
                put(b, x, y, hex(0xffb830, uint8_t(150 - 28 * d)));
        }
    return b;
}

// ---------------------------------------------------------------------------------------------
// Backgrounds, 512x256, seamless sideways: every x-dependent term repeats over the width.

namespace {

constexpr int kBgW = 512, kBgH = 256;

// `cycles` must be a whole number: only then does x = 512 give the same value as x = 0 and the
// picture join up sideways.
float periodicWave(int x, float cycles, float phase) {
    return std::sin(2 * kPi * cycles * float(x) / float(kBgW) + phase);
}

// Terrain is stepped in columns `step` wide; the columns straddle the picture's side, so the
// column at the join is one column, the same on both sides.
int column(int x, int step) {
    // With step 8, columns 508 to 511 round up to 512 and wrap to 0, the same answer as columns 0
    // to 3. This needs x of 0 or more and a step that divides the width.
    return wrap((x + step / 2) / step * step, kBgW);
}

// Draws a blocky oak: a trunk and a square canopy, wrapping round the picture's sides.
void tree(Bitmap& b, int x, int groundY, int size, Color leaves, Color trunk, uint32_t seed) {
    // For size 16 the trunk is 4 wide and 10 high under a canopy 16 by 12. The canopy's top is
    // then groundY - 20, so it overlaps the trunk by size / 6 = 2 rows and the two never come
    // apart.
    int trunkW = std::max(2, size / 4), trunkH = size * 2 / 3;
    for (int y = groundY - trunkH; y < groundY + 2; ++y)
        for (int i = 0; i < trunkW; ++i)
            put(b, wrap(x - trunkW / 2 + i, kBgW), y, i == 0 ? lighter(trunk, 0.15f) : trunk);
    int cw = size, ch = size * 3 / 4;
    int top = groundY - trunkH - ch + size / 6;
    for (int y = 0; y < ch; ++y)
        for (int i = 0; i < cw; ++i) {
            bool corner = (y == 0 || y == ch - 1) && (i == 0 || i == cw - 1);
            if (corner)
                continue;
            float r = rnd(i / 2, y / 2, seed);
            Color c = r < 0.3f    ? darker(leaves, 0.18f)
                      : r > 0.85f ? lighter(leaves, 0.15f)
                                  : leaves;
            // Comes after the mottling, so the two lowest rows are evenly dark, as the canopy's
            // shaded underside.
            if (y >= ch - 2)
                c = darker(leaves, 0.3f);
            put(b, wrap(x - cw / 2 + i, kBgW), top + y, c);
        }
}

}  // namespace

Bitmap bgSky() {
    Bitmap b(kBgW, kBgH);
    const std::vector<Color> sky = {hex(0x3f7fd6), hex(0x4f90e0), hex(0x63a2ea), hex(0x7ab5f0),
                                    hex(0x93c7f5), hex(0xb0d9fa), hex(0xcbe8fc)};
    for (int y = 0; y < kBgH; y += 2)
        for (int x = 0; x < kBgW; x += 2)
            fill(b, x, y, 2, 2, ramp(sky, float(y) / kBgH, x / 2, y / 2, 0.4f));
    // Flat blocky clouds in two layers; the far one smaller and hazier.
    struct Layer {
        // cellW and cellH are one cloud block in pixels; top is the layer's first pixel row and
        // rows its height in blocks. The far layer comes first in the list, so the near one is
        // drawn over it.
        int cellW, cellH, top, rows;
        float threshold;
        uint32_t seed;
        Color body, belly;
    };
    const Layer layers[] = {
        {8, 4, 100, 7, 0.6f, 141, hex(0xe6f2fd), hex(0xc9e1f6)},
        {16, 8, 22, 6, 0.66f, 142, hex(0xffffff), hex(0xdde9f6)},
    };
    for (const Layer& l : layers) {
        int cols = kBgW / l.cellW;
        std::vector<uint8_t> cells(size_t(cols) * size_t(l.rows));
        for (int j = 0; j < l.rows; ++j)
            for (int i = 0; i < cols; ++i) {
                // i * 4 spans 128 units for the 32 columns of the near layer, which is 8 noise
                // cells of 16, or cols / 4. The two numbers belong together if the clouds are to
                // join at the sides.
                float n = smoothNoise(float(i) * 4, float(j) * 4, 16, cols / 4, l.seed);
                // Is 1 in the layer's middle row and falls towards its top and bottom, where fewer
                // cells pass the threshold. Clouds therefore gather along the middle and are
                // seldom cut off flat.
                float fade = 1 - std::abs(float(j) - float(l.rows - 1) / 2) / float(l.rows);
                cells[size_t(j) * size_t(cols) + size_t(i)] =
                    n * (0.6f + 0.6f * fade) > l.threshold;
            }
        auto on = [&](int i, int j) {
            // Sideways the grid wraps, but above and below the layer counts as empty sky, so cells
            // in its first and last rows still get their bright top and shaded belly.
            return j >= 0 && j < l.rows && cells[size_t(j) * size_t(cols) + size_t(wrap(i, cols))];
        };
        for (int j = 0; j < l.rows; ++j)
            for (int i = 0; i < cols; ++i) {
                if (!on(i, j))
                    continue;
                bool belly = !on(i, j + 1);
                for (int y = 0; y < l.cellH; ++y)
                    for (int x = 0; x < l.cellW; ++x) {
                        Color c = belly && y >= l.cellH / 2 ? l.belly : l.body;
                        if (!on(i, j - 1) && y == 0)
                            c = hex(0xffffff);
                        put(b, i * l.cellW + x, l.top + j * l.cellH + y, c);
                    }
            }
    }
    return b;
}

Bitmap bgHills() {
    Bitmap b(kBgW, kBgH);
    // Far hills, blue-green with haze, stepped in 4-pixel columns.
    auto farTop = [](int x) {
        int c = column(x, 4);
        // The division and multiplication round the height down to an even row, so the hills rise
        // in steps of two pixels. The waves keep it between rows 113 and 163.
        return int(138 + 16 * periodicWave(c, 2, 0.7f) + 9 * periodicWave(c, 5, 2.1f)) / 2 * 2;
    };
    // Near hills, green, stepped in 8-pixel blocks as terrain is.
    auto nearTop = [](int x) {
        int c = column(x, 8);
        return int(176 + 20 * periodicWave(c, 3, 1.3f) + 8 * periodicWave(c, 7, 0.2f)) / 4 * 4;
    };
    const std::vector<Color> haze = {hex(0x9cc7c4), hex(0x86b8b0), hex(0x72a89c)};
    const std::vector<Color> grass = {hex(0x2f6a24), hex(0x3c7f2c), hex(0x4e9534)};
    // The order is the depth: far hills, their trees, near trees, then the near hills, which cover
    // the feet of the near trees. Drawing those trees last would leave their trunks standing on
    // the face of the slope.
    for (int x = 0; x < kBgW; ++x) {
        int top = farTop(x);
        for (int y = top; y < kBgH; ++y)
            put(b, x, y, y == top ? hex(0xb4d8cf) : ramp(haze, float(y - 120) / 120.0f, x, y));
    }
    for (int i = 0; i < 14; ++i) {
        // The jitter is smaller than the spacing of about 36 pixels, so trees keep their order and
        // even the last x stays inside the picture. The canopies may cross the side, as tree()
        // wraps them.
        int x = i * kBgW / 14 + int(rnd(i, 0, 151) * 20);
        tree(b, x, farTop(x) + 1, 8 + int(rnd(i, 1, 151) * 4), hex(0x6fa592), hex(0x6f8c80),
             152 + uint32_t(i));
    }
    for (int i = 0; i < 9; ++i) {
        int x = i * kBgW / 9 + int(rnd(i, 0, 161) * 30);
        tree(b, x, nearTop(x) + 1, 14 + int(rnd(i, 1, 161) * 6), hex(0x3f8f2a), hex(0x6b4a2e),
             162 + uint32_t(i));
    }
    for (int x = 0; x < kBgW; ++x) {
        int top = nearTop(x);
        for (int y = top; y < kBgH; ++y) {
            // The palette goes from dark to light, so the height is turned round: row 150 gives 1,
            // the lightest, and the bottom of the picture close to 0.
            Color c = ramp(grass, 1 - float(y - 150) / 106.0f, x / 2, y / 2);
            if (y - top < 2)
                c = hex(0x7cc24e);
            else if (y - top < 4)
                c = hex(0x5eaa3a);
            put(b, x, y, c);
        }
    }
    return b;
}

Bitmap bgNetherSky() {
    Bitmap b(kBgW, kBgH);
    const std::vector<Color> sky = {hex(0x1a0507), hex(0x26080a), hex(0x340b0c),
                                    hex(0x46100e), hex(0x5c1810), hex(0x742212)};
    // Smoke worked out in 4x4 blocks (it is soft and large) and dithered in 2x2 ones.
    std::vector<float> smoke(size_t(kBgW / 4) * size_t(kBgH / 4));
    // Doubling y squeezes the noise vertically, which makes the smoke lie in flat banks. Each
    // value is used for four of the 2x2 blocks filled below.
    for (int y = 0; y < kBgH / 4; ++y)
        for (int x = 0; x < kBgW / 4; ++x)
            smoke[size_t(y) * size_t(kBgW / 4) + size_t(x)] =
                fractal(float(x), float(y) * 2, 16, kBgW / 4, 171, 3);
    for (int by = 0; by < kBgH / 2; ++by)
        for (int bx = 0; bx < kBgW / 2; ++bx) {
            float n = smoke[size_t(by / 2) * size_t(kBgW / 4) + size_t(bx / 2)];
            // Height alone takes t from 0 to 0.85, dark at the top and red at the bottom; the
            // smoke then moves it by up to about 0.2 either way, which bends the bands of colour.
            float t = float(by) / (kBgH / 2) * 0.85f + (n - 0.5f) * 0.4f;
            fill(b, bx * 2, by * 2, 2, 2, ramp(sky, t, bx, by, 0.35f));
        }
    // Embers drifting up, a few with a soft halo.
    for (int i = 0; i < 90; ++i) {
        int x = int(rnd(i, 0, 172) * kBgW), y = int(rnd(i, 1, 172) * kBgH);
        float heat = rnd(i, 2, 172);
        Color core = heat > 0.7f ? hex(0xffe08a) : hex(0xff9a3c);
        // The halo covers the ember's own pixel too, so it must go down before the core. Its limit
        // lies above the one for the pale core, so an orange ember never has a halo.
        if (heat > 0.8f)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    over(b, wrap(x + dx, kBgW), y + dy, hex(0xff6a2a, 90));
        put(b, x, y, core);
        if (heat > 0.5f)
            put(b, x, y - 1, darker(core, 0.3f));
    }
    return b;
}

Bitmap bgNetherRocks() {
    Bitmap b(kBgW, kBgH);
    // Two rows of jagged rock: the far one hazy red, the near one dark, lit from the lava below.
    struct Row {
        // count is the number of crags and step the width of a terrain column. The glow at the end
        // also uses step == 8 to know the near row, so changing that row's step would halve its
        // light.
        int count, step;
        float base, height, slope;
        uint32_t seed;
        std::vector<Color> body;
        Color rim, rimUnder;
    };
    const Row rows[] = {
        {9,
         4,
         176,
         78,
         1.5f,
         181,
         {hex(0x3a0e12), hex(0x421114), hex(0x4a1416)},
         hex(0x6e2620),
         hex(0x561c1a)},
        {6,
         8,
         212,
         70,
         1.0f,
         182,
         {hex(0x1a0608), hex(0x21080a), hex(0x290b0c)},
         hex(0xff8a3a),
         hex(0xc0481a)},
    };
    // The far row comes first, so the near one covers it where they overlap.
    for (const Row& r : rows) {
        std::vector<int> top(kBgW);
        for (int x = 0; x < kBgW; ++x) {
            int c = column(x, r.step);
            float y = r.base + 8 * periodicWave(c, 3, float(r.seed));
            for (int i = 0; i < r.count; ++i) {
                // Each crag has its own slot of the width and stands between 0.2 and 0.8 of it, so
                // crags are irregular but never bunch up on one spot.
                float cx = (float(i) + 0.2f + rnd(i, 0, r.seed) * 0.6f) * kBgW / float(r.count);
                float h = r.height * (0.5f + 0.5f * rnd(i, 1, r.seed));
                // Distance round the wrap, so a crag near one side carries on at the other.
                float d = std::abs(float(c) - cx);
                d = std::min(d, float(kBgW) - d);
                // One draw per terrain column and crag makes the flank 1 to 1.6 times as steep,
                // differently at every step, which gives the jagged edge. It uses c, not x, so the
                // column at the join matches on both sides.
                float jag = 1.0f + 0.6f * rnd(c / r.step, i, r.seed + 1);
                // Keeps the highest of the ground line and all the crags, since a smaller y is
                // higher. In the far row a crag of full height peaks at 176 - 78 = 98, and its
                // flank drops by 1.5 to 2.4 pixels per pixel.
                y = std::min(y, r.base - h + d * r.slope * jag);
            }
            top[size_t(x)] = int(y) / 4 * 4;
        }
        // One draw per 4x4 block, worked out once per row of rock and looked up for each pixel
        // below.
        std::vector<float> grain(size_t(kBgW / 4) * size_t(kBgH / 4));
        for (size_t i = 0; i < grain.size(); ++i)
            grain[i] = rnd(int(i % (kBgW / 4)), int(i / (kBgW / 4)), r.seed + 3);
        for (int x = 0; x < kBgW; ++x)
            for (int y = std::max(0, top[size_t(x)]); y < kBgH; ++y) {
                float t = grain[size_t(y / 4) * size_t(kBgW / 4) + size_t(x / 4)];
                Color c = r.body[t < 0.5f ? 0 : t < 0.85f ? 1 : 2];
                // Depth is counted from this column's own top, so the lit rim, two rows bright and
                // two rows dimmer, follows every step of the outline.
                int depth = y - top[size_t(x)];
                if (depth < 2)
                    c = r.rim;
                else if (depth < 4)
                    c = r.rimUnder;
                // Lava glow rising from below the picture.
                if (y > 196)
                    c = tone(c, hex(0xc0481a),
                             float(y - 196) / 60.0f * (r.step == 8 ? 0.5f : 0.25f));
                put(b, x, y, c);
            }
    }
    return b;
}

}  // namespace content::art
