// What every picture is painted with: colours and their blending, deterministic noise, and
// reading, writing and drawing on bitmaps. Only the art files of src/content include this.
//
// The per-pixel helpers are defined here so that they inline into the painting loops.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/render.h"

namespace content::art {

using engine::Bitmap;
using engine::Color;

inline constexpr float kPi = std::numbers::pi_v<float>;

// ---------------------------------------------------------------------------------------------
// Colours. Light and shadow lean warm and cool instead of white and black, which keeps the
// shaded colours rich; kInk is the one outline colour of every picture.

constexpr Color hex(uint32_t rgb, uint8_t a = 255) {
    return {uint8_t(rgb >> 16 & 0xff), uint8_t(rgb >> 8 & 0xff), uint8_t(rgb & 0xff), a};
}

inline constexpr Color kInk = hex(0x1a1220);
inline constexpr Color kLight = hex(0xfff4d6);
inline constexpr Color kShadow = hex(0x1e1633);
inline constexpr Color kClear{0, 0, 0, 0};

// Integer blending, t in 256ths: every pixel of every picture comes through here.
inline uint8_t lerp8(uint8_t a, uint8_t b, int t) {
    return uint8_t(int(a) + (((int(b) - int(a)) * t + 128) >> 8));
}

inline Color mix(Color a, Color b, float t) {
    int w = int(std::clamp(t, 0.0f, 1.0f) * 256.0f);
    return {lerp8(a.r, b.r, w), lerp8(a.g, b.g, w), lerp8(a.b, b.b, w), lerp8(a.a, b.a, w)};
}

inline Color tone(Color c, Color toward, float t) {
    Color m = mix(c, toward, t);
    m.a = c.a;
    return m;
}
inline Color lighter(Color c, float t) {
    return tone(c, kLight, t);
}
inline Color darker(Color c, float t) {
    return tone(c, kShadow, t);
}
inline Color withAlpha(Color c, uint8_t a) {
    c.a = a;
    return c;
}

// ---------------------------------------------------------------------------------------------
// Deterministic noise: everything is a function of the pixel and a fixed seed.

inline uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ (seed + 1) * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// 0..1
inline float rnd(int x, int y, uint32_t seed) {
    return float(hash(uint32_t(x), uint32_t(y), seed) >> 8) / 16777216.0f;
}

inline int wrap(int v, int n) {
    int m = v % n;
    return m < 0 ? m + n : m;
}

// Smooth noise in 0..1 on a lattice `cell` pixels apart that repeats every `cells` lattice
// points in x (a power of two), so pictures built on it join up when tiled sideways.
float smoothNoise(float x, float y, int cell, int cells, uint32_t seed);

// Octaves of smooth noise, repeating every `period` pixels in x, halving the cell each time.
float fractal(float x, float y, int cell, int period, uint32_t seed, int octaves);

// Ordered dither threshold in 0..1: blends two colours in a regular pixel pattern.
inline float bayer(int x, int y) {
    static constexpr int kMatrix[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (float(kMatrix[y & 3][x & 3]) + 0.5f) / 16.0f;  // & 3 is mod 4, negatives too
}

// A colour from a ramp (dark to light) at t in 0..1, dithered between neighbouring steps over
// the last `soft` share of each step (1: all the way, smaller: flat bands with dithered edges).
inline Color ramp(const std::vector<Color>& steps, float t, int x, int y, float soft = 1) {
    float s = std::clamp(t, 0.0f, 0.999f) * float(steps.size() - 1);
    int i = int(s);
    float f = (s - float(i) - (1 - soft)) / soft;
    bool up = f > bayer(x, y) && i + 1 < int(steps.size());
    return steps[size_t(up ? i + 1 : i)];
}

// ---------------------------------------------------------------------------------------------
// Painting on bitmaps.

inline bool inside(const Bitmap& b, int x, int y) {
    return x >= 0 && y >= 0 && x < b.width && y < b.height;
}

// Pixels are read and written here in Bitmap's documented format, inline, as the pictures are
// made pixel by pixel. Writes off the picture are dropped; reads off it give transparent.
inline uint32_t pack(Color c) {
    return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | uint32_t(c.a);
}

inline Color unpack(uint32_t p) {
    return {uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
}

inline void put(Bitmap& b, int x, int y, Color c) {
    if (inside(b, x, y))
        b.pixels[size_t(y) * size_t(b.width) + size_t(x)] = pack(c);
}

inline Color at(const Bitmap& b, int x, int y) {
    return inside(b, x, y) ? unpack(b.pixels[size_t(y) * size_t(b.width) + size_t(x)]) : kClear;
}

inline bool solid(const Bitmap& b, int x, int y) {
    return at(b, x, y).a >= 128;
}

// Source-over blending.
void over(Bitmap& b, int x, int y, Color c);

inline void fill(Bitmap& b, int x, int y, int w, int h, Color c) {
    for (int j = std::max(0, y); j < std::min(b.height, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(b.width, x + w); ++i)
            b.pixels[size_t(j) * size_t(b.width) + size_t(i)] = pack(c);
}

void blit(Bitmap& dst, const Bitmap& src, int x, int y);

Bitmap scaled(const Bitmap& src, int k);

// Rings every shape with `ink` on the empty pixels beside it (diagonals too when asked).
void outline(Bitmap& b, Color ink, bool diagonals = false);

// Rings every shape with a band of `ink` `width` pixels wide (square corners, as blocks have).
void thickOutline(Bitmap& b, Color ink, int width);

// A 1-pixel line of `c` from a to b (pixel centres).
void line(Bitmap& b, float ax, float ay, float bx, float by, Color c);

void disc(Bitmap& b, float cx, float cy, float r, Color c);

}  // namespace content::art
