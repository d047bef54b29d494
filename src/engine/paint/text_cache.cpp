#include "engine/paint/text_cache.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "engine/paint/fonts.h"

namespace engine {

namespace {

// Texts not drawn in this list or the one before are dropped beyond these: a run's score is a
// new text every tenth of a second, and a big one kept 256 times over would hold tens of
// megabytes. What a list draws is always kept, however large the window makes it (at 3840x2160
// the intro's texts and outlines alone are 6.8 MB): dropping one for another made every frame
// render them again.
constexpr size_t kMaxTextTextures = 256;
constexpr size_t kMaxTextBytes = 6u << 20;
constexpr size_t kMaxFonts = 24;

}  // namespace

std::vector<std::pair<int, int>> ringOffsets(int radius) {
    std::vector<std::pair<int, int>> ring;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if ((dx || dy) && dx * dx + dy * dy <= radius * radius + radius)
                ring.emplace_back(dx, dy);
    return ring;
}

size_t TextCache::KeyHash::operator()(const Key& k) const {
    return std::hash<std::string>()(k.text) ^ (std::hash<int>()(k.size * 2 + k.bold) << 1);
}

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer), fontDir_(fontFolder()) {
    if (TTF_Init() != 0) {
        throw std::runtime_error(fmt::format("cannot start SDL_ttf: {}", TTF_GetError()));
    }
}

TextCache::~TextCache() {
    for (auto& e : texts_)
        SDL_DestroyTexture(e.texture);
    for (auto& [key, f] : fonts_) {
        if (f)
            TTF_CloseFont(f);
    }
    TTF_Quit();
}

TTF_Font* TextCache::layout(const DrawCommand& c, std::vector<std::string>& lines, int& size) {
    size = int(std::lround(c.fontSize));
    if (size <= 0 || c.text.empty() || c.color.a == 0)
        return nullptr;
    TTF_Font* f = font(size, c.bold);
    if (!f)
        return nullptr;
    const Rect area = textArea(c.dst, c.outline);
    lines = textLines(c.text, c.wrap, [&](const std::string& line) {
        int w = 0, h = 0;
        return TTF_SizeUTF8(f, line.c_str(), &w, &h) != 0 || float(w) <= area.w;
    });
    return f;
}

TTF_Font* TextCache::font(int size, bool bold) {
    int key = size * 2 + (bold ? 1 : 0);
    if (auto it = fonts_.find(key); it != fonts_.end())
        return it->second;
    // Sizes follow the window size; drop them all now and then rather than keep every one.
    if (fonts_.size() >= kMaxFonts) {
        for (auto& [k, f] : fonts_) {
            if (f)
                TTF_CloseFont(f);
        }
        fonts_.clear();
    }
    std::string path = fontDir_ + fontFileName(bold);
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (!f)
        warn_(fmt::format("cannot open font {}: {}", path, TTF_GetError()));
    fonts_[key] = f;
    return f;
}

bool TextCache::has(const std::string& text, int size, bool bold, int ring) const {
    return index_.contains(Key{text, size, bold, ring});
}

const TextCache::Entry* TextCache::line(const std::string& text, int size, bool bold, int ring) {
    Key key{text, size, bold, ring};
    if (auto it = index_.find(key); it != index_.end()) {
        texts_.splice(texts_.begin(), texts_, it->second);
        texts_.front().drawn = frame_;
        return &texts_.front();
    }
    TTF_Font* f = font(size, bold);
    if (!f)
        return nullptr;
    // Rendered white and tinted when drawn, so one texture serves every colour.
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) {
        warn_(fmt::format("cannot render text \"{}\": {}", text, TTF_GetError()));
        return nullptr;
    }
    SDL_Texture* t = ring > 0 ? ringMask(s, ringOffsets(ring), ring) : streamingCopy(s);
    int w = s->w + 2 * ring, h = s->h + 2 * ring;
    SDL_FreeSurface(s);
    if (!t) {
        warn_(fmt::format("cannot upload text \"{}\": {}", text, SDL_GetError()));
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    texts_.push_front({key, t, w, h, frame_});
    index_[key] = texts_.begin();
    bytes_ += size_t(w) * size_t(h) * 4;
    // Most recently drawn first: the texts of this list and the one before are all in front.
    while ((texts_.size() > kMaxTextTextures || bytes_ > kMaxTextBytes) &&
           texts_.back().drawn + 1 < frame_) {
        bytes_ -= size_t(texts_.back().width) * size_t(texts_.back().height) * 4;
        SDL_DestroyTexture(texts_.back().texture);
        index_.erase(texts_.back().key);
        texts_.pop_back();
    }
    return &texts_.front();
}

SDL_Texture* TextCache::ringMask(SDL_Surface* glyphs, const std::vector<std::pair<int, int>>& ring,
                                 int radius) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb)
        return nullptr;
    const int gw = argb->w, gh = argb->h, w = gw + 2 * radius, h = gh + 2 * radius;
    // What shows through after every copy has been blended on: the product of (1 - alpha) over
    // the copies that reach a pixel, as blending them one by one leaves it.
    std::vector<float> through(size_t(w) * size_t(h), 1.0f);
    // The ring's half width on each of its rows.
    std::vector<int> half(size_t(2 * radius + 1), -1);
    for (auto [dx, dy] : ring)
        half[size_t(dy + radius)] = std::max(half[size_t(dy + radius)], std::abs(dx));
    for (int y = 0; y < gh; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < gw;) {
            const uint32_t a = src[x] >> 24;
            if (a == 0) {
                ++x;
                continue;
            }
            if (a == 0xff) {
                // A run of solid glyph hides all behind the ring around it, its own pixels too
                // (the glyphs drawn over them hide those): clear whole spans.
                int end = x + 1;
                while (end < gw && src[end] >> 24 == 0xff)
                    ++end;
                for (int dy = -radius; dy <= radius; ++dy) {
                    const int hw = half[size_t(dy + radius)];
                    if (hw < 0)
                        continue;
                    float* row = &through[size_t(y + radius + dy) * size_t(w)];
                    std::fill(row + (x + radius - hw), row + (end - 1 + radius + hw + 1), 0.0f);
                }
                x = end;
                continue;
            }
            const float keep = 1 - float(a) / 255;
            for (auto [dx, dy] : ring)
                through[size_t(y + radius + dy) * size_t(w) + size_t(x + radius + dx)] *= keep;
            ++x;
        }
    }
    SDL_FreeSurface(argb);
    // Only while it is uploaded: a large outline's pixels are megabytes.
    std::vector<uint32_t> mask(through.size());
    std::transform(through.begin(), through.end(), mask.begin(),
                   [](float t) { return uint32_t(std::lround((1 - t) * 255)) << 24 | 0xffffffu; });
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (t)
        SDL_UpdateTexture(t, nullptr, mask.data(), w * 4);
    return t;
}

SDL_Texture* TextCache::streamingCopy(SDL_Surface* surface) {
    // Streaming, so that the software window painter can read its pixels.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb)
        return nullptr;
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, argb->w, argb->h);
    if (t)
        SDL_UpdateTexture(t, nullptr, argb->pixels, argb->pitch);
    SDL_FreeSurface(argb);
    return t;
}

}  // namespace engine
