// The software window painter's writes straight into the window's pixels: blended fills, pictures
// scaled straight in, layers copied row by row and run by run, texts and their outline masks.
#include <cstring>

#include "engine/paint/software/sampling.h"
#include "engine/paint/software/window_painter.h"

namespace engine::software {

using sampling::LayerMap;
using sampling::outputSpan;

namespace {

// Writes pixels [from, from + n) of a row whose pixels repeat every `period` (a band of the sky,
// a dither) to `out`: the first few from the row, the rest from what was just written, which is
// still in the cache, so the row itself is hardly read.
void periodicCopy(uint32_t* out, const uint32_t* row, int from, int n, int period) {
    int pos = std::min(n, std::max(period, 64 / period * period));
    std::memcpy(out, row + from, size_t(pos) * 4);
    while (pos < n) {
        const int back = pos / period * period, k = std::min(back, n - pos);
        std::memcpy(out + pos, out + pos - back, size_t(k) * 4);
        pos += k;
    }
}

// Source over for one pixel of the output (ARGB or XRGB): each colour moves towards the
// picture's by alpha a (0-255).
inline uint32_t over(uint32_t dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    const uint32_t ia = 255 - a;
    auto mix = [&](uint32_t s, int shift) {
        return ((s * a + ((dst >> shift) & 0xff) * ia + 127) / 255) << shift;
    };
    return 0xff000000u | mix(r, 16) | mix(g, 8) | mix(b, 0);
}

const uint8_t* pixelsOf(SDL_Texture* texture, int& pitch) {
    // Only the software renderer's streaming textures are its own pixels, unchanged by a lock
    // (it hands out the texture's surface); elsewhere a lock may hand out a blank buffer.
    void* p = nullptr;
    if (SDL_LockTexture(texture, nullptr, &p, &pitch) != 0)
        return nullptr;
    SDL_UnlockTexture(texture);  // a no-op on this renderer: the pixels stay where they are
    return static_cast<const uint8_t*>(p);
}

}  // namespace

bool WindowPainter::writesDirectly() const {
    if (!window_ || out_.scaleX != 1 || out_.scaleY != 1 || SDL_GetRenderTarget(sdl_.renderer()))
        return false;
    const auto format = window_->format->format;
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

uint8_t* WindowPainter::directPixels(const DrawCommand& c, SDL_Rect& span) {
    if (!writesDirectly() || !sampling::clippedSpan(c, out_.width, out_.height, span))
        return nullptr;
    SDL_RenderFlush(sdl_.renderer());
    return static_cast<uint8_t*>(window_->pixels);
}

bool WindowPainter::directFill(const DrawCommand& c) {
    SDL_Rect span;
    uint8_t* out = directPixels(c, span);
    if (!out)
        return false;
    took(kFill);
    // Byte by byte, 16 at a time, in 16-bit sums the compiler turns into vector code:
    // out = (in * (255 - a) + colour * a + 255) / 256, which never passes 65280. The fourth
    // byte of each pixel (alpha, or unused) becomes 255.
    const uint16_t a = c.color.a, ia = uint16_t(255 - a);
    uint16_t mul[16], add[16];
    for (int k = 0; k < 16; k += 4) {
        const uint8_t colour[3] = {c.color.b, c.color.g, c.color.r};  // in memory order
        for (int i = 0; i < 3; ++i) {
            mul[k + i] = ia;
            add[k + i] = uint16_t(colour[i] * a + 255);
        }
        mul[k + 3] = 0;
        add[k + 3] = 0xff00;
    }
    const size_t bytes = size_t(span.w) * 4;
    for (int y = span.y; y < span.y + span.h; ++y) {
        if (hiddenRow(y))
            continue;
        uint8_t* row = out + size_t(y) * size_t(window_->pitch) + size_t(span.x) * 4;
        size_t i = 0;
        for (; i + 16 <= bytes; i += 16) {
            uint8_t* p = row + i;
            for (int k = 0; k < 16; ++k)
                p[k] = uint8_t((uint16_t(p[k]) * mul[k] + add[k]) >> 8);
        }
        for (; i < bytes; ++i)
            row[i] = uint8_t((uint16_t(row[i]) * mul[i % 16] + add[i % 16]) >> 8);
    }
    return true;
}

const uint8_t* WindowPainter::copySource(const DrawCommand& c, const Picture& t, int& pitch,
                                         SDL_Rect& span) const {
    if (c.color.r != 255 || c.color.g != 255 || c.color.b != 255 ||
        t.rows.size() != size_t(t.height) || !writesDirectly())
        return nullptr;
    const uint8_t* texels = pixelsOf(t.texture, pitch);
    return texels && sampling::clippedSpan(c, out_.width, out_.height, span) ? texels : nullptr;
}

bool WindowPainter::directCopy(const DrawCommand& c, const Picture& t, const Rect& src) {
    const Color tint = c.color;
    int texturePitch = 0;
    SDL_Rect span;
    const uint8_t* texels = copySource(c, t, texturePitch, span);
    if (!texels)
        return false;
    SDL_RenderFlush(sdl_.renderer());  // what SDL has queued lands first
    auto* out = static_cast<uint8_t*>(window_->pixels);
    took(kCopy);
    // Which texel lies under each output pixel's centre, as LayerMap does for layers.
    const sampling::TexelMap map(c, t.width, t.height, src);
    texelColumns_.resize(size_t(span.w));
    for (int i = 0; i < span.w; ++i)
        texelColumns_[size_t(i)] = map.column(span.x + i);
    const int* cols = texelColumns_.data();
    // Runs of texels one after another (drawn at their own size): copied whole.
    bool runs = true;
    for (int i = 1; i < span.w && runs; ++i)
        runs = cols[i] == cols[i - 1] + 1 || cols[i] < cols[i - 1];
    const uint32_t alpha = tint.a;
    const size_t pitch = size_t(window_->pitch);
    int lastRow = -1;  // the texel row of the output row above, when it was copied as is
    for (int y = span.y; y < span.y + span.h; ++y) {
        const int r = map.row(y);
        const auto kind = static_cast<Picture::Row>(t.rows[size_t(r)]);
        if (kind == Picture::kClear || hiddenRow(y)) {
            lastRow = -1;
            continue;
        }
        auto* row = reinterpret_cast<uint32_t*>(out + size_t(y) * pitch) + span.x;
        const auto* in =
            reinterpret_cast<const uint32_t*>(texels + size_t(r) * size_t(texturePitch));
        if (kind == Picture::kOpaque && alpha == 255) {
            if (r == lastRow) {
                // Zoomed in, most rows repeat the one above.
                std::memcpy(row, reinterpret_cast<uint32_t*>(out + size_t(y - 1) * pitch) + span.x,
                            size_t(span.w) * 4);
            } else if (runs) {
                for (int i = 0; i < span.w;) {
                    int end = i + 1;
                    while (end < span.w && cols[end] == cols[end - 1] + 1)
                        ++end;
                    if (const int p = t.periods[size_t(r)])
                        periodicCopy(row + i, in, cols[i], end - i, p);
                    else
                        std::memcpy(row + i, in + cols[i], size_t(end - i) * 4);
                    i = end;
                }
            } else {
                for (int i = 0; i < span.w; ++i)
                    row[i] = in[cols[i]];
            }
            lastRow = r;
            continue;
        }
        lastRow = -1;
        for (int i = 0; i < span.w; ++i) {
            const uint32_t p = in[cols[i]];  // ARGB
            const uint32_t a = (p >> 24) * alpha / 255;
            if (a == 255)
                row[i] = p;
            else if (a != 0)
                row[i] = over(row[i], (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, a);
        }
    }
    return true;
}

void WindowPainter::spanRow(const Layer& l, int r, uint8_t* to, int col, int cols, int X) {
    const uint32_t* in = l.row(r);
    auto* dst = reinterpret_cast<uint32_t*>(to) + (X - col);  // dst[x] is under layer column x
    const int end = col + cols;
    const size_t at = l.pixelRow[size_t(r)];
    const auto* s = l.spans.data() + l.spanAt[at];
    const auto* last = l.spans.data() + l.spanAt[at + 1];
    for (; s != last && s->x1 <= col; ++s) {
    }
    for (; s != last && s->x0 < end; ++s) {
        const int x0 = std::max(int(s->x0), col), x1 = std::min(int(s->x1), end);
        if (s->opaque) {
            std::memcpy(dst + x0, in + x0, size_t(x1 - x0) * 4);
            continue;
        }
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = in[x];
            dst[x] = over(dst[x], (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, p >> 24);
        }
    }
}

void WindowPainter::layerCopies(Layer& l, const DrawCommand& c) {
    SDL_Rect span;
    if (!outputSpan(c.dst, out_.width, out_.height, span))
        return;
    const LayerKey& k = l.key;
    const LayerMap map(c, k.width, k.height);
    const Color tint = c.color;
    // Opaque rows of a layer in the window's own format go straight into the window's pixels:
    // SDL's copy moves them eight bytes at a time, the C library's far faster.
    bool direct = false;
    // ARGB and the window's XRGB hold the colours alike: an opaque pixel of either is written as
    // is.
    const bool sameColours = window_ && (l.format == window_->format->format ||
                                         (l.format == SDL_PIXELFORMAT_ARGB8888 &&
                                          window_->format->format == SDL_PIXELFORMAT_RGB888));
    if (sameColours && tint == Color{} && c.clip.w <= 0 && !SDL_GetRenderTarget(sdl_.renderer())) {
        direct = true;
        SDL_RenderFlush(sdl_.renderer());  // what was drawn before lands first
    }
    auto* out = window_ ? static_cast<uint8_t*>(window_->pixels) : nullptr;
    took(kLayer);
    const int Y1 = span.y + span.h;
    auto hidden = [&](int Y) { return hiddenRow(Y); };
    const int kept = int(l.rows.size());
    for (int Y = span.y; Y < Y1;) {
        // The layer's kept row: outside them the picture is clear.
        const int r = map.row(Y) - k.cropY - l.top;
        if (r < 0 || r >= kept || hidden(Y)) {
            ++Y;
            continue;
        }
        int rows = std::min(Y1 - Y, kept - r);
        for (int n = 1; n < rows; ++n) {
            if (hidden(Y + n)) {
                rows = n;
                break;
            }
        }
        // Rows of one kind at a time: clear ones skipped, opaque ones copied without blending.
        const auto kind = static_cast<Picture::Row>(l.rows[size_t(r)]);
        int run = 1;
        while (run < rows && l.rows[size_t(r + run)] == kind)
            ++run;
        if (kind != Picture::kClear) {
            const bool blend = kind == Picture::kMixed || tint.a != 255;

            sampling::forEachLayerRun(map, span, k.cropX, k.cropW, [&](int X, int col, int cols) {
                if (direct && !blend) {
                    for (int i = 0; i < run; ++i) {
                        auto* to = reinterpret_cast<uint32_t*>(out + size_t(Y + i) *
                                                                         size_t(window_->pitch)) +
                                   X;
                        const uint32_t* from = l.row(r + i);
                        if (const int p = l.periods[size_t(r + i)])
                            periodicCopy(to, from, col, cols, p);
                        else
                            std::memcpy(to, from + col, size_t(cols) * 4);
                    }
                } else if (direct && !l.spanAt.empty()) {
                    for (int i = 0; i < run; ++i)
                        spanRow(l, r + i, out + size_t(Y + i) * size_t(window_->pitch), col, cols,
                                X);
                } else {
                    SDL_Rect from{col, r, cols, run};
                    SDL_Rect to{X, Y, cols, run};
                    if (SDL_Texture* texture = layers_.texture(l)) {
                        SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
                        SDL_SetTextureAlphaMod(texture, tint.a);
                        SDL_SetTextureBlendMode(texture,
                                                blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                        SDL_RenderCopy(sdl_.renderer(), texture, &from, &to);
                    }
                }
            });
        }
        Y += run;
    }
}

bool WindowPainter::directText(const DrawCommand& c, SDL_Texture* texture, int x, int y,
                               Color tint) {
    int w = 0, h = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0)
        return false;
    DrawCommand at = c;
    at.dst = {float(x), float(y), float(w), float(h)};
    SDL_Rect span;
    int pitch = 0;
    const uint8_t* in = writesDirectly() ? pixelsOf(texture, pitch) : nullptr;
    if (!in)
        return false;
    took(kText);
    // Wholly outside the output or the clip: nothing to write, as SDL would write nothing.
    uint8_t* out = directPixels(at, span);
    if (!out)
        return true;
    // White glyphs (or a white mask) in the text's colour: each pixel's alpha says how much.
    const uint32_t ta = tint.a, colour = uint32_t(tint.r) << 16 | uint32_t(tint.g) << 8 | tint.b;
    for (int Y = span.y; Y < span.y + span.h; ++Y) {
        if (hiddenRow(Y))
            continue;
        const auto* from = reinterpret_cast<const uint32_t*>(in + size_t(Y - y) * size_t(pitch));
        auto* to = reinterpret_cast<uint32_t*>(out + size_t(Y) * size_t(window_->pitch));
        for (int X = span.x; X < span.x + span.w; ++X) {
            const uint32_t p = from[X - x];
            const uint32_t a = ta == 255 ? p >> 24 : (p >> 24) * ta / 255;
            if (a == 0)
                continue;
            if ((p & 0xffffff) != 0xffffff) {  // not white: the glyph's own colour, tinted
                const uint32_t r = ((p >> 16) & 0xff) * tint.r / 255,
                               g = ((p >> 8) & 0xff) * tint.g / 255, b = (p & 0xff) * tint.b / 255;
                to[X] = a == 255 ? 0xff000000u | r << 16 | g << 8 | b : over(to[X], r, g, b, a);
            } else {
                to[X] = a == 255 ? 0xff000000u | colour : over(to[X], tint.r, tint.g, tint.b, a);
            }
        }
    }
    return true;
}

}  // namespace engine::software
