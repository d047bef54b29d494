// Which source pixel lies under each output pixel when the software window painter writes a
// picture itself, shared by the painting, the layers and the keys that tell which rows of a frame
// paint as they did in the one before. Only that painter's own files include this header.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/render.h"

namespace engine::software::sampling {

// Which pixel of a layer lies under the centre of each output pixel of a command. A flipped
// layer is stored mirrored, so its columns still run left to right on the output.
struct LayerMap {
    const DrawCommand& c;
    int w, h;  // one repeat of the scaled picture
    float u0, v0, perX, perY;
    LayerMap(const DrawCommand& command, int width, int height) : c(command), w(width), h(height) {
        u0 = c.uvOffset.x - std::floor(c.uvOffset.x);
        // Rows run top-down while the offset counts upwards.
        const float vStart = 1 - c.uvOffset.y - c.uvScale.y;
        v0 = vStart - std::floor(vStart);
        perX = c.dst.w / c.uvScale.x;
        perY = c.dst.h / c.uvScale.y;
    }
    int column(int X) const {
        float x = float(X) + 0.5f - c.dst.x;
        if (c.flipX)
            x = c.dst.w - x;
        float u = u0 + x / perX;
        int col = std::clamp(int((u - std::floor(u)) * float(w)), 0, w - 1);
        return c.flipX ? w - 1 - col : col;
    }
    int row(int Y) const {
        float v = v0 + (float(Y) + 0.5f - c.dst.y) / perY;
        return std::clamp(int((v - std::floor(v)) * float(h)), 0, h - 1);
    }
};

// Calls run(X, col, cols) for each run of output columns [X, X + cols) of a layer copy over
// `span` that shows the layer's kept columns [col, col + cols) one after another; the layer keeps
// `kept` columns from column `cropX` of the scaled picture.
template <class Run>
void forEachLayerRun(const LayerMap& map, const SDL_Rect& span, int cropX, int kept, Run run) {
    const int X1 = span.x + span.w;
    for (int X = span.x; X < X1;) {
        const int col = map.column(X) - cropX;
        if (col < 0 || col >= kept) {
            ++X;
            continue;
        }
        const int cols = std::min(X1 - X, kept - col);
        run(X, col, cols);
        X += cols;
    }
}

// Drawn at its own size: each repeat of dst is as many output pixels as src has texels.
inline bool atOwnSize(const DrawCommand& c, const Rect& src) {
    return std::abs(c.dst.w / c.uvScale.x - src.w) < 0.5f &&
           std::abs(c.dst.h / c.uvScale.y - src.h) < 0.5f;
}

// The output pixels a command covers, cut to the output; false when none.
inline bool outputSpan(const Rect& d, int outW, int outH, SDL_Rect& out) {
    const int x0 = std::max(0, int(std::lround(d.x))),
              x1 = std::min(outW, int(std::lround(d.x + d.w)));
    const int y0 = std::max(0, int(std::lround(d.y))),
              y1 = std::min(outH, int(std::lround(d.y + d.h)));
    out = {x0, y0, x1 - x0, y1 - y0};
    return x1 > x0 && y1 > y0;
}

// outputSpan, also cut to the command's clip; false when nothing is left.
inline bool clippedSpan(const DrawCommand& c, int outW, int outH, SDL_Rect& span) {
    if (!outputSpan(c.dst, outW, outH, span))
        return false;
    if (c.clip.w <= 0)
        return true;
    SDL_Rect clip{int(std::floor(c.clip.x)), int(std::floor(c.clip.y)), 0, 0};
    clip.w = int(std::ceil(c.clip.x + c.clip.w)) - clip.x;
    clip.h = int(std::ceil(c.clip.y + c.clip.h)) - clip.y;
    return SDL_IntersectRect(&span, &clip, &span);
}

// The texel of a picture (width by height, showing `src`) under the centre of each output pixel
// when it is scaled straight into the output.
struct TexelMap {
    const DrawCommand& c;
    float perX, perY, u0, v0;
    int sx, sy, sw, sh, width, height;
    bool repeats;
    TexelMap(const DrawCommand& command, int textureWidth, int textureHeight, const Rect& src)
        : c(command), width(textureWidth), height(textureHeight) {
        perX = c.dst.w / c.uvScale.x;
        perY = c.dst.h / c.uvScale.y;
        u0 = c.uvOffset.x - std::floor(c.uvOffset.x);
        const float vStart = 1 - c.uvOffset.y - c.uvScale.y;
        v0 = vStart - std::floor(vStart);
        sx = int(std::floor(src.x));
        sy = int(std::floor(src.y));
        sw = std::max(1, int(std::lround(src.w)));
        sh = std::max(1, int(std::lround(src.h)));
        // A picture that does not repeat keeps its edge texels under the output's edge pixels,
        // whose centres may lie a little past it.
        repeats = !(c.uvOffset == Vec2{0, 0} && c.uvScale == Vec2{1, 1});
    }
    int column(int X) const {
        float x = float(X) + 0.5f - c.dst.x;
        if (c.flipX)
            x = c.dst.w - x;
        return texel(u0 + x / perX, sx, sw, width);
    }
    int row(int Y) const { return texel(v0 + (float(Y) + 0.5f - c.dst.y) / perY, sy, sh, height); }

private:
    int texel(float f, int from, int count, int limit) const {
        const float part = repeats ? f - std::floor(f) : f;
        return std::clamp(from + std::clamp(int(part * float(count)), 0, count - 1), 0, limit - 1);
    }
};

}  // namespace engine::software::sampling
