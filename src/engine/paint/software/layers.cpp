#include "engine/paint/software/layers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/paint/software/sampling.h"

namespace engine::software {

using sampling::LayerMap;
using sampling::outputSpan;

namespace {

// A layer is kept only up to twice the output's size: beyond that scaling as drawn is cheaper
// than the memory.
constexpr long kMaxLayerShare = 2;
constexpr int kLayersPerTexture = 12;
// Frames a layer may go undrawn before it is dropped (a panel shown again soon keeps its own).
constexpr long kLayerIdleFrames = 120;
constexpr long kSmallLayerPixels = 256 * 256;
// The pixels of large layers made in one frame: about a millisecond and a half.
constexpr long kLayerPixelsPerFrame = 640 * 1024;

// The picture's row under row y of the scaled picture's kept part.
int layerSourceRow(const LayerKey& key, int y) {
    const int s = int((float(y + key.cropY) + 0.5f) * float(key.h) / float(key.height));
    return key.y + std::clamp(s, 0, key.h - 1);
}

}  // namespace

Layers::~Layers() {
    for (auto& [id, p] : pictures_)
        for (auto& l : p.layers)
            drop(l);
}

void Layers::beginList(int outW, int outH) {
    ++frame_;
    outW_ = outW;
    outH_ = outH;
    pixelsLeft_ = kLayerPixelsPerFrame;
    if (frame_ % 64 != 0)
        return;
    for (auto& [id, p] : pictures_) {
        std::erase_if(p.layers, [&](Layer& l) {
            if (l.lastUsed + kLayerIdleFrames >= frame_)
                return false;
            drop(l);
            return true;
        });
    }
}

Layers::OfPicture& Layers::of(TextureId id, const Picture& t) {
    OfPicture& p = pictures_[id];
    if (p.version != t.version) {
        // Layers of the picture before are not what it shows now.
        for (auto& l : p.layers)
            drop(l);
        p.layers.clear();
        p.asked.clear();
        p.version = t.version;
    }
    return p;
}

bool Layers::keyOf(const DrawCommand& c, const Rect& src, bool opaque, LayerKey& key) const {
    key = {int(std::lround(src.x)),
           int(std::lround(src.y)),
           int(std::lround(src.w)),
           int(std::lround(src.h)),
           int(std::lround(c.dst.w / c.uvScale.x)),
           int(std::lround(c.dst.h / c.uvScale.y)),
           c.flipX};
    if (key.w <= 0 || key.h <= 0 || key.width <= 0 || key.height <= 0)
        return false;
    key.cropW = key.width;
    key.cropH = key.height;
    SDL_Rect span;
    if (!outputSpan(c.dst, outW_, outH_, span))
        return false;
    const bool repeats = !(c.uvOffset == Vec2{0, 0} && c.uvScale == Vec2{1, 1});
    // A flipped repeat meets the next one a column away from where the canvas puts the seam;
    // nothing the game draws is both, so it keeps the usual way.
    if (repeats && c.flipX)
        return false;
    if (!repeats && opaque && (span.w < key.width || span.h < key.height)) {
        LayerMap map(c, key.width, key.height);
        int a = map.column(span.x), b = map.column(span.x + span.w - 1);
        key.cropX = std::min(a, b);
        key.cropW = std::abs(b - a) + 1;
        key.cropY = map.row(span.y);
        key.cropH = map.row(span.y + span.h - 1) - key.cropY + 1;
    }
    return long(key.cropW) * key.cropH <= kMaxLayerShare * outW_ * outH_;
}

Layer* Layers::get(TextureId id, Picture& t, const Bitmap& bitmap, const DrawCommand& c,
                   const Rect& src) {
    LayerKey key;
    if (!keyOf(c, src, t.opaque, key))
        return nullptr;
    OfPicture& p = of(id, t);
    for (auto& l : p.layers) {
        if (l.key == key) {
            l.lastUsed = frame_;
            return makeRows(t, l, bitmap) ? &l : nullptr;
        }
    }
    std::erase_if(p.asked, [&](const Asked& a) { return a.frame + 1 < frame_; });
    auto asked =
        std::find_if(p.asked.begin(), p.asked.end(), [&](const Asked& a) { return a.key == key; });
    if (asked == p.asked.end()) {
        p.asked.push_back({key, frame_});
        return nullptr;
    }
    // Nothing to make with this frame: wait for the next.
    const bool large = long(key.cropW) * key.cropH > kSmallLayerPixels;
    if (large && pixelsLeft_ <= 0) {
        asked->frame = frame_;
        return nullptr;
    }
    p.asked.erase(asked);

    const Uint32 format = t.opaque ? outputFormat_ : Uint32(SDL_PIXELFORMAT_ARGB8888);
    // Clear rows at the top and the bottom (the sky above the hills) are not kept.
    auto clear = [&](int y) { return t.rows[size_t(layerSourceRow(key, y))] == Picture::kClear; };
    int top = 0, bottom = key.cropH;
    while (top < bottom - 1 && clear(top))
        ++top;
    while (bottom - 1 > top && clear(bottom - 1))
        --bottom;
    // Memory of its own, left as it comes: a texture would be cleared at once, several ms of
    // page faults for a full-screen layer, where rows made a share a frame fault a share a frame.
    Layer l;
    l.pixelRow.resize(size_t(bottom - top));
    uint32_t distinct = 0;
    for (int y = top; y < bottom; ++y) {
        // The picture's rows run down the layer's in order: a repeat is the row above's.
        if (y > top && layerSourceRow(key, y) == layerSourceRow(key, y - 1))
            l.pixelRow[size_t(y - top)] = distinct - 1;
        else
            l.pixelRow[size_t(y - top)] = distinct++;
    }
    l.pixels.reset(new (std::nothrow) uint32_t[size_t(key.cropW) * distinct]);
    if (!l.pixels)
        return nullptr;
    l.key = key;
    l.rows.assign(size_t(bottom - top), Picture::kClear);
    l.periods.assign(l.rows.size(), 0);
    l.lastUsed = frame_;
    l.format = format;
    l.top = top;
    l.columns.resize(size_t(key.cropW));
    for (int x = 0; x < key.cropW; ++x) {
        // A flipped layer is stored mirrored.
        const int at = key.flipX ? key.width - 1 - (x + key.cropX) : x + key.cropX;
        const int s = int((float(at) + 0.5f) * float(key.w) / float(key.width));
        l.columns[size_t(x)] = key.x + std::clamp(s, 0, key.w - 1);
    }
    l.spanAt.reserve(size_t(distinct) + 1);
    if (p.layers.size() >= size_t(kLayersPerTexture)) {
        auto oldest = std::min_element(
            p.layers.begin(), p.layers.end(),
            [](const Layer& a, const Layer& b) { return a.lastUsed < b.lastUsed; });
        // Every layer is drawn in this list: none is dropped for another one.
        if (oldest->lastUsed == frame_)
            return nullptr;
        drop(*oldest);
        p.layers.erase(oldest);
    }
    p.layers.push_back(std::move(l));
    return makeRows(t, p.layers.back(), bitmap) ? &p.layers.back() : nullptr;
}

Layer* Layers::made(TextureId id, const Picture& t, const DrawCommand& c, const Rect& src) {
    OfPicture& p = of(id, t);
    LayerKey key;
    if (p.layers.empty() || !keyOf(c, src, t.opaque, key))
        return nullptr;
    for (auto& l : p.layers)
        if (l.key == key)
            return l.made() ? &l : nullptr;
    return nullptr;
}

bool Layers::makeRows(Picture& t, Layer& l, const Bitmap& bitmap) {
    const int kept = int(l.rows.size());
    if (l.done == kept)
        return true;
    const LayerKey& key = l.key;
    // A small layer is made at once; a large one a share of the frame's pixels at a time, so
    // that making it never shows a frame late (a wide sky is several full windows of pixels).
    int rows = kept - l.done;
    if (long(key.cropW) * kept > kSmallLayerPixels)
        rows = std::clamp(int(pixelsLeft_ / std::max(1, key.cropW)), 0, rows);
    if (rows <= 0)
        return false;
    pixelsLeft_ -= long(rows) * key.cropW;
    // Scaled here from the picture itself, each pixel from the texel under its centre, so the
    // layer is made with no second copy of it in memory.
    for (int y = l.top + l.done; y < l.top + l.done + rows; ++y) {
        const size_t r = size_t(y - l.top);
        if (r > 0 && l.pixelRow[r] == l.pixelRow[r - 1]) {
            // The row above's pixels again, kept once.
            l.rows[r] = l.rows[r - 1];
            l.periods[r] = l.periods[r - 1];
            continue;
        }
        const uint32_t* in = &bitmap.pixels[size_t(layerSourceRow(key, y)) * size_t(bitmap.width)];
        uint32_t* out = l.pixels.get() + size_t(l.pixelRow[r]) * size_t(key.cropW);
        bool anyClear = false, anyOpaque = false, anyPart = false;
        for (int x = 0; x < key.cropW; ++x) {
            const uint32_t p = in[l.columns[size_t(x)]], a = p & 0xff;
            out[x] = (p >> 8) | (a << 24);
            anyClear |= a == 0;
            anyOpaque |= a == 0xff;
            anyPart |= a != 0 && a != 0xff;
        }
        // A row taken for opaque is copied without blending: it must be opaque to the last pixel.
        const auto kind = anyPart || (anyClear && anyOpaque) ? Picture::kMixed
                          : anyOpaque                        ? Picture::kOpaque
                                                             : Picture::kClear;
        l.rows[r] = kind;
        l.periods[r] = kind == Picture::kOpaque ? rowPeriod(out, key.cropW) : 0;
        l.spanAt.push_back(uint32_t(l.spans.size()));
        if (kind == Picture::kMixed && key.cropW <= 0xffff) {
            for (int x = 0; x < key.cropW;) {
                const uint32_t a = out[x] >> 24;
                int end = x + 1;
                if (a == 0) {
                    while (end < key.cropW && (out[end] >> 24) == 0)
                        ++end;
                } else if (a == 0xff) {
                    while (end < key.cropW && (out[end] >> 24) == 0xff)
                        ++end;
                    l.spans.push_back({uint16_t(x), uint16_t(end), true});
                } else {
                    while (end < key.cropW && (out[end] >> 24) != 0 && (out[end] >> 24) != 0xff)
                        ++end;
                    l.spans.push_back({uint16_t(x), uint16_t(end), false});
                }
                x = end;
            }
        }
    }
    l.done += rows;
    if (l.done < kept)
        return false;
    l.spanAt.push_back(uint32_t(l.spans.size()));
    if (key.cropW > 0xffff)
        l.spanAt.clear();  // wider than a run can say: its mixed rows are blended by SDL
    l.columns = {};
    // The band of the usual way is not needed while the picture is drawn from layers.
    t.dropBand();
    return true;
}

size_t Layers::held() const {
    size_t n = 0;
    for (const auto& [id, p] : pictures_)
        n += p.layers.size();
    return n;
}

void Layers::drop(Layer& layer) {
    if (layer.texture)
        SDL_DestroyTexture(layer.texture);
    layer.texture = nullptr;
    layer.pixels.reset();
}

SDL_Texture* Layers::texture(Layer& l) {
    // Tinted, cut, not into the window or too wide for runs: SDL copies the layer, from a
    // texture made when first needed.
    if (!l.texture) {
        l.texture = SDL_CreateTexture(renderer_, l.format, SDL_TEXTUREACCESS_STREAMING, l.key.cropW,
                                      int(l.rows.size()));
        void* to = nullptr;
        int pitch = 0;
        if (l.texture && SDL_LockTexture(l.texture, nullptr, &to, &pitch) == 0) {
            for (int r = 0; r < int(l.rows.size()); ++r)
                std::memcpy(static_cast<uint8_t*>(to) + size_t(r) * size_t(pitch), l.row(r),
                            size_t(l.key.cropW) * 4);
            SDL_UnlockTexture(l.texture);
        }
    }
    return l.texture;
}

}  // namespace engine::software
