// The TextureStore's pictures as one renderer's textures, uploaded on first use and again when a
// picture's version changes, with each row sorted by how its pixels cover (clear, opaque or
// mixed) for the copies that skip, copy or blend whole rows. Only the painters include this.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/paint/warn_once.h"
#include "engine/render.h"

namespace engine {

struct Picture {
    SDL_Texture* texture = nullptr;  // null when the upload failed
    int version = 0;
    int width = 0;
    int height = 0;
    bool opaque = false;  // every pixel's alpha is 255: drawn without blending
    // Each row clear, opaque or mixed, so a copy skips clear rows, copies opaque ones without
    // blending and blends only the rest.
    enum Row : uint8_t { kClear, kOpaque, kMixed };
    std::vector<uint8_t> rows;
    // Each opaque row's period: the shortest of 1, 2, 4 ... 64 pixels it repeats every, or 0.
    std::vector<uint8_t> periods;
    int firstMixed = 0, endMixed = 0;  // the rows from the first mixed one to the last
    // The mixed rows scaled once to the size last drawn, so that blending (which SDL's software
    // renderer does slowly when it also scales) works on whole pixels (software_copies.h).
    SDL_Texture* band = nullptr;
    int bandWidth = 0, bandHeight = 0;

    void dropBand();
};

// The shortest of 1, 2, 4 ... 64 pixels that a row of n pixels repeats every, or 0.
uint8_t rowPeriod(const uint32_t* row, int n);

// Owns the textures it uploads; destroy it before the renderer.
class Pictures {
public:
    explicit Pictures(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~Pictures();
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    // The picture as uploaded now (again, when its version changed); null when the store has no
    // such picture. Its texture is null when the upload failed.
    Picture* get(TextureId id, const TextureStore& textures);
    // The picture as last uploaded, without uploading it; null when it never was.
    Picture* uploaded(TextureId id);

private:
    SDL_Renderer* renderer_;
    std::unordered_map<TextureId, Picture> pictures_;
    std::vector<uint32_t> upload_;  // a picture turned into the textures' pixel format
    WarnOnce warn_;
};

// The part of a picture (width by height texels) a command shows.
inline Rect sourceOf(const DrawCommand& c, int textureWidth, int textureHeight) {
    if (c.source.w > 0 && c.source.h > 0)
        return c.source;
    return {0, 0, float(textureWidth), float(textureHeight)};
}

}  // namespace engine
