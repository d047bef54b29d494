/*
 * Turns bitmaps into streaming textures and sorts their rows by alpha, so that later copies can
 * handle a row as a whole. A request compares the store's version with the cached one and returns
 * at once when they match; otherwise it converts and uploads the pixels, sorts the rows again and
 * drops the scaled band made from the old ones. Entries stay until destruction, which frees both
 * textures of each.
 */
#include "engine/paint/pictures.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {

void Picture::dropBand() {
    if (band)
        SDL_DestroyTexture(band);
    band = nullptr;
    bandWidth = bandHeight = 0;
}

// Tries p = 1, 2, 4 and so on, comparing pixels with the one p before them until one differs. The
// row A, B, A, B fails at p = 1 and returns 2. A single pixel gives 0, since p must stay below n.
uint8_t rowPeriod(const uint32_t* row, int n) {
    for (int p = 1; p <= 64 && p < n; p *= 2) {
        int x = p;
        while (x < n && row[x] == row[x - p])
            ++x;
        if (x == n)
            return uint8_t(p);
    }
    return 0;
}

Pictures::~Pictures() {
    for (auto& [id, p] : pictures_) {
        if (p.texture)
            SDL_DestroyTexture(p.texture);
        p.dropBand();
    }
}

Picture* Pictures::uploaded(TextureId id) {
    auto it = pictures_.find(id);
    return it == pictures_.end() ? nullptr : &it->second;
}

namespace {

// Each row of the picture clear, opaque or mixed, with the periods of the opaque ones and the
// span of the mixed ones.
void sortRows(const Bitmap& b, Picture& u) {
    u.rows.assign(size_t(b.height), Picture::kClear);
    u.periods.assign(size_t(b.height), 0);
    u.firstMixed = b.height;
    u.endMixed = 0;
    for (int y = 0; y < b.height; ++y) {
        const uint32_t* row = &b.pixels[size_t(y) * size_t(b.width)];
        bool anyClear = false, anyOpaque = false, anyPart = false;
        for (int x = 0; x < b.width; ++x) {
            uint32_t a = row[x] & 0xff;
            anyClear |= a == 0;
            anyOpaque |= a == 0xff;
            anyPart |= a != 0 && a != 0xff;
        }
        u.rows[size_t(y)] = anyPart || (anyClear && anyOpaque) ? Picture::kMixed
                            : anyOpaque                        ? Picture::kOpaque
                                                               : Picture::kClear;
        if (u.rows[size_t(y)] == Picture::kOpaque)
            u.periods[size_t(y)] = rowPeriod(row, b.width);
        if (u.rows[size_t(y)] == Picture::kMixed) {
            u.firstMixed = std::min(u.firstMixed, y);
            u.endMixed = y + 1;
        }
    }
    // Without a mixed row firstMixed is still the height, so both become 0, an empty range.
    // endMixed is exclusive: if only row 3 is mixed, they are 3 and 4.
    if (u.endMixed < u.firstMixed)
        u.firstMixed = u.endMixed = 0;
}

}  // namespace

Picture* Pictures::get(TextureId id, const TextureStore& textures) {
    int version = textures.version(id);
    if (version == 0)
        return nullptr;
    // A new entry starts at version 0, which was ruled out above, so its first request goes on to
    // upload.
    Picture& u = pictures_[id];
    if (u.version == version)
        return &u;
    // Recorded before the upload, so a failed one is not tried again until the version changes.
    u.version = version;
    const Bitmap* b = textures.get(id);
    if (u.texture && (u.width != b->width || u.height != b->height)) {
        SDL_DestroyTexture(u.texture);
        u.texture = nullptr;
    }
    u.width = b->width;
    u.height = b->height;
    if (b->width <= 0 || b->height <= 0)
        return &u;
    if (!u.texture) {
        // ARGB8888: SDL's fast blending blits want alpha in the high byte (Bitmap has r there).
        // Streaming, so that the software window painter can read its pixels.
        u.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, b->width, b->height);
        if (!u.texture) {
            warn_(fmt::format("cannot upload texture {} ({}x{}): {}", id, b->width, b->height,
                              SDL_GetError()));
            return &u;
        }
        SDL_SetTextureBlendMode(u.texture, SDL_BLENDMODE_BLEND);
    }
    upload_.resize(b->pixels.size());
    // Moves alpha from the low byte to the high one: 0x11223344 becomes 0x44112233.
    std::transform(b->pixels.begin(), b->pixels.end(), upload_.begin(),
                   [](uint32_t p) { return (p >> 8) | (p << 24); });
    SDL_UpdateTexture(u.texture, nullptr, upload_.data(), b->width * 4);
    u.opaque = std::all_of(b->pixels.begin(), b->pixels.end(),
                           [](uint32_t p) { return (p & 0xff) == 0xff; });
    sortRows(*b, u);
    u.dropBand();
    return &u;
}

}  // namespace engine
