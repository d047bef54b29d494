#include "engine/paint/software_copies.h"

#include <algorithm>
#include <cmath>

#include "engine/paint/sdl_painter.h"

namespace engine {

namespace {

// The band of mixed rows of `t` scaled to (width, height) for whole rows; null when too big.
SDL_Texture* band(SDL_Renderer* renderer, Picture& t, int width, int height) {
    constexpr long kMaxBandPixels = 4096L * 1024;
    if (width <= 0 || height <= 0 || long(width) * height > kMaxBandPixels)
        return nullptr;
    if (t.band && t.bandWidth == width && t.bandHeight == height)
        return t.band;
    if (t.band)
        SDL_DestroyTexture(t.band);
    t.band = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width,
                               height);
    t.bandWidth = width;
    t.bandHeight = height;
    if (!t.band)
        return nullptr;
    SDL_Texture* before = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, t.band);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(t.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(t.texture, 255);
    SDL_Rect from{0, t.firstMixed, t.width, t.endMixed - t.firstMixed};
    SDL_RenderCopy(renderer, t.texture, &from, nullptr);
    SDL_SetRenderTarget(renderer, before);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetTextureBlendMode(t.band, SDL_BLENDMODE_BLEND);
    return t.band;
}

// Rows [r0, r1) of src, all of one kind, onto the rows [y0, y1) of the output.
void softwareRows(SDL_Renderer* renderer, const Output& out, Picture& t, Picture::Row kind,
                  float s0, float s1, float r0, float r1, float x0, float x1, float y0, float y1,
                  bool flipX, Color tint) {
    if (kind == Picture::kClear || y1 - y0 <= 0)
        return;
    const bool blend = kind == Picture::kMixed || tint.a != 255;
    const float perX = (s1 - s0) / (x1 - x0), perY = (r1 - r0) / (y1 - y0);
    // Blending while scaling is the slow case: blend whole pixels of a band scaled once.
    if (blend && !flipX && (std::abs(perX - 1) > 1e-3f || std::abs(perY - 1) > 1e-3f)) {
        // A pixel to spare each way, so rounding never leaves a row or a column of the output
        // uncovered where the band meets the rows drawn directly or the next repeat.
        int bw = int(std::ceil(t.width / perX)) + 1;
        int bh = int(std::ceil((t.endMixed - t.firstMixed) / perY)) + 1;
        if (out.scaleX == 1 && out.scaleY == 1 && kind == Picture::kMixed) {
            if (SDL_Texture* b = band(renderer, t, bw, bh)) {
                // Whole output pixels, and the band's pixels under them one for one.
                int X0 = int(std::lround(x0)), X1 = int(std::lround(x1));
                int Y0 = int(std::lround(y0)), Y1 = int(std::lround(y1));
                int bx = int(std::lround(s0 / perX + (X0 - x0)));
                int by = int(std::lround((r0 - t.firstMixed) / perY + (Y0 - y0)));
                bx = std::clamp(bx, 0, bw);
                by = std::clamp(by, 0, bh);
                int w = std::min(X1 - X0, bw - bx), h = std::min(Y1 - Y0, bh - by);
                if (w > 0 && h > 0) {
                    SDL_SetTextureColorMod(b, tint.r, tint.g, tint.b);
                    SDL_SetTextureAlphaMod(b, tint.a);
                    SDL_Rect from{bx, by, w, h};
                    SDL_Rect to{X0, Y0, w, h};
                    SDL_RenderCopy(renderer, b, &from, &to);
                }
                return;
            }
        }
    }
    SDL_SetTextureBlendMode(t.texture, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(t.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(t.texture, tint.a);
    // Whole texels, as the software renderer samples anyway.
    int u0 = int(std::lround(s0)), u1 = std::max(u0 + 1, int(std::lround(s1)));
    int v0 = int(std::lround(r0)), v1 = std::max(v0 + 1, int(std::lround(r1)));
    SDL_Rect from{u0, v0, u1 - u0, v1 - v0};
    // The renderer cuts the place and the size down to whole pixels apart, which can lose the
    // last row or column; edges rounded to whole output pixels (a quarter pixel in, against
    // that cut) make neighbouring pieces meet exactly.
    auto edge = [](float v, float scale) { return std::round(v * scale) / scale; };
    float ex0 = edge(x0, out.scaleX), ex1 = edge(x1, out.scaleX);
    float ey0 = edge(y0, out.scaleY), ey1 = edge(y1, out.scaleY);
    if (ex1 <= ex0 || ey1 <= ey0)
        return;
    SDL_FRect to{ex0 + 0.25f / out.scaleX, ey0 + 0.25f / out.scaleY, ex1 - ex0 + 0.25f / out.scaleX,
                 ey1 - ey0 + 0.25f / out.scaleY};
    // A flip goes through SDL's slow turning path on this renderer; a plain copy does not.
    if (flipX) {
        SDL_RenderCopyExF(renderer, t.texture, &from, &to, 0, nullptr, SDL_FLIP_HORIZONTAL);
    } else {
        SDL_RenderCopyF(renderer, t.texture, &from, &to);
    }
}

}  // namespace

void softwareCopy(SDL_Renderer* renderer, const Output& out, Picture& t, const Rect& src,
                  const SDL_FRect& dst, bool flipX, Color tint) {
    if (dst.w <= 0 || dst.h <= 0 || src.w <= 0 || src.h <= 0)
        return;
    // SDL's software renderer scales a copy that reaches past the output's edge through a
    // temporary surface of the whole scaled size (a 4000-pixel-wide background every frame):
    // cut the copy to what is on the output first.
    float x0 = std::max(dst.x, 0.0f), x1 = std::min(dst.x + dst.w, out.right);
    float y0 = std::max(dst.y, 0.0f), y1 = std::min(dst.y + dst.h, out.bottom);
    if (x1 <= x0 || y1 <= y0)
        return;
    const float perX = src.w / dst.w, perY = src.h / dst.h;
    // With flipX the source's left edge lands on dst's right edge.
    float s0 = flipX ? src.x + (dst.x + dst.w - x1) * perX : src.x + (x0 - dst.x) * perX;
    float s1 = s0 + (x1 - x0) * perX;
    float t0 = src.y + (y0 - dst.y) * perY, t1 = t0 + (y1 - y0) * perY;
    // Runs of rows of one kind, each onto the output rows it covers.
    int row = std::clamp(int(std::floor(t0)), 0, std::max(0, t.height - 1));
    float from = t0;
    while (from < t1 && row < t.height) {
        const auto kind = static_cast<Picture::Row>(t.rows[row]);
        int end = row + 1;
        while (end < t.height && t.rows[end] == kind)
            ++end;
        float to = std::min(t1, float(end));
        softwareRows(renderer, out, t, kind, s0, s1, from, to, x0, x1, y0 + (from - t0) / perY,
                     y0 + (to - t0) / perY, flipX, tint);
        from = to;
        row = end;
    }
}

}  // namespace engine
