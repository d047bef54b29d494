/*
 * Paints draw lists into an SDL surface in memory and moves pixels between surfaces, PNG files and
 * Bitmaps. A canvas keeps one surface, the software renderer that draws into it and the painter
 * built on that renderer. paint() ends with a flush, so savePng() and read() can take the surface
 * as it stands. paintToBitmap() runs that path once on a temporary canvas; readPng() needs no
 * canvas.
 */
#include "engine/paint/canvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "engine/log.h"
#include "engine/output_file.h"
#include "engine/paint/sdl_painter.h"

namespace engine {

struct SoftwareCanvas::Impl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlPainter> painter;
};

SoftwareCanvas::SoftwareCanvas(int width, int height) : impl_(std::make_unique<Impl>()) {
    // The textures' format, so blits need no conversion.
    impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (impl_->surface)
        impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
    if (!impl_->renderer) {
        std::string error = SDL_GetError();
        if (impl_->surface)
            SDL_FreeSurface(impl_->surface);
        throw std::runtime_error(
            fmt::format("cannot make a {}x{} picture to paint on: {}", width, height, error));
    }
    // The destructor does not run when the constructor throws, and Impl holds raw pointers, so the
    // renderer and surface are released by hand before the error goes on.
    try {
        impl_->painter =
            std::make_unique<SdlPainter>(impl_->renderer, SdlPainter::Outlines::Ringed);
    } catch (...) {
        SDL_DestroyRenderer(impl_->renderer);
        SDL_FreeSurface(impl_->surface);
        throw;
    }
}

SoftwareCanvas::~SoftwareCanvas() {
    // Reverse order of making: the painter uses the renderer, which draws into the surface.
    impl_->painter.reset();
    SDL_DestroyRenderer(impl_->renderer);
    SDL_FreeSurface(impl_->surface);
}

void SoftwareCanvas::paint(const DrawList& list, const TextureStore& textures) {
    impl_->painter->paint(list, textures);
    // SDL queues drawing until it must; the surface holds the frame only after a flush.
    SDL_RenderFlush(impl_->renderer);
}

bool SoftwareCanvas::savePng(const std::string& path, std::string& error) const {
    return savePngTo(impl_->surface, path, error);
}

void SoftwareCanvas::read(Bitmap& out) const {
    out = Bitmap(impl_->surface->w, impl_->surface->h);
    if (SDL_MUSTLOCK(impl_->surface))
        SDL_LockSurface(impl_->surface);
    for (int y = 0; y < impl_->surface->h; ++y) {
        const auto* row =
            static_cast<const uint8_t*>(impl_->surface->pixels) + y * impl_->surface->pitch;
        const auto* argb = reinterpret_cast<const uint32_t*>(row);
        // Rotates alpha from the top byte to the bottom: ARGB 0xFF112233 becomes 0x112233FF.
        std::transform(argb, argb + impl_->surface->w,
                       &out.pixels[size_t(y) * size_t(impl_->surface->w)],
                       [](uint32_t p) { return (p << 8) | (p >> 24); });
    }
    if (SDL_MUSTLOCK(impl_->surface))
        SDL_UnlockSurface(impl_->surface);
}

// When the canvas cannot be made, the reason is logged as a warning and `out` keeps its old
// pixels. Exceptions other than std::runtime_error reach the caller.
bool paintToBitmap(const DrawList& list, const TextureStore& textures, Bitmap& out) {
    try {
        SoftwareCanvas canvas(list.width, list.height);
        canvas.paint(list, textures);
        canvas.read(out);
        return true;
    } catch (const std::runtime_error& e) {
        log::warn(e.what());
        return false;
    }
}

bool readPng(const std::string& path, Bitmap& out, std::string& error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* rgba =
        loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    // SDL_FreeSurface ignores null, so this also runs after a failed load; the check on `rgba`
    // then covers failed loading and failed conversion alike.
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = fmt::format("cannot read {}: {}", path, IMG_GetError());
        return false;
    }
    out = Bitmap(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x)
            out.set(x, y, {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]});
    }
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace engine
