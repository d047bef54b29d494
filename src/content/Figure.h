// The pen the characters (the runner, the walkers) are drawn with, part by part. Each pixel
// remembers the depth of the part that drew it, so a part in front gets a dark seam where it
// overlaps one behind; then the whole figure is inked.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/Pixels.h"

namespace content::art {

struct Figure {
    Bitmap image;
    std::vector<int8_t> depth;

    Figure(int w, int h) : image(w, h), depth(size_t(w) * size_t(h), -1) {}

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
        float a = degrees * kPi / 180.0f;
        float ax = std::sin(a), ay = std::cos(a);  // along the limb
        float nx = ay, ny = -ax;                   // across, towards the limb's front
        // The box's bounding rectangle, from its four corners.
        float xs[4], ys[4];
        for (int i = 0; i < 4; ++i) {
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
                float v = dx * ax + dy * ay, u = dx * nx + dy * ny;
                if (v < 0 || v >= len || u < -w / 2 || u >= w / 2)
                    continue;
                float u01 = (u + w / 2) / w;
                Color c = paint(u01, v);
                if (u01 < 1 / w)
                    c = lighter(c, 0.14f);
                else if (u01 >= 1 - 1 / w)
                    c = darker(c, 0.2f);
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
        for (float s = 0; s < len; s += 0.35f) {
            float k = s / len;
            float w = w0 + (w1 - w0) * k;
            float wave = 1.4f * std::sin(phase + s * 0.45f) * k;
            for (float t = -w / 2; t < w / 2; t += 0.35f) {
                float x = sx + ax * s + nx * (t + wave), y = sy + ay * s + ny * (t + wave);
                plot(int(std::floor(x)), int(std::floor(y)), paint((t + w / 2) / w, s, k), d);
            }
        }
    }

    // Moves the drawing up or down so that its lowest pixel sits on `row`.
    void settle(int row) {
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
        outline(out, kInk);
        return out;
    }
};

}  // namespace content::art
