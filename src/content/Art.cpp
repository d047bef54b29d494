/*
 * Paints the game's pictures in code and hands them out as sprites and animation controllers.
 * makeAll walks a catalogue that pairs names with functions painting a Bitmap, and adds the
 * pictures the TextureStore lacks. sprite, runnerController and loopController then find pictures
 * by those names, so makeAll has to run before them. The painters share helpers for colour, noise
 * and pixel writing, while characters go through Figure, which also tracks the depth of their
 * parts. What looks random is hashed from positions and fixed seeds, so a picture repeats from run
 * to run.
 */
#include "content/Art.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string_view>
#include <vector>

namespace content::art {
namespace {

using engine::Bitmap;
using engine::Color;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kWorldPpu = 32;
constexpr float kBackgroundPpu = 256.0f / 12.0f;  // 256 pixels cover the screen's 12 m
constexpr int kPortraitScale = 4;                 // menus show the runner big and crisp
constexpr int kUiScale = 4;                       // one icon pixel is 4 canvas pixels

// ---------------------------------------------------------------------------------------------
// Colours. Light and shadow lean warm and cool instead of white and black, which keeps the
// shaded colours rich; kInk is the one outline colour of every picture.

constexpr Color hex(uint32_t rgb, uint8_t a = 255) {
    // Shifts bind tighter than &, so each byte is moved down first and masked afterwards: 0xfff4d6
    // gives 255, 244 and 214.
    return {uint8_t(rgb >> 16 & 0xff), uint8_t(rgb >> 8 & 0xff), uint8_t(rgb & 0xff), a};
}

constexpr Color kInk = hex(0x1a1220);
constexpr Color kLight = hex(0xfff4d6);
constexpr Color kShadow = hex(0x1e1633);
constexpr Color kClear{0, 0, 0, 0};

// Integer blending, t in 256ths: every pixel of every picture comes through here.
uint8_t lerp8(uint8_t a, uint8_t b, int t) {
    // The 128 rounds to the nearest value before the shift drops 8 bits. From 0 to 255 at t = 128
    // the sum is 32640 + 128 = 32768, which gives 128. At t = 256 the result is exactly b, also
    // when b is below a and the shifted value is negative.
    return uint8_t(int(a) + (((int(b) - int(a)) * t + 128) >> 8));
}

Color mix(Color a, Color b, float t) {
    // t is clamped first, so a share outside 0..1 gives one of the two colours instead of wrapping
    // a byte. It is then cut down to whole 256ths: 0.14 becomes 35.
    int w = int(std::clamp(t, 0.0f, 1.0f) * 256.0f);
    return {lerp8(a.r, b.r, w), lerp8(a.g, b.g, w), lerp8(a.b, b.b, w), lerp8(a.a, b.a, w)};
}

// Blends only the colour channels and puts c's own alpha back, so shading a clear pixel leaves it
// clear. Figure::limb relies on this: it shades whatever its painter returns and leaves it to plot
// to drop pixels of alpha 0.
Color tone(Color c, Color toward, float t) {
    Color m = mix(c, toward, t);
    m.a = c.a;
    return m;
}
Color lighter(Color c, float t) {
    return tone(c, kLight, t);
}
Color darker(Color c, float t) {
    return tone(c, kShadow, t);
}
Color withAlpha(Color c, uint8_t a) {
    c.a = a;
    return c;
}

// ---------------------------------------------------------------------------------------------
// Deterministic noise: everything is a function of the pixel and a fixed seed.

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    // Seed 0 still contributes something because of the + 1. The multiplications are unsigned and
    // wrap by definition, which is part of the mixing. A change to any of these constants changes
    // the pictures that are built on noise.
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ (seed + 1) * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// 0..1
float rnd(int x, int y, uint32_t seed) {
    // Keeps the top 24 bits of the hash and divides by 2 to the 24th. A float holds 24 bits
    // exactly, so the result stays below 1, and callers can write int(rnd(...) * 3) and get 0, 1
    // or 2 but not 3.
    return float(hash(uint32_t(x), uint32_t(y), seed) >> 8) / 16777216.0f;
}

// The % operator keeps the sign of its left side, so -1 % 512 is -1, and adding n turns that into
// 511. n must be above 0.
int wrap(int v, int n) {
    int m = v % n;
    return m < 0 ? m + n : m;
}

// Smooth noise in 0..1 on a lattice `cell` pixels apart that repeats every `cells` lattice
// points in x (a power of two), so pictures built on it join up when tiled sideways.
float smoothNoise(float x, float y, int cell, int cells, uint32_t seed) {
    // cells - 1 serves as a bit mask further down, and masking equals a modulo only for powers of
    // two. The mask also sends lattice column -1 to the last column, so coordinates left of the
    // picture work.
    assert(cells > 0 && (cells & (cells - 1)) == 0);
    float inv = 1.0f / float(cell);
    float gx = x * inv, gy = y * inv;
    // Uses floor and not a plain cast because lavaFrame samples at negative positions. A cast
    // rounds towards zero, which would fold the cells on both sides of zero into one.
    int x0 = int(std::floor(gx)), y0 = int(std::floor(gy));
    float fx = gx - float(x0), fy = gy - float(y0);
    // Eases the fraction with 3f² - 2f³, whose slope is zero at both ends, so that the lattice
    // doesn't show as creases. A fraction of 0.25 becomes 0.156.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // Only the x index is wrapped. y0 enters the hash as it is, so the noise repeats sideways but
    // has no vertical period.
    int i0 = x0 & (cells - 1), i1 = (x0 + 1) & (cells - 1);
    float a = rnd(i0, y0, seed), b = rnd(i1, y0, seed), c = rnd(i0, y0 + 1, seed),
          d = rnd(i1, y0 + 1, seed);
    // Bilinear blending, multiplied out. With fx and fy both 1 the terms cancel down to d, the far
    // corner's value, and with both 0 only a is left.
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// Octaves of smooth noise, repeating every `period` pixels in x, halving the cell each time.
float fractal(float x, float y, int cell, int period, uint32_t seed, int octaves) {
    float sum = 0, total = 0, weight = 1;
    // The lattice count doubles as the cell halves, so cell times cells stays equal to the period
    // and each octave joins up over the same width. A period of 32 with a cell of 16 gives 2, 4
    // and 8 cells. The quotient has to be a power of two for the assert in smoothNoise to hold.
    int cells = period / cell;
    for (int o = 0; o < octaves && cell >= 1; ++o, cell /= 2, cells *= 2, weight *= 0.5f) {
        // The seed moves on by 101 for each octave, otherwise the finer octaves would reuse the
        // lattice values of the first.
        sum += weight * smoothNoise(x, y, cell, cells, seed + uint32_t(o) * 101u);
        total += weight;
    }
    // Dividing by the summed weights keeps the result in 0..1; three octaves weigh 1 + 0.5 + 0.25
    // = 1.75.
    return sum / total;
}

// Ordered dither threshold in 0..1: blends two colours in a regular pixel pattern.
float bayer(int x, int y) {
    // The added half puts the thresholds between 0.031 and 0.969. A share of 0 therefore lights no
    // pixel and a share of 1 lights all of them.
    static constexpr int kMatrix[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (float(kMatrix[y & 3][x & 3]) + 0.5f) / 16.0f;  // & 3 is mod 4, negatives too
}

// A colour from a ramp (dark to light) at t in 0..1, dithered between neighbouring steps over
// the last `soft` share of each step (1: all the way, smaller: flat bands with dithered edges).
Color ramp(const std::vector<Color>& steps, float t, int x, int y, float soft = 1) {
    // The cap of 0.999 keeps i below the last index, so a next step exists to dither towards. With
    // 6 steps s is at most 0.999 * 5 = 4.995.
    float s = std::clamp(t, 0.0f, 0.999f) * float(steps.size() - 1);
    int i = int(s);
    // The first 1 - soft of a step gives f at or below zero and so a flat colour; the rest is
    // stretched to 0..1 and dithered. With soft = 0.4 and s = 2.8, f is (0.8 - 0.6) / 0.4 = 0.5,
    // so half the pixels take step 3. soft must not be 0.
    float f = (s - float(i) - (1 - soft)) / soft;
    bool up = f > bayer(x, y) && i + 1 < int(steps.size());
    return steps[size_t(up ? i + 1 : i)];
}

// ---------------------------------------------------------------------------------------------
// Painting on bitmaps.

bool inside(const Bitmap& b, int x, int y) {
    return x >= 0 && y >= 0 && x < b.width && y < b.height;
}

// Pixels are read and written here in Bitmap's documented format, inline, as the pictures are
// made pixel by pixel. Writes off the picture are dropped; reads off it give transparent.
uint32_t pack(Color c) {
    // Alpha sits in the lowest byte, which is why the mask and outline code below can test opacity
    // with p & 0xff without unpacking the colour.
    return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | uint32_t(c.a);
}

Color unpack(uint32_t p) {
    return {uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
}

// Replaces the pixel, alpha included. Use over where a translucent colour should let the pixel
// beneath show through.
inline void put(Bitmap& b, int x, int y, Color c) {
    if (inside(b, x, y))
        b.pixels[size_t(y) * size_t(b.width) + size_t(x)] = pack(c);
}

inline Color at(const Bitmap& b, int x, int y) {
    return inside(b, x, y) ? unpack(b.pixels[size_t(y) * size_t(b.width) + size_t(x)]) : kClear;
}

// Source-over blending.
void over(Bitmap& b, int x, int y, Color c) {
    if (!inside(b, x, y) || c.a == 0)
        return;
    if (c.a == 255) {
        put(b, x, y, c);
        return;
    }
    Color d = at(b, x, y);
    float sa = float(c.a) / 255.0f, da = float(d.a) / 255.0f;
    // Pixels are stored with unmultiplied colour, so each channel is weighted by its opacity and
    // then divided by the combined opacity. oa is above 0 because a fully clear c has already
    // returned. On an empty pixel da is 0, so the source colour comes through unchanged.
    float oa = sa + da * (1 - sa);
    auto ch = [&](uint8_t s, uint8_t t) {
        return uint8_t(std::lround((float(s) * sa + float(t) * da * (1 - sa)) / oa));
    };
    put(b, x, y, {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), uint8_t(std::lround(oa * 255))});
}

// The loop bounds clip the rectangle, so it may hang off any side of the picture. Like put, it
// overwrites and doesn't blend.
void fill(Bitmap& b, int x, int y, int w, int h, Color c) {
    for (int j = std::max(0, y); j < std::min(b.height, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(b.width, x + w); ++i)
            b.pixels[size_t(j) * size_t(b.width) + size_t(i)] = pack(c);
}

// Goes through over, so clear source pixels leave dst untouched and translucent ones tint it.
// Parts that fall outside dst are dropped.
void blit(Bitmap& dst, const Bitmap& src, int x, int y) {
    for (int j = 0; j < src.height; ++j)
        for (int i = 0; i < src.width; ++i)
            over(dst, x + i, y + j, at(src, i, j));
}

Bitmap scaled(const Bitmap& src, int k) {
    Bitmap out(src.width * k, src.height * k);
    const size_t w = size_t(out.width);
    for (int y = 0; y < src.height; ++y) {
        // row is the first of the k output rows made from source row y. It is filled by repeating
        // each source pixel k times and then copied into the k - 1 rows below it, so k has to be a
        // whole number of at least 1.
        uint32_t* row = &out.pixels[size_t(y * k) * w];
        for (size_t x = 0; x < w; ++x)
            row[x] = src.pixels[size_t(y) * size_t(src.width) + x / size_t(k)];
        for (int r = 1; r < k; ++r)
            std::copy(row, row + w, row + size_t(r) * w);
    }
    return out;
}

// Half opacity is the dividing line between shape and background here, in solidMask and in
// thickOutline; keep the three equal. Fainter pixels, such as an icon's shadow, count as empty.
bool solid(const Bitmap& b, int x, int y) {
    return at(b, x, y).a >= 128;
}

// Which pixels are solid, with a clear border of one pixel all round so that neighbours can be
// looked at without bounds checks. Row length is width + 2.
std::vector<uint8_t> solidMask(const Bitmap& b) {
    const size_t stride = size_t(b.width) + 2;
    std::vector<uint8_t> mask(stride * (size_t(b.height) + 2));
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            mask[(size_t(y) + 1) * stride + size_t(x) + 1] =
                (b.pixels[size_t(y) * size_t(b.width) + size_t(x)] & 0xff) >= 128;
    return mask;
}

// Rings every shape with `ink` on the empty pixels beside it (diagonals too when asked).
void outline(Bitmap& b, Color ink, bool diagonals = false) {
    // The mask is taken before any ink is written. Testing the live picture would count fresh ink
    // as shape and let the ring spread along the scan.
    const std::vector<uint8_t> mask = solidMask(b);
    const size_t stride = size_t(b.width) + 2;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const uint8_t* m = &mask[(size_t(y) + 1) * stride + size_t(x) + 1];
            if (*m)
                continue;
            // Offsets of 1 look sideways and offsets of stride look at the rows above and below;
            // the mask's border makes these reads valid at the picture's edge. Ink can only land
            // inside the picture, so a shape that touches the side gets no ring there. The
            // painters leave a free pixel for it.
            bool edge = m[-1] | m[1] | m[-std::ptrdiff_t(stride)] | m[stride];
            if (!edge && diagonals)
                edge = m[-std::ptrdiff_t(stride) - 1] | m[-std::ptrdiff_t(stride) + 1] |
                       m[stride - 1] | m[stride + 1];
            if (edge)
                over(b, x, y, ink);
        }
}

// Rings every shape with a band of `ink` `width` pixels wide (square corners, as blocks have).
void thickOutline(Bitmap& b, Color ink, int width) {
    const int w = b.width, h = b.height;
    // A square dilation: running counts along each row, then along each column.
    std::vector<int> near(b.pixels.size());
    // run[i] counts the set pixels before position i, so subtracting two entries counts a whole
    // window in one step whatever its width. At x = 4 with width 2, run[7] - run[2] counts pixels
    // 2 to 6. run[0] is not written after construction and stays 0, hence the extra entry.
    std::vector<int> run(size_t(std::max(w, h)) + 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            run[size_t(x) + 1] =
                run[size_t(x)] + ((b.pixels[size_t(y) * size_t(w) + size_t(x)] & 0xff) >= 128);
        for (int x = 0; x < w; ++x)
            near[size_t(y) * size_t(w) + size_t(x)] =
                run[size_t(std::min(w, x + width + 1))] - run[size_t(std::max(0, x - width))];
    }
    // A positive near value means a solid pixel lies within width sideways; counting those along
    // the column extends the reach to a square. near is complete before the first ink is written,
    // so the ink can't widen the band.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            run[size_t(y) + 1] = run[size_t(y)] + (near[size_t(y) * size_t(w) + size_t(x)] > 0);
        for (int y = 0; y < h; ++y) {
            uint32_t& p = b.pixels[size_t(y) * size_t(w) + size_t(x)];
            if ((p & 0xff) < 128 &&
                run[size_t(std::min(h, y + width + 1))] - run[size_t(std::max(0, y - width))] > 0)
                p = pack(ink);
        }
    }
}

// A 1-pixel line of `c` from a to b (pixel centres).
void line(Bitmap& b, float ax, float ay, float bx, float by, Color c) {
    // The step count exceeds the longer side, so neighbouring samples are less than a pixel apart
    // and the line has no gaps. The + 1 also keeps the division below valid when both ends
    // coincide.
    int steps = int(std::ceil(std::max(std::abs(bx - ax), std::abs(by - ay)))) + 1;
    for (int i = 0; i <= steps; ++i) {
        float t = float(i) / float(steps);
        put(b, int(std::floor(ax + (bx - ax) * t)), int(std::floor(ay + (by - ay) * t)), c);
    }
}

void disc(Bitmap& b, float cx, float cy, float r, Color c) {
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
        for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
            // Distances are measured from pixel centres, hence the 0.5. A radius of 1 round a
            // whole-number centre covers a 2x2 block, whose centres lie 0.5 away in each
            // direction, while the next ones lie 1.5 away.
            float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            if (dx * dx + dy * dy <= r * r)
                put(b, x, y, c);
        }
}

// ---------------------------------------------------------------------------------------------
// Characters are drawn part by part. Each pixel remembers the depth of the part that drew it, so
// a part in front gets a dark seam where it overlaps one behind; then the whole figure is inked.

struct Figure {
    Bitmap image;
    // Has one entry per pixel of image, and -1 means that no part has drawn there. The two must be
    // moved together, as settle does, or the seams land in the wrong place.
    std::vector<int8_t> depth;

    Figure(int w, int h) : image(w, h), depth(size_t(w) * size_t(h), -1) {}

    // Depth doesn't hide anything here: a later part covers an earlier one whatever its d. Parts
    // must therefore be drawn back to front, and d only decides where finish puts seams.
    void plot(int x, int y, Color c, int d) {
        if (!inside(image, x, y) || c.a == 0)
            return;
        put(image, x, y, c);
        depth[size_t(y) * size_t(image.width) + size_t(x)] = int8_t(d);
    }

    int depthAt(int x, int y) const {
        return inside(image, x, y) ? depth[size_t(y) * size_t(image.width) + size_t(x)] : -1;
    }

    // A box `w` wide and `len` long hanging from (px, py), turned by `degrees` (0 points down,
    // positive swings towards +x). paint(u, v) gives the colour at u (0..1 across, from the -x
    // side) and v (pixels along); the box adds its own rim light and shade.
    template <class Paint>
    void limb(float px, float py, float w, float len, float degrees, int d, bool behind,
              Paint paint) {
        // y grows downwards, so at 0 degrees the limb runs along (0, 1) and its front side is +x.
        // At 90 degrees it points along +x and its front side faces up.
        float a = degrees * kPi / 180.0f;
        float ax = std::sin(a), ay = std::cos(a);  // along the limb
        float nx = ay, ny = -ax;                   // across, towards the limb's front
        // The box's bounding rectangle, from its four corners.
        float xs[4], ys[4];
        for (int i = 0; i < 4; ++i) {
            // The first two corners lie at the joint and the last two at the far end, with odd
            // ones on the front side.
            float along = i < 2 ? 0 : len, across = i % 2 ? w / 2 : -w / 2;
            xs[i] = px + ax * along + nx * across;
            ys[i] = py + ay * along + ny * across;
        }
        int x0 = int(std::floor(*std::min_element(xs, xs + 4))) - 1;
        int x1 = int(std::ceil(*std::max_element(xs, xs + 4))) + 1;
        int y0 = int(std::floor(*std::min_element(ys, ys + 4))) - 1;
        int y1 = int(std::ceil(*std::max_element(ys, ys + 4))) + 1;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                float dx = float(x) + 0.5f - px, dy = float(y) + 0.5f - py;
                // Projects the pixel centre on the limb's two axes: v is the distance from the
                // joint and u the offset across. The bounds include one end only, so an upright
                // limb 6 wide gets exactly 6 columns.
                float v = dx * ax + dy * ay, u = dx * nx + dy * ny;
                if (v < 0 || v >= len || u < -w / 2 || u >= w / 2)
                    continue;
                float u01 = (u + w / 2) / w;
                Color c = paint(u01, v);
                // 1 / w is one pixel's share of the width, so the light falls on the rear column
                // and the shade on the front one, however wide the limb is.
                if (u01 < 1 / w)
                    c = lighter(c, 0.14f);
                else if (u01 >= 1 - 1 / w)
                    c = darker(c, 0.2f);
                // This extra shadow comes on top of the edge shading and sets the far arm and leg
                // apart from the near ones, which use the same painter.
                if (behind)
                    c = darker(c, 0.3f);
                plot(x, y, c, d);
            }
    }

    template <class Paint>
    void box(int x0, int y0, int w, int h, int d, Paint paint) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Color c = paint(x, y);
                // A painter can leave holes by returning a clear colour, as the skeleton does at
                // its waist. In such pixels the image and the depth of what was drawn before are
                // kept.
                if (c.a == 0)
                    continue;
                if (y == 0 || x == 0)
                    c = lighter(c, 0.12f);
                else if (x == w - 1 || y == h - 1)
                    c = darker(c, 0.18f);
                plot(x0 + x, y0 + y, c, d);
            }
    }

    // A strip swept from (sx, sy) along `degrees` (0 down, positive towards +x), `w0` wide at
    // the root and `w1` at the tip, rippling with `phase`: capes, ribbons.
    template <class Paint>
    void strip(float sx, float sy, float len, float w0, float w1, float degrees, float phase, int d,
               Paint paint) {
        float a = degrees * kPi / 180.0f;
        float ax = std::sin(a), ay = std::cos(a), nx = ay, ny = -ax;
        // Steps of 0.35 pixels both along and across keep a turned strip free of holes. Several
        // samples hit the same pixel and the last one wins.
        for (float s = 0; s < len; s += 0.35f) {
            float k = s / len;
            float w = w0 + (w1 - w0) * k;
            // The ripple is scaled by k, the share of the length covered, so the root stays fixed
            // and the tip moves by up to 1.4 pixels either way.
            float wave = 1.4f * std::sin(phase + s * 0.45f) * k;
            for (float t = -w / 2; t < w / 2; t += 0.35f) {
                float x = sx + ax * s + nx * (t + wave), y = sy + ay * s + ny * (t + wave);
                plot(int(std::floor(x)), int(std::floor(y)), paint((t + w / 2) / w, s, k), d);
            }
        }
    }

    // Moves the drawing up or down so that its lowest pixel sits on `row`.
    void settle(int row) {
        // i rises row by row, so the last drawn pixel found is in the lowest row. With the lowest
        // at 50 and row 52, the drawing moves down by 2. A figure with nothing drawn keeps -1 and
        // is left alone.
        int lowest = -1;
        for (size_t i = 0; i < depth.size(); ++i)
            if (depth[i] >= 0)
                lowest = int(i / size_t(image.width));
        int shift = row - lowest;
        if (lowest < 0 || shift == 0)
            return;
        const size_t w = size_t(image.width);
        Bitmap moved(image.width, image.height);
        std::vector<int8_t> movedDepth(depth.size(), -1);
        for (int y = 0; y < image.height; ++y) {
            // Each target row fetches its source from shift rows higher. Rows without a source
            // stay clear with depth -1, and whatever is pushed past the edge is lost.
            int from = y - shift;
            if (from < 0 || from >= image.height)
                continue;
            for (size_t x = 0; x < w; ++x) {
                moved.pixels[size_t(y) * w + x] = image.pixels[size_t(from) * w + x];
                movedDepth[size_t(y) * w + x] = depth[size_t(from) * w + x];
            }
        }
        image = std::move(moved);
        depth = std::move(movedDepth);
    }

    Bitmap finish() {
        // Seams go into a copy, so the figure itself stays as it was. A pixel is darkened when one
        // of its four neighbours belongs to a part further forward, so the line falls on the part
        // behind.
        Bitmap out = image;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                int d = depth[size_t(y) * size_t(image.width) + size_t(x)];
                if (d < 0)
                    continue;
                if (depthAt(x - 1, y) > d || depthAt(x + 1, y) > d || depthAt(x, y - 1) > d ||
                    depthAt(x, y + 1) > d)
                    put(out, x, y, darker(at(image, x, y), 0.38f));
            }
        // The ink comes last, since it needs the finished silhouette. The painters settle their
        // figures on the second-lowest row to leave the bottom one for it.
        outline(out, kInk);
        return out;
    }
};

// ---------------------------------------------------------------------------------------------
// The runner: six skins on one blocky body, seen from the side, running right.

enum class Headwear { Hair, Helmet, HardHat, Hood, Wizard, Viking };
enum class Back { None, Cape, Ribbon };

// One runner's looks. head chooses the head painter and also the clothes in torsoPixel, so it
// stands for the whole costume. Each costume uses the colours in its own way: under
// Headwear::Helmet, shirt is the metal of the helmet and hair is the plume.
struct Skin {
    const char* controller;
    Headwear head;
    Back back;
    Color skin, hair, eye;
    Color shirt, detail, sleeve, hand, pants, shoes, backColor, accent;
    int sleeveLength;  // pixels of sleeve before the hand shows
};

// Indexed by skin number minus one. The catalogue and runnerController both count on six entries
// in this order, and the catalogue's painters keep references into this array.
const Skin kSkins[6] = {
    // The default hero: brown hair, teal shirt, indigo trousers.
    {"default", Headwear::Hair, Back::None, hex(0xd9a066), hex(0x4a2e19), hex(0x3b5bdb),
     hex(0x26a9a6), hex(0x1d8280), hex(0x26a9a6), hex(0xd9a066), hex(0x3d4aa8), hex(0x5c5a66),
     kClear, kClear, 9},
    // Korvak: an iron knight with a plumed helmet and a red cape.
    {"korvak", Headwear::Helmet, Back::Cape, hex(0xe8b48a), hex(0xd23b33), hex(0x20202a),
     hex(0xb3bcc8), hex(0xc8322d), hex(0x8f99a6), hex(0x767e8b), hex(0x59606c), hex(0x3c4049),
     hex(0xb3262b), hex(0xe3b341), 10},
    // Bilmo: a miner with a yellow hard hat and lamp, a ginger beard and brown overalls.
    {"bilmo", Headwear::HardHat, Back::None, hex(0xf0bf94), hex(0xd9702b), hex(0x2a2a2a),
     hex(0xc8413a), hex(0x8b5a2b), hex(0xc8413a), hex(0xf0bf94), hex(0x8b5a2b), hex(0x3b2a1e),
     kClear, hex(0xf2c230), 6},
    // Darvu: a ninja in black with a violet headband whose tails stream behind.
    {"darvu", Headwear::Hood, Back::Ribbon, hex(0x9a6444), hex(0x2a2733), hex(0xb66cff),
     hex(0x34303f), hex(0x8e44c8), hex(0x34303f), hex(0x2a2733), hex(0x2d2a37), hex(0x1d1b24),
     hex(0x9b4fd6), hex(0x8e44c8), 10},
    // Quilto: a wizard with a tall starry hat, a white beard and a blue robe.
    {"quilto", Headwear::Wizard, Back::None, hex(0xf2c7a5), hex(0xeeeef6), hex(0x2a2a2a),
     hex(0x3656c8), hex(0xf2c94c), hex(0x3656c8), hex(0xf2c7a5), hex(0x2b3f99), hex(0x5b3a26),
     kClear, hex(0xffd84a), 10},
    // Farnek: a viking with a horned gold helmet, a red braided beard and a green tunic.
    {"farnek", Headwear::Viking, Back::None, hex(0xf0b68a), hex(0xc1441f), hex(0x2e6b3a),
     hex(0x4f8a2a), hex(0xa07a50), hex(0x4f8a2a), hex(0xf0b68a), hex(0x6b4a2e), hex(0x8a6a48),
     kClear, hex(0xd9ab3f), 4},
};

struct Pose {
    float frontLeg = 0, backLeg = 0, frontArm = 0, backArm = 0;  // degrees, + swings forward
    int lean = 0;                                                // head pushed forward, pixels
    float backAngle = 8;  // where a cape or ribbon streams: 0 hangs down, 90 straight behind
    float phase = 0;      // ripple of capes and ribbons
};

// With straight legs the figure just fits: the feet end on row 52, leg, torso and head take 14
// rows each and reach up to row 11, and the wizard's hat adds 10 more up to row 1. Rows 0 and 53
// are left for the outline, so a taller hat or a longer leg needs a taller picture.
constexpr int kRunnerW = 32, kRunnerH = 54;
constexpr int kLegLen = 14, kLegW = 6, kTorsoW = 8, kTorsoH = 14, kHead = 14;
constexpr int kArmLen = 13, kArmW = 5;

// Depths, back to front.
enum Depth { kBack = 1, kBackArm, kBackLeg, kFrontLeg, kTorso, kHeadD, kHat, kBeard, kFrontArm };

// hx and hy are head pixels from 0 to 13, with the face on the high-hx side. The head painters
// return their hair, beard or helmet first and come here for what is left uncovered.
Color faceBase(const Skin& s, int hx, int hy) {
    // Both eyes show, the far one near the front edge: the runner looks where it runs.
    if (hy == 6 || hy == 7) {
        // The whites are at columns 7 and 11 and the pupils one column further forward, so both
        // eyes look ahead.
        if (hx == 7 || hx == 11)
            return hex(0xf4f4f4);
        if (hx == 8 || hx == 12)
            return s.eye;
    }
    if (hy == 10 && hx >= 9 && hx <= 11)
        return darker(s.skin, 0.45f);
    if (hy == 8 && hx == 10)
        return darker(s.skin, 0.15f);
    if (hx == 5 && (hy == 7 || hy == 8))
        return darker(s.skin, 0.2f);  // ear
    return s.skin;
}

// Paints a head in head pixels: (0, 0) is the top-left of the head, +x faces forward.
struct HeadPen {
    Figure& f;
    const Skin& s;
    int x0, y0;
    template <class Paint>
    void head(Paint paint) const {
        f.box(x0, y0, kHead, kHead, kHeadD, paint);
    }
    // Coordinates may leave the head: negative rows lie above it and rows from 14 on lie over the
    // chest. Call head first, since it would paint over dots placed earlier.
    void dot(int hx, int hy, Color c, int d) const { f.plot(x0 + hx, y0 + hy, c, d); }
};

// Short hair over the crown and the back of the head.
void hairHead(const HeadPen& p) {
    const Skin& s = p.s;
    p.head([&](int hx, int hy) {
        // The rows above the brow are solid hair, and row 3 is broken into a fringe: columns 0 to
        // 6, then single strands at 9 and 13. The last two conditions let the hair run further
        // down at the back.
        bool hair = hy <= 2 || (hy == 3 && (hx <= 6 || hx == 9 || hx == 13)) ||
                    (hx <= 4 && hy <= 8) || (hx <= 2 && hy <= 10);
        Color c = hair ? s.hair : faceBase(s, hx, hy);
        // The noise uses head coordinates, so the light strands stay in place on the head from one
        // frame to the next.
        if (hair && rnd(hx, hy, 11) < 0.25f)
            c = lighter(c, 0.12f);
        return c;
    });
}

// A knight's closed helmet with a slit visor and a plume.
void helmetHead(const HeadPen& p) {
    const Skin& s = p.s;
    p.head([&](int hx, int hy) {
        // The helmet takes the shirt's colour, which torsoPixel uses for the breastplate as well,
        // so the two match.
        Color metal = s.shirt;
        if (hy == 6 || hy == 7)
            return hx >= 5 ? hex(0x1c1c24) : metal;
        if ((hx == 10 || hx == 12) && (hy == 10 || hy == 12))
            return hex(0x1c1c24);
        if (hx == 4 && hy > 1)
            return lighter(metal, 0.35f);  // the helmet's seam
        if (hy == 13)
            return darker(metal, 0.2f);
        return metal;
    });
    // A red plume sweeping back from the crown.
    for (int r = 1; r <= 4; ++r)
        for (int hx = std::max(0, 5 - 2 * r); hx <= 10 - 2 * r + (r == 1 ? 1 : 0); ++hx)
            p.dot(hx - (r > 2 ? 1 : 0), -r, r == 1 ? darker(s.hair, 0.15f) : s.hair, kHat);
    p.dot(6, -1, lighter(s.hair, 0.2f), kHat);
}

// A miner's hard hat with its lamp, over a bushy beard.
void hardHatHead(const HeadPen& p) {
    const Skin& s = p.s;
    p.head([&](int hx, int hy) {
        if (hy >= 9 && hx >= 5)  // beard, mouth showing through
            return hy == 10 && hx >= 10 && hx <= 11 ? hex(0x6a2c20)
                   : rnd(hx, hy, 5) < 0.3f          ? lighter(s.hair, 0.15f)
                                                    : s.hair;
        // These tests run after the beard's, so the sideburn and the hair at the back only fill
        // rows and columns that the beard left.
        if (hx >= 4 && hx <= 5 && hy >= 4)
            return s.hair;  // sideburn
        if (hx <= 3)
            return darker(s.hair, 0.25f);
        return faceBase(s, hx, hy);
    });
    for (int hx = 6; hx <= 13; ++hx)  // the beard spills over the chest
        p.dot(hx, 14, hx % 3 == 0 ? darker(s.hair, 0.2f) : s.hair, kBeard);
    for (int hx = 8; hx <= 12; ++hx)
        p.dot(hx, 15, s.hair, kBeard);
    // The hard hat: dome, brim and lamp.
    for (int hy = -3; hy <= 3; ++hy) {
        // Gives the span of columns for each row. The dome widens from 3..10 at the top to 0..13,
        // and row 3 is the brim, reaching -1 behind but 16 in front, so it juts out over the face.
        int from = hy == -3 ? 3 : hy == -2 ? 1 : 0, to = hy == -3 ? 10 : hy == -2 ? 12 : 13;
        if (hy == 3) {
            from = -1;
            to = 16;
        }
        for (int hx = from; hx <= to; ++hx) {
            Color c = s.accent;
            if (hy == 3)
                c = darker(c, 0.25f);
            else if (hy == -3 || (hy == -2 && hx < 5))
                c = lighter(c, 0.3f);
            else if (hx == 6)
                c = darker(c, 0.12f);
            p.dot(hx, hy, c, kHat);
        }
    }
    // kHat + 1 puts the lamp in front of the hat, so finish darkens the hat pixels round it. Only
    // the two front columns of the lower two rows are lit glass; the rest is its casing.
    for (int hy = -1; hy <= 1; ++hy)
        for (int hx = 10; hx <= 13; ++hx)
            p.dot(hx, hy, hx >= 12 && hy >= 0 ? hex(0xfff6b0) : hex(0x4a4a52), kHat + 1);
    p.dot(14, 0, hex(0xffffff), kHat + 1);
}

// A ninja's hood and mask, with the headband's knot.
void hoodHead(const HeadPen& p) {
    const Skin& s = p.s;
    p.head([&](int hx, int hy) {
        // This slit is the only skin the hood leaves open. The eyes sit on the same pixels as in
        // faceBase, with the row above them shaded by the hood.
        if (hy >= 5 && hy <= 8 && hx >= 6) {
            if ((hy == 6 || hy == 7) && (hx == 7 || hx == 11))
                return hex(0xf4f4f4);
            if ((hy == 6 || hy == 7) && (hx == 8 || hx == 12))
                return s.eye;
            return hy == 5 ? darker(s.skin, 0.25f) : s.skin;
        }
        if (hy == 3 || hy == 4)
            return hy == 3 ? lighter(s.accent, 0.15f) : s.accent;
        // Adding the coordinates makes diagonal lines, four pixels apart.
        if (hy >= 9 && (hx + hy) % 4 == 0)
            return lighter(s.hair, 0.1f);  // folds of the mask
        return s.hair;
    });
    for (int hx = 2; hx <= 11; ++hx)
        p.dot(hx, -1, s.hair, kHat);
    p.dot(-1, 3, s.accent, kHat);  // the headband's knot
    p.dot(-1, 4, darker(s.accent, 0.2f), kHat);
}

// A tall pointed hat with stars, white hair and a long beard.
void wizardHead(const HeadPen& p) {
    const Skin& s = p.s;
    p.head([&](int hx, int hy) {
        if (hx <= 4 && hy >= 3 && hy <= 9)
            return rnd(hx, hy, 3) < 0.3f ? darker(s.hair, 0.1f) : s.hair;
        if (hy == 5 && (hx == 7 || hx == 8 || hx == 11 || hx == 12))
            return s.hair;  // bushy brows
        if (hy >= 8 && hx >= 5)
            return hy == 9 && hx >= 8 ? darker(s.hair, 0.15f) : s.hair;
        return faceBase(s, hx, hy);
    });
    // A long pointed beard over the chest.
    for (int hy = 14; hy <= 20; ++hy) {
        // Integer division narrows the beard in steps: row 14 spans columns 6 to 13, and row 20
        // only 9 to 11.
        int from = 6 + (hy - 13) / 2, to = 13 - (hy - 14) / 3;
        for (int hx = from; hx <= to; ++hx)
            p.dot(hx, hy, rnd(hx, hy, 8) < 0.25f ? darker(s.hair, 0.12f) : s.hair, kBeard);
    }
    Color hat = darker(s.shirt, 0.1f);
    for (int hx = -2; hx <= 15; ++hx) {
        p.dot(hx, 1, hat, kHat);
        p.dot(hx, 2, darker(hat, 0.2f), kHat);
    }
    for (int hx = 0; hx <= 13; ++hx)
        p.dot(hx, 0, s.detail, kHat);  // gold band
    // The cone leans back as it rises and ends in a bent tip.
    for (int r = 1; r <= 10; ++r) {
        // half shrinks and centre drifts back with each row, and the extra term bends the tip from
        // row 8 on. At r = 10 half is 0.3 and centre 0.5, which leaves a single pixel at column 0.
        float half = 6.5f - 0.62f * float(r);
        float centre = 6.5f - 0.3f * float(r) - (r > 7 ? float(r - 7) : 0);
        for (int hx = int(std::floor(centre - half)); hx <= int(centre + half); ++hx)
            p.dot(hx, -r, float(hx) < centre - half + 1.5f ? lighter(hat, 0.15f) : hat, kHat);
    }
    Color star = s.accent;
    // Five dots form a plus centred on (6, -4); the two after them are small stars. Their depth is
    // above the hat's, so each gets a dark rim from finish.
    p.dot(6, -4, star, kHat + 1);
    p.dot(5, -4, star, kHat + 1);
    p.dot(6, -5, star, kHat + 1);
    p.dot(6, -3, star, kHat + 1);
    p.dot(7, -4, star, kHat + 1);
    p.dot(3, -1, star, kHat + 1);
    p.dot(9, -7, lighter(star, 0.4f), kHat + 1);
}

// A horned helmet with a nose guard, over a braided beard.
void vikingHead(const HeadPen& p) {
    const Skin& s = p.s;
    p.head([&](int hx, int hy) {
        // The beard is tested before the hair at the back, and the face gets only what both leave
        // free. The loose row and the braid below then continue the beard past the chin.
        if (hy >= 8 && hx >= 4)
            return hy == 9 && hx >= 8      ? darker(s.hair, 0.2f)
                   : rnd(hx, hy, 9) < 0.3f ? lighter(s.hair, 0.15f)
                                           : s.hair;
        if (hx <= 3 && hy >= 4)
            return s.hair;
        return faceBase(s, hx, hy);
    });
    // A braid with a gold bead hangs from the beard.
    for (int hy = 14; hy <= 17; ++hy)
        for (int hx = 9; hx <= 11; ++hx)
            p.dot(hx, hy,
                  hy == 16        ? s.accent
                  : (hx + hy) % 2 ? s.hair
                                  : darker(s.hair, 0.2f),
                  kBeard);
    for (int hx = 5; hx <= 13; ++hx)
        p.dot(hx, 14, s.hair, kBeard);
    Color gold = s.accent;
    for (int hy = -2; hy <= 4; ++hy) {
        int from = hy == -2 ? 3 : hy == -1 ? 1 : 0, to = hy == -2 ? 10 : hy == -1 ? 12 : 13;
        for (int hx = from; hx <= to; ++hx) {
            Color c = hy == 4 ? darker(gold, 0.25f) : hy <= -1 ? lighter(gold, 0.2f) : gold;
            // Every third column of the rim carries a rivet: 1, 4, 7, 10 and 13.
            if (hy == 4 && hx % 3 == 1)
                c = lighter(gold, 0.45f);  // rivets
            p.dot(hx, hy, c, kHat);
        }
    }
    for (int hy = 5; hy <= 8; ++hy)  // nose guard
        p.dot(13, hy, darker(gold, 0.1f), kHat);
    Color horn = hex(0xefe6cf);
    const int back[][2] = {{-1, 1}, {-2, 0}, {-2, -1}, {-3, -2}, {-3, -3}, {-3, -4}, {-2, -5}};
    for (auto [hx, hy] : back) {
        // kHat - 1 puts this horn behind the helmet, so its pixels that touch the helmet are
        // darkened into a seam. The near horn mirrors the same list with 13 - hx and has the
        // helmet's own depth, so no seam separates them.
        p.dot(hx, hy, horn, kHat - 1);
        p.dot(hx + 1, hy, darker(horn, 0.2f), kHat - 1);
    }
    for (auto [hx, hy] : back) {
        p.dot(13 - hx, hy, horn, kHat);
        p.dot(12 - hx, hy, lighter(horn, 0.2f), kHat);
    }
}

void drawHead(Figure& f, const Skin& s, int x0, int y0, const Pose& pose) {
    const HeadPen p{f, s, x0, y0};
    switch (s.head) {
        case Headwear::Hair:
            hairHead(p);
            break;
        case Headwear::Helmet:
            helmetHead(p);
            break;
        case Headwear::HardHat:
            hardHatHead(p);
            break;
        case Headwear::Hood:
            hoodHead(p);
            break;
        case Headwear::Wizard:
            wizardHead(p);
            break;
        case Headwear::Viking:
            vikingHead(p);
            break;
    }
    if (s.back == Back::Ribbon) {
        // Two tails of the headband, one long and one short, streaming together.
        float angle = pose.backAngle + 12;
        // The second tail is 4 pixels shorter, hangs 9 degrees nearer to straight down and ripples
        // 0.8 radians ahead, so the two don't move as one. The angle is negated because positive
        // angles swing towards +x and the tails stream backwards.
        for (int i = 0; i < 2; ++i)
            f.strip(
                float(x0) + 0.5f, float(y0) + 3.5f + float(i), 13.0f - float(i) * 4.0f, 1.6f, 1.6f,
                -angle + float(i) * 9, pose.phase + float(i) * 0.8f, kBack,
                [&](float, float, float) { return i ? darker(s.backColor, 0.2f) : s.backColor; });
    }
}

// tx runs 0 to 7 with 7 in front, and ty runs 0 to 13 downwards. Within a costume the first
// matching test wins, so belts, straps and collars have to stand before the plain shirt.
Color torsoPixel(const Skin& s, int tx, int ty) {
    switch (s.head) {
        case Headwear::Hair:
            if (ty <= 1 && tx >= 5)
                return s.skin;  // open collar
            return ty == kTorsoH - 1 ? s.detail : s.shirt;
        case Headwear::Helmet:
            if (ty == 9)
                return tx == 6 ? s.accent : hex(0x5a3b24);
            if (tx >= 2 && tx <= 6 && ty >= 2)
                return ty >= 12 ? s.accent : s.detail;
            return (tx + ty) % 5 == 0 ? lighter(s.shirt, 0.25f) : s.shirt;
        case Headwear::HardHat:
            if (ty >= 6 || (tx >= 3 && ty >= 3))
                return tx == 6 && ty == 4 ? s.accent : s.detail;
            if (tx == 3 || tx == 4)
                return s.detail;                                      // strap
            return (tx + ty) % 2 ? darker(s.shirt, 0.15f) : s.shirt;  // check shirt
        case Headwear::Hood:
            if (ty == 8 || ty == 9)
                return ty == 8 ? lighter(s.detail, 0.1f) : s.detail;
            // Integer division moves the strap forward one column every two rows: column 2 in rows
            // 0 and 1, column 7 in rows 10 and 11. The belt's test comes first and covers it in
            // rows 8 and 9.
            if (tx - ty / 2 == 2)
                return darker(s.shirt, 0.25f);  // a strap across the chest
            return s.shirt;
        case Headwear::Wizard:
            if (ty == 8)
                return s.detail;
            if (tx == kTorsoW - 1)
                return s.detail;
            return s.shirt;
        case Headwear::Viking:
            if (ty <= 2)
                return rnd(tx, ty, 4) < 0.4f ? lighter(s.detail, 0.2f) : s.detail;  // fur collar
            if (ty == 9 || ty == 10)
                return tx >= 5 && tx <= 6 ? s.accent : hex(0x5a3b24);
            return s.shirt;
    }
    return s.shirt;
}

// Computes where the joints go, then draws from back to front, because Figure::plot lets later
// parts cover earlier ones: cape, far arm, far leg, near leg, torso, head, near arm. Moving a call
// changes what hides what, even if its depth value stays the same.
Bitmap drawRunner(const Skin& s, const Pose& pose) {
    Figure f(kRunnerW, kRunnerH);
    const float cx = 16;
    const int ground = kRunnerH - 2;  // lowest body row; the outline takes the row below
    auto reach = [&](float deg) {
        // The drop from hip to the lowest corner of a swung leg: its length gives the cosine part
        // and half its width the sine part. At 38 degrees that is 14 * 0.788 + 3 * 0.616, about
        // 12.9 rows instead of 14. abs makes forward and backward swings count alike.
        float a = std::abs(deg) * kPi / 180.0f;
        return float(kLegLen) * std::cos(a) + float(kLegW) / 2 * std::sin(a);
    };
    // The hip as high as the longer leg reaches; settle() then puts the feet on the ground row.
    int hip =
        int(std::floor(float(ground + 1) - std::max(reach(pose.frontLeg), reach(pose.backLeg))));
    int torsoTop = hip - kTorsoH;
    int torsoX = int(cx) - kTorsoW / 2;
    int headX = int(cx) - kHead / 2 + pose.lean;
    int headY = torsoTop - kHead;
    float shoulderY = float(torsoTop) + 2.5f;

    auto arm = [&](float, float v) {
        // v counts pixels from the shoulder, so a sleeveLength of 9 on the 13-pixel arm leaves 4
        // pixels of hand.
        if (v < float(s.sleeveLength))
            return v < 2 && s.head == Headwear::Helmet ? lighter(s.sleeve, 0.2f) : s.sleeve;
        if (s.head == Headwear::Viking && v >= 8 && v < 10)
            return hex(0x6b4a2e);  // leather bracer
        return s.hand;
    };
    auto leg = [&](float, float v) {
        // The last three pixels are the shoe, the very last of them a darker sole. The cuffs take
        // the two pixels above the shoe.
        if (v >= float(kLegLen - 3))
            return v >= float(kLegLen - 1) ? darker(s.shoes, 0.2f) : s.shoes;
        if (s.head == Headwear::Viking && v >= float(kLegLen - 5))
            return hex(0xb08a5a);  // fur cuffs
        return s.pants;
    };

    // The cape widens from 6 to 10 pixels over its length of 19, and its angle is negated so that
    // it streams behind the runner. It comes first so that the body covers its root.
    if (s.back == Back::Cape)
        f.strip(float(torsoX) + 1.0f, float(torsoTop) + 1.0f, 19, 6, 10, -pose.backAngle,
                pose.phase, kBack, [&](float t, float, float k) {
                    // The last tenth of the length becomes a trim in the accent colour.
                    if (k > 0.9f)
                        return s.accent;
                    Color c = s.backColor;
                    if (std::sin(t * 9.0f + k * 3.0f) > 0.55f)
                        c = darker(c, 0.22f);  // folds
                    return t < 0.2f ? lighter(c, 0.12f) : c;
                });
    f.limb(cx, shoulderY, kArmW, kArmLen, pose.backArm, kBackArm, true, arm);
    f.limb(cx, float(hip), kLegW, kLegLen, pose.backLeg, kBackLeg, true, leg);
    f.limb(cx, float(hip), kLegW, kLegLen, pose.frontLeg, kFrontLeg, false, leg);
    f.box(torsoX, torsoTop, kTorsoW, kTorsoH, kTorso, [&](int tx, int ty) {
        Color c = torsoPixel(s, tx, ty);
        return rnd(tx, ty, 21) < 0.15f ? darker(c, 0.06f) : c;
    });
    // r / 2 and (r + 1) / 2 widen the skirt by one pixel a row, in front and behind by turns: 8
    // wide at the waist and 12 at r = 4, where the trim is. It follows the legs so that it covers
    // the thighs.
    if (s.head == Headwear::Wizard)  // the robe's skirt flares over the thighs
        for (int r = 0; r < 5; ++r)
            for (int x = torsoX - r / 2; x < torsoX + kTorsoW + (r + 1) / 2; ++x)
                f.plot(x, hip + r, r == 4 ? s.detail : darker(s.shirt, 0.08f * float(r)), kTorso);
    drawHead(f, s, headX, headY, pose);
    f.limb(cx, shoulderY, kArmW, kArmLen, pose.frontArm, kFrontArm, false, arm);
    // The hip was rounded to a whole row from the legs' geometry, so the lowest pixel really drawn
    // may miss the ground row. This puts it there for each pose, and the feet don't jump between
    // frames.
    f.settle(f.image.height - 2);
    return f.finish();
}

// k runs from 0 to 5, a sixth of a stride each. At k = 0 phi is 30 degrees, so the front leg
// swings to 19 + 8.7 = 27.7 and the back leg to -19 + 8.7 = -10.3. At k = 3 the two have changed
// places.
Pose runPose(int k) {
    // Half a frame into the stride, so that no frame has the legs straight together.
    float phi = 2 * kPi * (float(k) + 0.5f) / 6;
    Pose p;
    // A second harmonic makes the stride uneven, as a run is: the leg comes forward quickly and
    // pushes back slowly, so no two frames of the cycle are alike.
    p.frontLeg = 38 * std::sin(phi) + 10 * std::sin(2 * phi);
    p.backLeg = -38 * std::sin(phi) + 10 * std::sin(2 * phi);
    // Each arm takes the opposite sign of the leg on its side, as in a real run.
    p.frontArm = -44 * std::sin(phi) - 8 * std::sin(2 * phi);
    p.backArm = 44 * std::sin(phi) - 8 * std::sin(2 * phi);
    p.lean = 1;
    // The stream angle and the ripple run on twice phi and so go through two whole cycles per
    // stride, which lets the last frame lead back into the first.
    p.backAngle = 62 + 8 * std::sin(phi * 2);
    p.phase = phi * 2;
    return p;
}

Pose jumpPose() {
    Pose p;
    p.frontLeg = 55;
    p.backLeg = -28;
    p.frontArm = 96;
    p.backArm = -62;
    p.lean = 1;
    p.backAngle = 35;
    p.phase = 1;
    return p;
}

Pose fallPose() {
    Pose p;
    p.frontLeg = 18;
    p.backLeg = -14;
    p.frontArm = 108;
    p.backArm = -135;
    // Above 90 degrees the cape or ribbon points upwards, as if the air rushed past from below.
    p.backAngle = 150;
    p.phase = 2;
    return p;
}

Pose idlePose() {
    Pose p;
    p.backLeg = -4;
    p.frontArm = 4;
    p.backArm = -6;
    p.backAngle = 8;
    return p;
}

// ---------------------------------------------------------------------------------------------
// Walkers: a creeper on the surface, a skeleton with a bow below. Both face left.

Bitmap drawCreeper(int k) {
    constexpr int W = 29, H = 48;
    Figure f(W, H);
    const int ground = H - 2;
    const std::vector<Color> greens = {hex(0x0b5e16), hex(0x12802a), hex(0x1e9b34), hex(0x4cbb4c),
                                       hex(0x8fd88a)};
    // Mottled in 2x2 blocks, as the creature's skin is.
    auto mottled = [&](int x, int y, uint32_t seed) {
        // Halving the coordinates gives both pixels of a pair the same hash, hence the 2x2 blocks.
        // The thresholds share the five greens out at 12, 33, 35, 15 and 5 percent.
        float r = rnd(x / 2, y / 2, seed);
        return greens[size_t(r < 0.12f ? 0 : r < 0.45f ? 1 : r < 0.8f ? 2 : r < 0.95f ? 3 : 4)];
    };
    float phi = 2 * kPi * float(k) / 4;
    // Over the four frames this is 0, 13, 0 and -13 degrees. The calls below give the near front
    // leg and the far rear leg the same sign and the other two the opposite one, so diagonal pairs
    // step together.
    float swing = 13 * std::sin(phi);
    int legLen = 9, bodyH = 18;
    int hip = ground + 1 - legLen;
    int bodyTop = hip - bodyH;
    // Four stubby legs at the body's corners: the near pair, and the far pair in shade.
    const float front = 10.5f, rear = 17.5f;
    auto leg = [&](float u, float v) {
        Color c = mottled(int(u * 5), int(v), 31);
        return v >= float(legLen - 2) ? darker(c, 0.25f) : c;
    };
    f.limb(front, float(hip), 5, float(legLen), -swing, 1, true, leg);
    f.limb(rear, float(hip), 5, float(legLen), swing, 1, true, leg);
    f.limb(front, float(hip), 5, float(legLen), swing, 2, false, leg);
    f.limb(rear, float(hip), 5, float(legLen), -swing, 2, false, leg);
    f.box(8, bodyTop, 12, bodyH, 3, [&](int x, int y) { return mottled(x, y, 17); });
    // The head bobs a pixel as it steps, and carries the famous face.
    int bob = k % 2 == 1 ? 1 : 0;
    int headX = 6, headY = bodyTop - 16 + bob;
    // One character covers 2x2 pixels, so these 8 by 8 marks fill the 16 by 16 head below.
    constexpr const char* kFace[8] = {"........", "........", ".XX..XX.", ".XX..XX.",
                                      "...XX...", "..XXXX..", "..XXXX..", "..X..X.."};
    f.box(headX, headY, 16, 16, 4, [&](int x, int y) {
        if (kFace[y / 2][x / 2] == 'X')
            return (y / 2 == 4 || x % 2 == 0) ? hex(0x0c140c) : hex(0x1d2a1d);
        return mottled(x, y, 23);
    });
    f.settle(f.image.height - 2);
    return f.finish();
}

Bitmap drawSkeleton(int k) {
    constexpr int W = 29, H = 54;
    Figure f(W, H);
    const int ground = H - 2;
    const Color bone = hex(0xd6d6cc), boneDark = hex(0x9c9c94), gap = hex(0x34343c);
    float phi = 2 * kPi * float(k) / 4;
    float swing = 26 * std::sin(phi);
    int legLen = 18, torsoH = 17;
    auto reach = [&](float deg) {
        float a = std::abs(deg) * kPi / 180.0f;
        // 1.5 is half the width of the 3-pixel leg, as in the runner's version of this sum. A
        // straight leg reaches 18 rows and gives a hip on row 35; at 26 degrees it reaches about
        // 16.8 and the hip is on row 36.
        return float(legLen) * std::cos(a) + 1.5f * std::sin(a);
    };
    int hip = int(std::floor(float(ground + 1) - reach(swing)));
    int torsoTop = hip - torsoH;
    const float cx = 15;
    // Every sixth pixel along the limb is dark, which reads as a joint.
    auto boneLimb = [&](float, float v) { return int(v) % 6 == 5 ? boneDark : bone; };
    // Far arm swings; near arm holds the bow out in front.
    f.limb(cx, float(torsoTop) + 2.5f, 3, 15, swing * 0.8f, 1, true, boneLimb);
    f.limb(cx, float(hip), 3, float(legLen), swing, 2, true, boneLimb);
    f.limb(cx, float(hip), 3, float(legLen), -swing, 3, false, boneLimb);
    // Ribs with dark gaps, a spine at the back, a pelvis.
    f.box(int(cx) - 4, torsoTop, 8, torsoH, 4, [&](int x, int y) {
        // The skeleton faces left, so the two highest columns are its back, and they carry the
        // spine.
        if (x >= 6)
            return boneDark;
        if (y >= torsoH - 3)
            return y == torsoH - 3 ? bone : (x <= 1 || x >= 5 ? bone : gap);
        // Rows 11 to 13 are left clear in front, so whatever lies behind the waist shows through.
        if (y >= 11)
            return x >= 4 ? bone : kClear;
        return y % 3 == 2 ? gap : bone;
    });
    int headX = int(cx) - 8, headY = torsoTop - 14;
    f.box(headX, headY, 14, 14, 5, [&](int x, int y) {
        bool socket = y >= 5 && y <= 7 && ((x >= 1 && x <= 3) || (x >= 6 && x <= 8));
        if (socket)
            return hex(0x141418);
        if (y == 9 && x == 4)
            return hex(0x141418);
        if (y == 11 && x <= 9)
            return x % 2 ? gap : bone;  // teeth
        if (x >= 10)
            return boneDark;  // the side of the skull, in shade
        return rnd(x, y, 41) < 0.12f ? boneDark : bone;
    });
    // The hand's place is written out and not taken from the arm. At -76 degrees the 13-pixel arm
    // ends about 12.6 left of and 3.1 below the shoulder, near (2.4, torsoTop + 5.6), so a change
    // to the arm's angle or length has to be carried over here.
    float handX = cx - 13, handY = float(torsoTop) + 6;
    f.limb(cx, float(torsoTop) + 2.5f, 3, 13, -76 - 4 * std::sin(phi), 6, false, boneLimb);
    // The bow: a wooden arc held at the near hand, with its string.
    for (int i = -9; i <= 9; ++i) {
        float t = float(i) / 9.0f;
        int bx = int(std::floor(handX - 3.5f * (1 - t * t)));
        int by = int(std::floor(handY + float(i)));
        f.plot(bx, by, i % 4 == 0 ? hex(0x8a5a2e) : hex(0x6b4226), 7);
        f.plot(bx + 1, by, hex(0x8a5a2e), 7);
        f.plot(int(handX) + 1, by, hex(0xcfcfcf), 7);
    }
    f.settle(f.image.height - 2);
    return f.finish();
}

// ---------------------------------------------------------------------------------------------
// Tiles, 32 pixels a metre, drawn in 2x2 texels so they read as blocks.

constexpr int kTile = 32;

// Both this colour and the pebble test hash halved coordinates, so the soil comes in 2x2 blocks.
// The pebbles use seed + 7, because the same seed would tie them to the darkest soil. The logo
// calls this with its own coordinates.
Color dirtAt(int x, int y, uint32_t seed) {
    static const Color kDirt[] = {hex(0x5a3d28), hex(0x6e4b32), hex(0x7c573a), hex(0x8c6446),
                                  hex(0xa07756)};
    float r = rnd(x / 2, y / 2, seed);
    Color c = kDirt[r < 0.1f ? 0 : r < 0.4f ? 1 : r < 0.75f ? 2 : r < 0.94f ? 3 : 4];
    if (rnd(x / 2, y / 2, seed + 7) < 0.03f)
        c = (x + y) % 2 ? hex(0x928676) : hex(0xa89c8a);  // a pebble
    return c;
}

Bitmap tileGrass() {
    Bitmap b(kTile, kTile);
    for (int x = 0; x < kTile; ++x) {
        // The grass ends in a ragged hem, a little deeper here and there.
        int hem = 6 + int(rnd(x / 2, 0, 51) * 3.0f) + (rnd(x / 2, 1, 51) < 0.2f ? 3 : 0);
        // hem is 6 to 8 rows, or 9 to 11 for about a fifth of the column pairs. Rows above it are
        // grass and the rest is soil; the last grass row is darkened after the other tests so that
        // the edge stays visible.
        for (int y = 0; y < kTile; ++y) {
            Color c;
            if (y < hem) {
                float r = rnd(x / 2, y / 2, 52);
                c = r < 0.3f ? hex(0x4e9a2e) : r < 0.8f ? hex(0x5fb236) : hex(0x74c443);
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

// Mixes a hash over 4x2 blocks with one over 2x2 blocks. The weights 0.6 and 0.4 add up to 1, so r
// stays in 0..1, and averaging two values makes the middle tones more frequent than the extremes.
Color netherrackAt(int x, int y, uint32_t seed) {
    static const Color kRack[] = {hex(0x3f1111), hex(0x561a1a), hex(0x6d2323), hex(0x832e2c),
                                  hex(0x9c4038)};
    // Streaky: cells stretched sideways, with dark cracks.
    float r = rnd(x / 4, y / 2, seed) * 0.6f + rnd(x / 2, y / 2, seed + 1) * 0.4f;
    Color c = kRack[r < 0.15f ? 0 : r < 0.4f ? 1 : r < 0.7f ? 2 : r < 0.88f ? 3 : 4];
    // y isn't halved here, so a crack is two pixels wide and only one high.
    if (rnd(x / 2, y, seed + 2) < 0.05f)
        c = hex(0x2a0a0c);
    return c;
}

Bitmap tileNetherrack(bool top) {
    Bitmap b(kTile, kTile);
    for (int x = 0; x < kTile; ++x) {
        // Without a top the hem is 0, no row lies above it, and the tile is plain rock. With one,
        // the moss is 5 to 8 rows deep.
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
            // Pixels where the noise crosses 0.5 form thin winding contours, and the 0.025 sets
            // their thickness. The noise repeats every tile width, so the cracks carry on into the
            // tile beside it.
            if (std::abs(n - 0.5f) < 0.025f)
                c = hex(0x4a4a52);
            put(b, x, y, c);
        }
    return b;
}

Bitmap lavaFrame(int k) {
    Bitmap b(kTile, kTile);
    const std::vector<Color> lava = {hex(0xa82a00), hex(0xd64800), hex(0xf07010),
                                     hex(0xfa9e1e), hex(0xffcf4a), hex(0xfff0a0)};
    float t = 2 * kPi * float(k) / 4;
    for (int x = 0; x < kTile; ++x) {
        // The surface rolls; waves travel one wavelength over the loop.
        float wave = 2.0f + 1.2f * std::sin(2 * kPi * float(x) / 16.0f - t);
        // The wave lies between 0.8 and 3.2, so the surface falls on row 1, 2 or 3 and the rows
        // above it stay clear. Its 16-pixel wavelength fits twice into the tile, which makes
        // neighbouring tiles join.
        int surface = int(std::lround(wave));
        for (int y = surface; y < kTile; ++y) {
            // Moving on a circle through the noise makes the four frames loop.
            float n =
                fractal(float(x) + 3 * std::cos(t), float(y) + 3 * std::sin(t), 16, kTile, 91, 3);
            // Adds up to about 0.25 of heat near the surface. The sum can pass 1, which ramp
            // clamps.
            float heat = n * 0.85f + 0.25f * (1 - float(y) / kTile);
            Color c = ramp(lava, heat, x / 2, y / 2);
            if (y <= surface + 1)
                c = y == surface ? lava[5] : lava[4];
            put(b, x, y, c);
        }
    }
    // Two bubbles, half a loop apart: rising, swelling, bursting, gone.
    for (int i = 0; i < 2; ++i) {
        // The offset of 2 sets the bubbles half a cycle apart: in frame 0 the left one is just
        // rising while the right one bursts.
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
            // The half-width grows evenly from tip to base. For the outer spikes it is 5 * 1 / 18
            // = 0.28 on the tip row, enough for one pixel, and 5 on the last row above the plinth.
            float hw = half * float(y - tips[i] + 1) / float(base - tips[i]);
            for (int x = 0; x < W; ++x) {
                float dx = float(x) + 0.5f - centres[i];
                if (std::abs(dx) > hw)
                    continue;
                // Splits the spike into three faces that scale with its width: light on the left,
                // a middle tone, then shadow right of the centre line.
                Color c = dx < -hw * 0.35f ? light : dx < 0.5f ? mid : dark;
                if (y <= tips[i] + 1)
                    c = hex(0xffffff);
                put(b, x, y, c);
            }
        }
    }
    // The plinth stops one pixel short of the sides and the bottom to leave room for the ink.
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
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // Splits the width into thirds with integer division. The trunk, 8 wide, gets 2
                // light, 3 middle and 3 dark columns, with a broken rib in column 4.
                int rel = x - x0, w = x1 - x0;
                Color c = rel < w / 3 ? light : rel < 2 * w / 3 ? mid : dark;
                if (rel == w / 2 && (y % 3) != 0)
                    c = darker(c, 0.12f);
                put(b, x, y, c);
            }
    };
    // The ranges leave out their end. Each arm is an upright followed by a short bar that joins
    // its lower end to the trunk at columns 6 to 13.
    column(6, 14, 2, H - 1);
    column(1, 5, 14, 26);
    column(1, 6, 24, 28);
    column(15, 19, 9, 21);
    column(14, 19, 19, 23);
    // y / 5 alternates between even and odd from row to row, so the pairs of spines shift one
    // pixel back and forth.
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
            // The frame is 4 pixels thick. Inside it, x - 4 and kTile - 5 - y both run from 0 to
            // 23 and are equal along the rising diagonal; allowing a difference of 2 either way
            // makes the brace 5 pixels wide.
            bool border = x < 4 || y < 4 || x >= kTile - 4 || y >= kTile - 4;
            // A diagonal brace from the bottom left to the top right.
            bool brace = std::abs((x - 4) - (kTile - 5 - y)) <= 2 && !border;
            Color c;
            if (border || brace) {
                c = (x < 4 && !(y < 4 || y >= kTile - 4)) || x == 0 || y == 0 ? frameLight : frame;
                if (brace)
                    c = frameLight;
                if (x == kTile - 1 || y == kTile - 1 || (border && (x == 3 || y == 3)) ||
                    (brace && (x - 4) - (kTile - 5 - y) == 2))
                    c = darker(frame, 0.3f);
            } else {
                // Planks are 6 rows high, five light and one dark joint, and four of them fill the
                // 24 rows inside the frame.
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
        // The noise turns each spoke by up to 0.06 radians either way, so the web isn't perfectly
        // regular.
        float a = float(i) * kPi / 4 + 0.12f * (rnd(i, 0, 121) - 0.5f);
        float dx = std::cos(a), dy = std::sin(a);
        // Dividing by the larger component places the ends on a square and not a circle. Even
        // spokes go 15.5 out and reach the picture's edge; the odd, diagonal ones stop at 13.
        float s = (i % 2 ? 13.0f : 15.5f) / std::max(std::abs(dx), std::abs(dy));
        ends[i][0] = cx + dx * s;
        ends[i][1] = cy + dy * s;
        line(b, cx, cy, ends[i][0], ends[i][1], silk);
    }
    for (float r : {0.3f, 0.6f, 0.9f})
        for (int i = 0; i < 8; ++i) {
            int j = (i + 1) % 8;
            float ax = cx + (ends[i][0] - cx) * r, ay = cy + (ends[i][1] - cy) * r;
            float bx = cx + (ends[j][0] - cx) * r, by = cy + (ends[j][1] - cy) * r;
            float mx = (ax + bx) / 2, my = (ay + by) / 2;
            float sx = cx + (mx - cx) * 0.7f, sy = cy + (my - cy) * 0.7f;  // sags inwards
            float px = ax, py = ay;
            for (int n = 1; n <= 6; ++n) {
                float t = float(n) / 6, u = 1 - t;
                // A quadratic curve with (sx, sy) as its control point. It goes halfway towards
                // that point, so in the middle the thread lies at 0.85 of the straight thread's
                // distance from the centre. Six short lines are enough to make it look curved.
                float qx = u * u * ax + 2 * u * t * sx + t * t * bx;
                float qy = u * u * ay + 2 * u * t * sy + t * t * by;
                line(b, px, py, qx, qy, silk);
                px = qx;
                py = qy;
            }
        }
    fill(b, 15, 15, 2, 2, hex(0xffffff));
    // The faint ink is blended onto empty pixels only, so the threads themselves keep their
    // colour.
    outline(b, withAlpha(kInk, 100));
    return b;
}

// The portal: an obsidian frame around a swirling, glowing sheet.
Bitmap portal(const std::vector<Color>& glow) {
    constexpr int W = 64, H = 96, F = 8;
    Bitmap b(W, H);
    const Color obsidian[] = {hex(0x120e1c), hex(0x1c1530), hex(0x2a1f44), hex(0x3f2f66)};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // The frame is exactly one 8-pixel block thick, and both sides of the picture are
            // multiples of 8, so the blocks fit without cut ones at the corners.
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
            // u and v run from -1 to 1 across the opening in each direction, so the swirl
            // stretches to the tall shape and becomes an oval.
            float u = (float(x) + 0.5f - W / 2.0f) / (W / 2.0f - F);
            float v = (float(y) + 0.5f - H / 2.0f) / (H / 2.0f - F);
            float r = std::sqrt(u * u + v * v);
            float a = std::atan2(v, u);
            float n = fractal(float(x), float(y), 8, W, 132, 2);
            // a * 3 gives three arms, r * 9 winds them into a spiral and the noise bends them. The
            // factor of a has to be a whole number: atan2 jumps from pi to -pi on the left side,
            // and the sine matches across that jump only for whole factors.
            float swirl = 0.5f + 0.5f * std::sin(a * 3 + r * 9 + n * 4);
            float edge =
                std::min({float(x - F), float(W - F - 1 - x), float(y - F), float(H - F - 1 - y)});
            // The 3 pixels beside the frame and the middle glow extra bright. The sum may exceed
            // 1, and ramp clamps it.
            float heat = swirl * 0.75f + (edge < 3 ? 0.35f : 0) + (1 - std::min(r, 1.0f)) * 0.2f;
            Color c = ramp(glow, heat, x, y);
            // An alpha of 225 lets a little of the background through the sheet, while the
            // sparkles below stay opaque.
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

// ---------------------------------------------------------------------------------------------
// Effects.

Bitmap dust(int k) {
    constexpr int W = 38, H = 16;
    Bitmap b(W, H);
    const Color top = hex(0xf1e8d8), shade = hex(0xc2b298);
    // Puffs roll outwards from the feet, shrink and rise a little as they go.
    struct Puff {
        // dx is the offset from the middle of the picture, r the radius and rise the height above
        // the ground, all in pixels.
        float dx, r, rise;
    };
    static const std::vector<Puff> kFrames[4] = {
        {{0, 3.6f, 0}, {-4, 2.6f, 0}, {4, 2.6f, 0}},
        {{0, 3.0f, 0.5f}, {-8, 3.4f, 0}, {8, 3.4f, 0}, {-4, 2.4f, 1}, {4, 2.4f, 1}},
        {{-12, 3.0f, 0.5f}, {12, 3.0f, 0.5f}, {-7, 2.0f, 2}, {7, 2.0f, 2}, {0, 1.6f, 2.5f}},
        {{-15, 2.0f, 1.5f}, {15, 2.0f, 1.5f}, {-10, 1.3f, 3}, {10, 1.3f, 3}},
    };
    for (const Puff& p : kFrames[k]) {
        // The puff's lower edge ends up at H - 1 - rise, so one that lies on the ground fills row
        // 14 at the lowest and leaves row 15 for the outline.
        float px = W / 2.0f + p.dx, py = float(H - 1) - p.r - p.rise;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                float dx = float(x) + 0.5f - px, dy = float(y) + 0.5f - py;
                if (dx * dx + dy * dy > p.r * p.r)
                    continue;
                // Light comes from the upper left; the lower and right parts of the puff take the
                // shade.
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
            float dx = float(x) + 0.5f - S / 2.0f, dy = float(y) + 0.5f - S / 2.0f;
            float d = std::sqrt(dx * dx + dy * dy);
            bool cross = (std::abs(dx) < 1 && std::abs(dy) < 4.2f) ||
                         (std::abs(dy) < 1 && std::abs(dx) < 4.2f);
            // Tested from the inside out: white core, yellow cross, then an orange halo. The
            // halo's alpha falls with distance, and the limit of 4.6 ends it while 150 - 28 * 4.6
            // = 21 is still positive, since a negative value wouldn't fit the byte.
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

constexpr int kBgW = 512, kBgH = 256;

float periodicWave(int x, float cycles, float phase) {
    // cycles has to be a whole number, as it is in the calls below; otherwise the wave would be at
    // different heights on the picture's two sides.
    return std::sin(2 * kPi * cycles * float(x) / float(kBgW) + phase);
}

// Terrain is stepped in columns `step` wide; the columns straddle the picture's side, so the
// column at the join is one column, the same on both sides.
int column(int x, int step) {
    // Adding half a step centres each column on a multiple of step. With step 8, pixels 508 to 511
    // give 512, which wraps to 0, the same column as pixels 0 to 3.
    return wrap((x + step / 2) / step * step, kBgW);
}

Bitmap bgSky() {
    Bitmap b(kBgW, kBgH);
    const std::vector<Color> sky = {hex(0x3f7fd6), hex(0x4f90e0), hex(0x63a2ea), hex(0x7ab5f0),
                                    hex(0x93c7f5), hex(0xb0d9fa), hex(0xcbe8fc)};
    for (int y = 0; y < kBgH; y += 2)
        for (int x = 0; x < kBgW; x += 2)
            fill(b, x, y, 2, 2, ramp(sky, float(y) / kBgH, x / 2, y / 2, 0.4f));
    // Flat blocky clouds in two layers; the far one smaller and hazier.
    struct Layer {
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
        // Four cloud cells span one lattice cell of the noise below, so cols / 4 lattice points
        // make the clouds repeat exactly once across the picture: 16 points for the far layer, 8
        // for the near one.
        int cols = kBgW / l.cellW;
        std::vector<uint8_t> cells(size_t(cols) * size_t(l.rows));
        for (int j = 0; j < l.rows; ++j)
            for (int i = 0; i < cols; ++i) {
                float n = smoothNoise(float(i) * 4, float(j) * 4, 16, cols / 4, l.seed);
                // fade is 1 in the middle row and drops towards the band's edges, so clouds thin
                // out there. With 7 rows the outer ones get 0.57, which scales their noise by 0.94
                // where the middle row has 1.2.
                float fade = 1 - std::abs(float(j) - float(l.rows - 1) / 2) / float(l.rows);
                cells[size_t(j) * size_t(cols) + size_t(i)] =
                    n * (0.6f + 0.6f * fade) > l.threshold;
            }
        auto on = [&](int i, int j) {
            // Sideways the lookup wraps, so a cloud lying across the join is shaded as one piece.
            // Rows outside the band count as empty, which gives its top cells a white edge and its
            // bottom cells a belly.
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

// Draws a blocky oak: a trunk and a square canopy, wrapping round the picture's sides.
void tree(Bitmap& b, int x, int groundY, int size, Color leaves, Color trunk, uint32_t seed) {
    // Everything follows from size: 16 gives a trunk 4 wide and 10 high and a canopy of 16 by 12.
    // The canopy is lowered by size / 6, here 2 rows, so that it overlaps the trunk and no gap
    // shows.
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
            if (y >= ch - 2)
                c = darker(leaves, 0.3f);
            put(b, wrap(x - cw / 2 + i, kBgW), top + y, c);
        }
}

Bitmap bgHills() {
    Bitmap b(kBgW, kBgH);
    // Far hills, blue-green with haze, stepped in 4-pixel columns.
    auto farTop = [](int x) {
        int c = column(x, 4);
        // The cast comes first and the integer division after it, so / 2 * 2 rounds the height to
        // an even row: 147 becomes 146. The near hills use 4 in the same way for coarser steps.
        return int(138 + 16 * periodicWave(c, 2, 0.7f) + 9 * periodicWave(c, 5, 2.1f)) / 2 * 2;
    };
    // Near hills, green, stepped in 8-pixel blocks as terrain is.
    auto nearTop = [](int x) {
        int c = column(x, 8);
        return int(176 + 20 * periodicWave(c, 3, 1.3f) + 8 * periodicWave(c, 7, 0.2f)) / 4 * 4;
    };
    const std::vector<Color> haze = {hex(0x9cc7c4), hex(0x86b8b0), hex(0x72a89c)};
    const std::vector<Color> grass = {hex(0x2f6a24), hex(0x3c7f2c), hex(0x4e9534)};
    for (int x = 0; x < kBgW; ++x) {
        int top = farTop(x);
        for (int y = top; y < kBgH; ++y)
            put(b, x, y, y == top ? hex(0xb4d8cf) : ramp(haze, float(y - 120) / 120.0f, x, y));
    }
    for (int i = 0; i < 14; ++i) {
        // Each tree gets an equal share of the width plus a hashed shift, which looks scattered
        // but avoids clumps. The last of them starts at 475 + 19 at most, still inside the
        // picture, and tree wraps the canopy if it hangs over.
        int x = i * kBgW / 14 + int(rnd(i, 0, 151) * 20);
        tree(b, x, farTop(x) + 1, 8 + int(rnd(i, 1, 151) * 4), hex(0x6fa592), hex(0x6f8c80),
             152 + uint32_t(i));
    }
    for (int i = 0; i < 9; ++i) {
        int x = i * kBgW / 9 + int(rnd(i, 0, 161) * 30);
        tree(b, x, nearTop(x) + 1, 14 + int(rnd(i, 1, 161) * 6), hex(0x3f8f2a), hex(0x6b4a2e),
             162 + uint32_t(i));
    }
    // The near ground is painted last, because it has to cover the feet of the near trees, whose
    // trunks run two rows below its top.
    for (int x = 0; x < kBgW; ++x) {
        int top = nearTop(x);
        for (int y = top; y < kBgH; ++y) {
            // The share is reversed because the ramp goes from dark to light and the ground should
            // darken downwards.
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
    // Works on a grid of 128 by 64 blocks whose noise repeats every 128, so the smoke joins at the
    // sides. Doubling y squeezes the billows to half their height.
    for (int y = 0; y < kBgH / 4; ++y)
        for (int x = 0; x < kBgW / 4; ++x)
            smoke[size_t(y) * size_t(kBgW / 4) + size_t(x)] =
                fractal(float(x), float(y) * 2, 16, kBgW / 4, 171, 3);
    for (int by = 0; by < kBgH / 2; ++by)
        for (int bx = 0; bx < kBgW / 2; ++bx) {
            float n = smoke[size_t(by / 2) * size_t(kBgW / 4) + size_t(bx / 2)];
            // Rows get brighter towards the bottom, up to 0.85, and the smoke shifts that by up to
            // 0.2 either way.
            float t = float(by) / (kBgH / 2) * 0.85f + (n - 0.5f) * 0.4f;
            fill(b, bx * 2, by * 2, 2, 2, ramp(sky, t, bx, by, 0.35f));
        }
    // Embers drifting up, a few with a soft halo.
    for (int i = 0; i < 90; ++i) {
        int x = int(rnd(i, 0, 172) * kBgW), y = int(rnd(i, 1, 172) * kBgH);
        float heat = rnd(i, 2, 172);
        Color core = heat > 0.7f ? hex(0xffe08a) : hex(0xff9a3c);
        // The halo comes before the core, which then replaces its middle pixel. Only x is wrapped;
        // rows above or below the picture are dropped.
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
        // count is the number of crags and step the column width in pixels; base and height are in
        // rows, and slope is how many rows a crag falls per pixel sideways.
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
    for (const Row& r : rows) {
        std::vector<int> top(kBgW);
        for (int x = 0; x < kBgW; ++x) {
            int c = column(x, r.step);
            float y = r.base + 8 * periodicWave(c, 3, float(r.seed));
            for (int i = 0; i < r.count; ++i) {
                // Each crag stands somewhere between 0.2 and 0.8 of its own share of the width, so
                // two can't land on the same spot.
                float cx = (float(i) + 0.2f + rnd(i, 0, r.seed) * 0.6f) * kBgW / float(r.count);
                float h = r.height * (0.5f + 0.5f * rnd(i, 1, r.seed));
                // Distance round the wrap, so a crag near one side carries on at the other.
                float d = std::abs(float(c) - cx);
                // Takes the shorter way round. With a crag at 500 and a column at 10 the plain
                // distance is 490, but across the join it is 22.
                d = std::min(d, float(kBgW) - d);
                float jag = 1.0f + 0.6f * rnd(c / r.step, i, r.seed + 1);
                // Smaller y is higher, so the minimum keeps the tallest crag at each column. With
                // base 176, h 60, d 20, slope 1.5 and jag 1.2 the edge lies at 176 - 60 + 36 =
                // 152. jag varies from 1 to 1.6 by column and roughens the slope.
                y = std::min(y, r.base - h + d * r.slope * jag);
            }
            // Rounds to steps of 4 rows, so the outline looks built from blocks.
            top[size_t(x)] = int(y) / 4 * 4;
        }
        std::vector<float> grain(size_t(kBgW / 4) * size_t(kBgH / 4));
        // One value per 4x4 block, worked out once and looked up for every pixel below.
        for (size_t i = 0; i < grain.size(); ++i)
            grain[i] = rnd(int(i % (kBgW / 4)), int(i / (kBgW / 4)), r.seed + 3);
        for (int x = 0; x < kBgW; ++x)
            for (int y = std::max(0, top[size_t(x)]); y < kBgH; ++y) {
                float t = grain[size_t(y / 4) * size_t(kBgW / 4) + size_t(x / 4)];
                Color c = r.body[t < 0.5f ? 0 : t < 0.85f ? 1 : 2];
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

// ---------------------------------------------------------------------------------------------
// UI: icons drawn on a 32-pixel grid, white with an ink outline and a soft shadow, four canvas
// pixels to one icon pixel, so they match the chunky world.

enum Ink { kNone = 0, kWhite = 1, kRed = 2, kDark = 3 };
using Glyph = std::function<int(float x, float y)>;

float segment(float px, float py, float ax, float ay, float bx, float by) {
    float vx = bx - ax, vy = by - ay;
    // t is the point's projection on the segment, and clamping it makes points beyond an end
    // measure to that end. Comparing the result with a width therefore draws strokes with round
    // ends. The two ends must differ, or this divides by zero.
    float t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    float dx = px - ax - vx * t, dy = py - ay - vy * t;
    return std::sqrt(dx * dx + dy * dy);
}

bool triangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy) {
    auto side = [&](float x0, float y0, float x1, float y1) {
        return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
    };
    // Each value tells which side of one edge the point is on. It is inside unless the signs are
    // mixed, so the corners may be given in either turning order, and points on an edge count as
    // inside.
    float d0 = side(ax, ay, bx, by), d1 = side(bx, by, cx, cy), d2 = side(cx, cy, ax, ay);
    bool neg = d0 < 0 || d1 < 0 || d2<0, pos = d0> 0 || d1 > 0 || d2 > 0;
    return !(neg && pos);
}

bool rect(float px, float py, float x0, float y0, float x1, float y1) {
    // The far sides are left out, so with samples at pixel centres a span from 8 to 14 covers
    // exactly 6 pixels.
    return px >= x0 && px < x1 && py >= y0 && py < y1;
}

float dist(float px, float py, float cx, float cy) {
    return std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
}

Bitmap icon(const Glyph& glyph) {
    constexpr int N = 32;
    Bitmap b(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            int ink = glyph(float(x) + 0.5f, float(y) + 0.5f);
            if (ink == kNone)
                continue;
            Color c = ink == kRed ? hex(0xe8453c) : ink == kDark ? kInk : hex(0xffffff);
            // Looks one and two pixels down; if either is empty, this pixel is in the bottom two
            // rows of a stroke and gets the shade. Dark details count as filled, so no shade
            // appears above them.
            if (ink != kDark && (!glyph(float(x) + 0.5f, float(y) + 1.5f) ||
                                 !glyph(float(x) + 0.5f, float(y) + 2.5f)))
                c = ink == kRed ? hex(0xb8302a) : hex(0xc9cfdc);  // shaded underside
            put(b, x, y, c);
        }
    // The ink goes on before the shadow is derived, since the shadow has to follow the outlined
    // shape.
    outline(b, kInk, true);
    // A soft shadow one pixel down.
    Bitmap shadow(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
            if (solid(b, x, y - 1) && !solid(b, x, y))
                put(shadow, x, y, hex(0x000000, 90));
    // The icon is laid over the shadow layer, so the shadow ends up beneath it.
    blit(shadow, b, 0, 0);
    return scaled(shadow, kUiScale);
}

Glyph speaker() {
    return [](float x, float y) {
        if (rect(x, y, 4, 12, 10, 20))
            return kWhite;
        // Two triangles make up the flaring cone, with corners (9, 12), (17, 5), (17, 27) and (9,
        // 20).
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
        return segment(x, y, 12.5f, 8.5f, 25.5f, 5.5f) < 2.2f ? kWhite : kNone;
    };
}

Glyph withSlash(Glyph base) {
    // Holds its own copy of base, so the result stays usable after the argument is gone.
    return [base](float x, float y) {
        // The slash is tested first and so lies on top. The cast gives both returns the type int,
        // which a lambda without a declared return type needs.
        if (segment(x, y, 5, 5, 27, 27) < 2.0f)
            return int(kRed);
        return base(x, y);
    };
}

Glyph arrow(bool right) {
    return [right](float x, float y) {
        // Mirrors the sample about the middle of the 32-pixel grid, so the left arrow is the exact
        // reflection of the right one.
        float u = right ? x : 32 - x;
        if (triangle(u, y, 15, 4, 15, 28, 28, 16))
            return kWhite;
        return rect(u, y, 4, 12, 16, 20) ? kWhite : kNone;
    };
}

struct IconDef {
    const char* name;
    Glyph glyph;
};

// In each glyph the first matching shape decides the ink, so small details such as a door or a
// keyhole must be tested before the body that surrounds them.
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
                     // y points down, so negative angles lie above the centre. The ring is left
                     // open between -0.35 and -1.6, the upper right quarter, and the arrowhead
                     // sits at the gap's upper end.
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
                     // Limits the sound waves to a wedge opening to the right; the two radius
                     // ranges after it cut two arcs out of that wedge.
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
                         // Each entry of the list is a red tick with a dark line beside it, 2
                         // pixels high, and the rows are 4.5 pixels apart.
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
    d.push_back({"ui_arrow_left", arrow(false)});
    d.push_back({"ui_arrow_right", arrow(true)});
    d.push_back({"ui_lock", [](float x, float y) {
                     if (dist(x, y, 16, 19.5f) < 2 || rect(x, y, 15, 19, 17, 24))
                         return kDark;  // keyhole
                     if (rect(x, y, 7, 14, 25, 28))
                         return kWhite;
                     float r = dist(x, y, 16, 13);
                     // The shackle is the upper half of a ring between radius 5 and 8.5; cutting
                     // it at row 14 lets it run into the body.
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
            // The distance to the nearer rim plus a half approximates how much of the pixel is
            // covered. Exactly on the outer rim it gives 0.5, an alpha of 128, and between the
            // rims it is clamped to 1.
            float a = std::clamp(std::min(outer - r, r - inner) + 0.5f, 0.0f, 1.0f);
            if (a > 0)
                put(b, x, y, hex(0xffffff, uint8_t(std::lround(a * 255))));
        }
    return b;
}

// A rounded box on a small grid: ink outline, bevelled rim, a body with a vertical gradient
// and a slight shadow inside its edges.
Bitmap roundedBox(int w, int h, int radius, const std::vector<Color>& body, Color rimLight,
                  Color rimDark, int lip) {
    Bitmap b(w, h);
    auto in = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return false;
        // Finds the nearest point of the box shrunk by radius. Along the sides only one of dx and
        // dy can differ from 0, so they stay straight, and the circle test rounds just the
        // corners. radius must be under half of each side, because clamp needs its lower bound not
        // to exceed the upper one.
        int cx = std::clamp(x, radius, w - 1 - radius), cy = std::clamp(y, radius, h - 1 - radius);
        float dx = float(x - cx), dy = float(y - cy);
        return dx * dx + dy * dy <= (float(radius) + 0.3f) * (float(radius) + 0.3f);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!in(x, y))
                continue;
            // The order of the tests below builds the bevel from outside in: ink, lip, light on
            // the top and left, dark on the bottom and right, then the body. With h = 24 and lip =
            // 2, rows 21 and 22 are the lip and row 23 is ink.
            bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
            Color c;
            if (edge) {
                c = kInk;
            } else if (y >= h - 1 - lip) {
                c = rimDark;  // the lip under a button
            } else if (!in(x, y - 2) || !in(x - 2, y)) {
                c = rimLight;
            } else if (!in(x, y + 2) || !in(x + 2, y)) {
                c = rimDark;
            } else {
                c = ramp(body, float(y) / float(h - lip), x, y);
                // The distance to the nearest side, with the lip left out at the bottom. The body
                // starts at 2, so its first ring is darkened by 0.12 and the next by 0.06.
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

Bitmap panel() {
    return scaled(
        roundedBox(64, 64, 4, {hex(0x444c66), hex(0x3b4259), hex(0x333a4f), hex(0x2c3244)},
                   hex(0x6c7896), hex(0x1f2333), 0),
        kUiScale);
}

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
    auto cell = [&](int c, int r) {
        // Cells outside the grid read as empty, so callers can look at the row above the top one.
        return c < 0 || r < 0 || c >= cols || r >= 7 ? -1 : grid[size_t(r * cols + c)];
    };
    // Centres the word together with its sides: x0 is (512 - 495 - 4) / 2 = 6 and y0 is 30.
    const int x0 = (W - cols * Block - Depth) / 2, y0 = (H - 7 * Block - Depth) / 2;
    Bitmap b(W, H);
    // The blocks' sides first, as a darker extrusion down and to the right.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < cols; ++c) {
            int l = cell(c, r);
            if (l < 0)
                continue;
            // Letters 0 to 4 are the earth part and 5 to 7 the crimson part. The loop below stamps
            // the block four times, each one pixel further right and down and a little darker.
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
            // Only a cell with nothing above it carries grass or moss, so the growth sits on top
            // of the strokes and not inside them.
            bool capped = cell(c, r - 1) < 0;
            for (int y = 0; y < Block; ++y)
                for (int x = 0; x < Block; ++x) {
                    // Coordinates run on across the whole word, so the texture continues from
                    // block to block and doesn't repeat in each.
                    int px = c * Block + x, py = r * Block + y;
                    Color col = nether ? netherrackAt(px, py, 201) : dirtAt(px, py, 202);
                    int hem = 3 + int(rnd(px / 2, r, 203) * 2);
                    if (capped && y < hem) {
                        float n = rnd(px / 2, py / 2, 204);
                        col = nether ? (n < 0.5f ? hex(0xb0232c) : hex(0xd9463f))
                                     : (n < 0.5f ? hex(0x5fb236) : hex(0x74c443));
                        if (y == 0)
                            col = nether ? hex(0xe8604a) : hex(0x9be05c);
                    }
                    if (x == 0 || y == 0)
                        col = lighter(col, 0.18f);
                    else if (x == Block - 1 || y == Block - 1)
                        col = darker(col, 0.22f);
                    put(b, x0 + px, y0 + py, col);
                }
        }
    // Ringed before the doubling, so the band is 4 pixels wide in the finished picture of 1024 by
    // 256.
    thickOutline(b, kInk, 2);
    return scaled(b, 2);
}

// ---------------------------------------------------------------------------------------------
// The instructions map: a parchment sketch of the runner jumping spikes, with a tapping finger.

Bitmap instructionsMap() {
    constexpr int W = 256, H = 144, Scale = 3;
    Bitmap b(W, H);
    const Color paper = hex(0xecd9ae), stain = hex(0xd8bf88), burnt = hex(0xa9804c),
                ink = hex(0x5a3b22);
    const std::vector<Color> tones = {stain, paper, lighter(paper, 0.3f)};
    std::vector<float> stains(size_t(W / 4) * size_t(H / 4));
    // The stains are sampled every 4 pixels. The period of 4096 gives 128 lattice cells, a power
    // of two as smoothNoise demands, and is far wider than the sheet, so no repeat shows.
    for (int y = 0; y < H / 4; ++y)
        for (int x = 0; x < W / 4; ++x)
            stains[size_t(y) * size_t(W / 4) + size_t(x)] =
                fractal(float(x * 4), float(y * 4), 32, 4096, 212, 2);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // A wobbly torn edge.
            float edge = std::min({float(x), float(y), float(W - 1 - x), float(H - 1 - y)});
            // The tear reaches in by 2.5 at most and the burnt band by 4 more, 6.5 in all. From 7
            // pixels inwards neither test can be true, so the noise is skipped there.
            float wob =
                edge < 7 ? 2.5f * smoothNoise(float(x + y * 3), float(x * 2 + y), 8, 512, 211) : 0;
            if (edge < wob + 0.5f)
                continue;
            // Soft stains, worked out in 4x4 blocks and dithered.
            float n = stains[size_t(y / 4) * size_t(W / 4) + size_t(x / 4)];
            Color c = ramp(tones, n * 1.2f - 0.05f, x, y);
            // Fades from the burnt tone at the tear to the paper's own colour 4 pixels further in.
            if (edge < wob + 4)
                c = mix(burnt, c, (edge - wob) / 4);
            put(b, x, y, c);
        }
    auto wobbly = [&](float ax, float ay, float bx, float by, uint32_t seed) {
        // One dot per pixel of the longer side, and the max with 1 keeps the division valid for a
        // stroke shorter than a pixel. The wobble moves only y, by up to 1.1 pixels either way.
        int n = int(std::max(std::abs(bx - ax), std::abs(by - ay)));
        for (int i = 0; i <= n; ++i) {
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
        float cx = 120 + float(i) * 9, tip = groundY - 16;
        for (int y = int(tip); y < groundY; ++y) {
            // The fill widens from nothing at the tip to just under 4.5 pixels each way at the
            // ground, and the two strokes after it ink its sides.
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
        // 4t(1 - t) is 0 at both ends and 1 in the middle, so the arc starts and lands on row 106
        // and peaks on row 34.
        float y = groundY - 4 - (groundY - 4 - apex) * 4 * t * (1 - t);
        fill(b, int(x), int(y), 2, 2, ink);
    }
    // The runner twice: taking off and at the top of the jump.
    Bitmap idle = drawRunner(kSkins[0], idlePose());
    Bitmap jump = drawRunner(kSkins[0], jumpPose());
    // The runner's lowest body row is 52 of 54, so this offset puts the feet on row 109, just
    // above the ground line at 110.
    blit(b, idle, 46, groundY - kRunnerH + 1);
    blit(b, jump, 116, int(apex) - 22);
    // A finger tapping the screen, with the tap's ripples.
    const int fx = 206, fy = 50;
    const Color glove = hex(0xfaf6ee);
    // The hand has a bitmap of its own so that outline rings only the hand, and not the sketch
    // beneath it.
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
        // Three short rays leave the fingertip, one straight up (-pi / 2, as y points down) and
        // one 0.7 radians to each side.
        float a = -kPi / 2 + float(i - 1) * 0.7f;
        float r0 = 6, r1 = 11;
        wobbly(float(fx) + std::cos(a) * r0 - 1, float(fy) + 4 + std::sin(a) * r0,
               float(fx) + std::cos(a) * r1 - 1, float(fy) + 4 + std::sin(a) * r1,
               230 + uint32_t(i));
    }
    return scaled(b, Scale);
}

// ---------------------------------------------------------------------------------------------
// Every picture by name, with how to make it.

struct Entry {
    std::string name;
    // Held as a function and not as a finished Bitmap, so listing the catalogue paints nothing.
    std::function<Bitmap()> make;
};

std::string runnerName(int skin, const std::string& what) {
    return "runner_" + std::to_string(skin) + "_" + what;
}

std::vector<Entry> catalogue() {
    std::vector<Entry> e;
    for (int s = 1; s <= 6; ++s) {
        // Refers to an element of kSkins, not to anything local to the loop, so the painters below
        // can capture it by reference and still be called after this function has returned. k is a
        // loop variable and is captured by value.
        const Skin& skin = kSkins[s - 1];
        for (int k = 0; k < 6; ++k)
            e.push_back({runnerName(s, "run_" + std::to_string(k)),
                         [&skin, k] { return drawRunner(skin, runPose(k)); }});
        e.push_back({runnerName(s, "jump"), [&skin] { return drawRunner(skin, jumpPose()); }});
        e.push_back({runnerName(s, "fall"), [&skin] { return drawRunner(skin, fallPose()); }});
        e.push_back({runnerName(s, "idle"), [&skin] { return drawRunner(skin, idlePose()); }});
        e.push_back({runnerName(s, "portrait"),
                     [&skin] { return scaled(drawRunner(skin, idlePose()), kPortraitScale); }});
    }
    e.push_back({"tile_grass", tileGrass});
    e.push_back({"tile_dirt", tileDirt});
    e.push_back({"tile_netherrack_top", [] { return tileNetherrack(true); }});
    e.push_back({"tile_netherrack", [] { return tileNetherrack(false); }});
    e.push_back({"tile_stone", tileStone});
    for (int k = 0; k < 4; ++k) {
        e.push_back({"lava_" + std::to_string(k), [k] { return lavaFrame(k); }});
        e.push_back({"creeper_" + std::to_string(k), [k] { return drawCreeper(k); }});
        e.push_back({"skeleton_" + std::to_string(k), [k] { return drawSkeleton(k); }});
        e.push_back({"dust_" + std::to_string(k), [k] { return dust(k); }});
    }
    e.push_back({"spikes", spikes});
    e.push_back({"cactus", cactus});
    e.push_back({"crate", crate});
    e.push_back({"cobweb", cobweb});
    e.push_back({"portal_in", [] {
                     return portal({hex(0x3a0c78), hex(0x5a1aa8), hex(0x7f30d8), hex(0xa860f0),
                                    hex(0xd6a8ff)});
                 }});
    e.push_back({"portal_out", [] {
                     return portal({hex(0x0a4a5a), hex(0x0f7088), hex(0x1aa0b0), hex(0x4cd0d0),
                                    hex(0xb0fff0)});
                 }});
    e.push_back({"spark", spark});
    e.push_back({"bg_sky", bgSky});
    e.push_back({"bg_hills", bgHills});
    e.push_back({"bg_nether_sky", bgNetherSky});
    e.push_back({"bg_nether_rocks", bgNetherRocks});
    // The glyph is copied into the painter, because the list of icons is gone by the time the
    // picture is made.
    for (IconDef& d : iconDefs())
        e.push_back({d.name, [g = d.glyph] { return icon(g); }});
    e.push_back({"ui_ring", ring});
    e.push_back({"ui_panel", panel});
    e.push_back({"ui_button", button});
    e.push_back({"logo", logo});
    e.push_back({"ui_map", instructionsMap});
    return e;
}

bool startsWith(const std::string& s, std::string_view prefix) {
    // Searching backwards from position 0 can only match at the very start, so the rest of the
    // string isn't scanned.
    return s.rfind(prefix, 0) == 0;
}

// The frames play in the order of names, and each name goes through sprite, so the pictures must
// be in the store by now.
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

// A name the store already holds is skipped before its painter runs. Calling this again therefore
// paints nothing twice, and a picture stored earlier under one of these names is kept.
void makeAll(engine::TextureStore& store) {
    for (Entry& e : catalogue())
        if (store.find(e.name) == 0)
            store.add(e.name, e.make());
}

engine::Sprite sprite(const engine::TextureStore& store, const std::string& name) {
    engine::Sprite s;
    s.texture = store.find(name);
    assert(s.texture != 0 && "no picture of that name: was makeAll called?");
    // These are placed by the point where they meet the ground, so their pivot is at the middle of
    // the bottom edge. Tiles, interface pictures and backgrounds are placed by their centre.
    // Portraits begin with "runner_" and so stand as well.
    bool standing = startsWith(name, "runner_") || startsWith(name, "creeper_") ||
                    startsWith(name, "skeleton_") || startsWith(name, "portal_") ||
                    startsWith(name, "dust_") || name == "spikes" || name == "cactus";
    s.pivot = standing ? engine::Vec2{0.5f, 0} : engine::Vec2{0.5f, 0.5f};
    // Sets how large a picture appears. A portrait has four times the pixels of the idle runner
    // and four times the pixels per unit, 128, so both come out equally tall.
    if (startsWith(name, "bg_"))
        s.pixelsPerUnit = kBackgroundPpu;
    else if (startsWith(name, "ui_") || name == "logo")
        s.pixelsPerUnit = 100;
    else if (name.ends_with("_portrait"))
        s.pixelsPerUnit = kWorldPpu * kPortraitScale;
    else
        s.pixelsPerUnit = kWorldPpu;
    return s;
}

engine::ControllerPtr runnerController(const engine::TextureStore& store, int skin) {
    // A number outside 1 to 6 falls back to the first skin, which also keeps the index into kSkins
    // in range.
    if (skin < 1 || skin > 6)
        skin = 1;
    using Kind = engine::AnimatorController::ParamKind;
    using Test = engine::AnimatorController::Test;
    auto c = std::make_shared<engine::AnimatorController>();
    c->name = kSkins[skin - 1].controller;
    c->parameters = {{"runMultiplier", Kind::Float, 1}, {"quieto", Kind::Bool, 0},
                     {"salto", Kind::Trigger, 0},       {"cayendo", Kind::Bool, 0},
                     {"resetSalto", Kind::Trigger, 0},  {"isInmune", Kind::Bool, 0}};
    std::vector<std::string> run;
    for (int k = 0; k < 6; ++k)
        run.push_back(runnerName(skin, "run_" + std::to_string(k)));
    // These values are indices into the states listed next, so the two must keep the same order.
    enum { Run, Jump, Fall, Idle };
    c->states = {
        {"run", clip(store, run, 12, true), "runMultiplier", {}},
        {"jump", clip(store, {runnerName(skin, "jump")}, 1, false), "", {}},
        {"fall", clip(store, {runnerName(skin, "fall")}, 1, false), "", {}},
        {"idle", clip(store, {runnerName(skin, "idle")}, 1, false), "", {}},
    };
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
    assert((what == "creeper" || what == "skeleton" || what == "lava") && "no such loop");
    std::vector<std::string> names;
    // The count and the name pattern have to match the four frames of each kind that the catalogue
    // lists.
    for (int k = 0; k < 4; ++k)
        names.push_back(what + "_" + std::to_string(k));
    auto c = std::make_shared<engine::AnimatorController>();
    c->name = what;
    // Lava runs at 5 frames a second and takes 0.8 seconds a loop; the walkers run at 8 and take
    // half a second.
    c->states = {{"loop", clip(store, names, what == "lava" ? 5.0f : 8.0f, true), "", {}}};
    return c;
}

}  // namespace content::art
