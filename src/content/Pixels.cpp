// The painting helpers of Pixels.h that are more than a few lines: smooth noise, blending,
// copying and scaling bitmaps, outlines, lines and discs.
#include "content/Pixels.h"

#include <cassert>
#include <cmath>

namespace content::art {
namespace {

// Which pixels are solid, with a clear border of one pixel all round so that neighbours can be
// looked at without bounds checks. Row length is width + 2.
std::vector<uint8_t> solidMask(const Bitmap& b) {
    const size_t stride = size_t(b.width) + 2;
    std::vector<uint8_t> mask(stride * (size_t(b.height) + 2));
    // The border cells keep the vector's initial zero. Alpha is the low byte of a pixel, and 128
    // is the threshold solid() uses too.
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            mask[(size_t(y) + 1) * stride + size_t(x) + 1] =
                (b.pixels[size_t(y) * size_t(b.width) + size_t(x)] & 0xff) >= 128;
    return mask;
}

}  // namespace

// Blends the hashed values of the four lattice points around (x, y). Only x wraps, so the noise
// does not repeat in y.
float smoothNoise(float x, float y, int cell, int cells, uint32_t seed) {
    assert(cells > 0 && (cells & (cells - 1)) == 0);
    float inv = 1.0f / float(cell);
    float gx = x * inv, gy = y * inv;
    // Floor, not truncation, keeps fx and fy in 0..1 left of zero: gx = -0.25 gives x0 = -1 and fx
    // = 0.75.
    int x0 = int(std::floor(gx)), y0 = int(std::floor(gy));
    float fx = gx - float(x0), fy = gy - float(y0);
    // Eases the weight so its slope is zero at lattice points; linear weights would show creases
    // there.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    // The mask is a modulo only for powers of two: with 8 cells, x0 = 7 takes its right neighbour
    // from 0.
    int i0 = x0 & (cells - 1), i1 = (x0 + 1) & (cells - 1);
    float a = rnd(i0, y0, seed), b = rnd(i1, y0, seed), c = rnd(i0, y0 + 1, seed),
          d = rnd(i1, y0 + 1, seed);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// Doubling the cells as the cell halves keeps the period: 256 / 64 gives 4, 8, 16 cells. Dividing
// by the summed weights keeps the result in 0..1, so at least one octave must run.
float fractal(float x, float y, int cell, int period, uint32_t seed, int octaves) {
    float sum = 0, total = 0, weight = 1;
    int cells = period / cell;
    for (int o = 0; o < octaves && cell >= 1; ++o, cell /= 2, cells *= 2, weight *= 0.5f) {
        sum += weight * smoothNoise(x, y, cell, cells, seed + uint32_t(o) * 101u);
        total += weight;
    }
    return sum / total;
}

void over(Bitmap& b, int x, int y, Color c) {
    if (!inside(b, x, y) || c.a == 0)
        return;
    if (c.a == 255) {
        put(b, x, y, c);
        return;
    }
    Color d = at(b, x, y);
    float sa = float(c.a) / 255.0f, da = float(d.a) / 255.0f;
    // Never zero, as c.a == 0 has returned. Two alphas of 128 give about 0.75, stored as 192.
    float oa = sa + da * (1 - sa);
    auto ch = [&](uint8_t s, uint8_t t) {
        return uint8_t(std::lround((float(s) * sa + float(t) * da * (1 - sa)) / oa));
    };
    put(b, x, y, {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), uint8_t(std::lround(oa * 255))});
}

void blit(Bitmap& dst, const Bitmap& src, int x, int y) {
    for (int j = 0; j < src.height; ++j)
        for (int i = 0; i < src.width; ++i)
            over(dst, x + i, y + j, at(src, i, j));
}

Bitmap scaled(const Bitmap& src, int k) {
    Bitmap out(src.width * k, src.height * k);
    const size_t w = size_t(out.width);
    for (int y = 0; y < src.height; ++y) {
        uint32_t* row = &out.pixels[size_t(y * k) * w];
        // Widens one source row, which is then copied k - 1 times below.
        for (size_t x = 0; x < w; ++x)
            row[x] = src.pixels[size_t(y) * size_t(src.width) + x / size_t(k)];
        for (int r = 1; r < k; ++r)
            std::copy(row, row + w, row + size_t(r) * w);
    }
    return out;
}

void outline(Bitmap& b, Color ink, bool diagonals) {
    // Taken before any ink is laid, so fresh ink doesn't count as shape and the ring stays one
    // pixel wide.
    const std::vector<uint8_t> mask = solidMask(b);
    const size_t stride = size_t(b.width) + 2;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const uint8_t* m = &mask[(size_t(y) + 1) * stride + size_t(x) + 1];
            if (*m)
                continue;
            // The stride is unsigned, so it is cast before being negated.
            bool edge = m[-1] | m[1] | m[-std::ptrdiff_t(stride)] | m[stride];
            if (!edge && diagonals)
                edge = m[-std::ptrdiff_t(stride) - 1] | m[-std::ptrdiff_t(stride) + 1] |
                       m[stride - 1] | m[stride + 1];
            if (edge)
                over(b, x, y, ink);
        }
}

void thickOutline(Bitmap& b, Color ink, int width) {
    const int w = b.width, h = b.height;
    // A square dilation: running counts along each row, then along each column.
    std::vector<int> near(b.pixels.size());
    std::vector<int> run(size_t(std::max(w, h)) + 1);
    // run[x] counts the solid pixels before x, and run[0] stays 0. With width 2 at x = 5, run[8] -
    // run[3] counts pixels 3 to 7.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            run[size_t(x) + 1] =
                run[size_t(x)] + ((b.pixels[size_t(y) * size_t(w) + size_t(x)] & 0xff) >= 128);
        for (int x = 0; x < w; ++x)
            near[size_t(y) * size_t(w) + size_t(x)] =
                run[size_t(std::min(w, x + width + 1))] - run[size_t(std::max(0, x - width))];
    }
    // Reads near, not the pixels, so ink written here cannot spread the band further.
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

void line(Bitmap& b, float ax, float ay, float bx, float by, Color c) {
    // The added 1 avoids dividing by zero when both ends meet, and keeps each step under a pixel
    // so the line has no gaps.
    int steps = int(std::ceil(std::max(std::abs(bx - ax), std::abs(by - ay)))) + 1;
    for (int i = 0; i <= steps; ++i) {
        float t = float(i) / float(steps);
        put(b, int(std::floor(ax + (bx - ax) * t)), int(std::floor(ay + (by - ay) * t)), c);
    }
}

void disc(Bitmap& b, float cx, float cy, float r, Color c) {
    // One pixel wider each way, because int() cuts toward zero.
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
        for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
            // Measured from the pixel's centre: radius 1 around (2, 2) fills the four pixels from
            // (1, 1) to (2, 2).
            float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            if (dx * dx + dy * dy <= r * r)
                put(b, x, y, c);
        }
}

}  // namespace content::art
