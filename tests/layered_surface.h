// Tests' fixtures for the window's painter: a surface it paints as it paints a window, and
// small pictures with every kind of row a layer keeps.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/paint/software/window_painter.h"
#include "engine/render.h"

namespace engine::painting {

// The software window painter on a surface of its own, as the window has one. With `direct` the
// painter writes the surface's pixels itself where it can, as it does a window's; without,
// everything goes through SDL's renderer.
class LayeredSurface {
public:
    LayeredSurface(int w, int h, bool direct = true, Uint32 format = SDL_PIXELFORMAT_RGB888) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        painter_ =
            std::make_unique<software::WindowPainter>(renderer_, direct ? surface_ : nullptr);
    }
    ~LayeredSurface() {
        painter_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    software::WindowPainter& painter() { return *painter_; }
    SDL_Surface* surface() { return surface_; }
    Bitmap paint(const DrawList& list, const TextureStore& textures) {
        painter_->paint(list, textures);
        SDL_RenderFlush(renderer_);
        Bitmap out(surface_->w, surface_->h);
        for (int y = 0; y < surface_->h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch);
            for (int x = 0; x < surface_->w; ++x)
                out.pixels[size_t(y) * size_t(out.width) + size_t(x)] = (row[x] << 8) | 0xff;
        }
        return out;
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<software::WindowPainter> painter_;
};

// Sky over the top third (clear), a silhouette of steps with soft edges (mixed rows), solid
// ground below (opaque rows): the three kinds of row a layer keeps.
inline Bitmap hills() {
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

// Red and blue squares of `cell` texels.
inline Bitmap checkerOf(int width, int height, int cell) {
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.set(x, y,
                  (x / cell + y / cell) % 2 ? Color{250, 40, 30, 255} : Color{20, 60, 240, 255});
    return b;
}

inline Bitmap checker() {
    return checkerOf(12, 12, 3);
}

// Fine enough that half a texel, which the canvas may round a cut copy by, is under two pixels
// at the sizes it is drawn here, as at the game's.
inline Bitmap fineChecker() {
    return checkerOf(160, 90, 8);
}

// A sky: bands of one colour, a two-pixel dither and rows of noise, so rows repeat every pixel,
// every two pixels or never.
inline Bitmap sky() {
    Bitmap b(160, 90);
    uint32_t noise = 12345;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x) {
            noise = noise * 1103515245u + 12345u;
            const uint8_t n = uint8_t(noise >> 24);
            b.set(x, y,
                  y < 30   ? Color{uint8_t(40 + y * 4), 120, 230, 255}
                  : y < 60 ? ((x + y) % 2 ? Color{200, 220, 250, 255} : Color{90, 140, 230, 255})
                           : Color{n, uint8_t(255 - n), 128, 255});
        }
    return b;
}

inline DrawCommand picture(TextureId id, Rect dst) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Texture;
    c.texture = id;
    c.dst = dst;
    return c;
}

// A bold text ringed by a dark outline, as the game's scores are.
inline DrawCommand outlinedText(std::string text, Rect dst, float size) {
    DrawCommand t;
    t.kind = DrawCommand::Kind::Text;
    t.dst = dst;
    t.text = std::move(text);
    t.fontSize = size;
    t.bold = true;
    t.outline = 3;
    t.outlineColor = {10, 12, 24, 255};
    return t;
}

}  // namespace engine::painting
