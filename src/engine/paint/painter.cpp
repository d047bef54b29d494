// Painter: a DrawList turned into SDL_Renderer calls.
//
// Supports:
// - FillRect, turned or not; FillCircle, an ellipse filling dst, as a triangle fan.
// - Texture: tint colour with alpha, source rect, flipX, rotation about dst's centre, uvOffset and
//   uvScale wrapping (one piece per repeat, since SDL cannot wrap texture coordinates; the offset's
//   y counts upwards, as the world's y does). Texture 0 paints the tint as a plain rectangle.
// - Text: DejaVu Sans regular and bold from <assets>/fonts (env UNDERRUN_ASSETS overrides the
//   built-in asset folder), any pixel size, '\n' line breaks, aligned left/centre/right and
//   top/middle/bottom in dst, optionally broken between words to fit dst's width and ringed by
//   an outline. Fonts cached per size, rendered lines in a bounded cache.
// - RadialFill: the texture, or the plain colour when texture is 0, shown clockwise from 12 o'clock
//   over `fill` of a full turn; rotation and flipX apply.
// - Textures uploaded on first use and again when their TextureStore version changes; scaled as
//   SDL_HINT_RENDER_SCALE_QUALITY says (nearest by default).
// - A clip rect per command: nothing outside it is painted.
// - Alpha blending throughout; a list of another size is stretched to the renderer's output.
// - With scaled layers (the window): pictures kept scaled to the size they are drawn at and copied
//   pixel for pixel, rows that later opaque layers hide left out, outlines as one mask per text.
// Not supported: rotated text, uv wrapping in RadialFill.
#include "engine/paint/painter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <numbers>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "engine/log.h"
#include "engine/paint/fonts.h"
#include "engine/paint/sampling.h"

namespace engine {

using sampling::LayerMap;
using sampling::outputSpan;
using sampling::sourceOf;

namespace {

// Texts not drawn in this frame or the one before are dropped beyond these: a run's score is a
// new text every tenth of a second, and a big one kept 256 times over would hold tens of
// megabytes. What a frame draws is always kept, however large the window makes it (at 3840x2160
// the intro's texts and outlines alone are 6.8 MB): dropping one for another made every frame
// render them again.
constexpr size_t kMaxTextTextures = 256;
constexpr size_t kMaxTextBytes = 6u << 20;
constexpr size_t kMaxFonts = 24;
constexpr float kPi = std::numbers::pi_v<float>;

SDL_Color sdlColor(Color c) {
    return {c.r, c.g, c.b, c.a};
}

// Maps a point of dst (window pixels, before turning) onto the screen, turned counter-clockwise
// about dst's centre.
struct Placement {
    float cx, cy, cs, sn;
    Placement(const Rect& r, float degrees)
        : cx(r.x + r.w / 2),
          cy(r.y + r.h / 2),
          cs(std::cos(degrees * kPi / 180)),
          sn(std::sin(degrees * kPi / 180)) {}
    SDL_FPoint operator()(float x, float y) const {
        float dx = x - cx, dy = y - cy;
        // y points down on the screen: counter-clockwise takes (1, 0) to (0, -1).
        return {cx + dx * cs + dy * sn, cy - dx * sn + dy * cs};
    }
};

// One repeat of a wrapping texture along one axis: the share of dst it covers (from, to) and the
// part of the source it shows (start, end), both in 0..1.
struct Span {
    float from, to, start, end;
};

std::vector<Span> spans(float a, float length) {
    std::vector<Span> out;
    a -= std::floor(a);  // only the fraction matters, and large offsets lose precision
    float b = a + length;
    for (float k = 0, at = a; at < b; k += 1) {
        float next = std::min(b, k + 1);
        if (next - at > 1e-6f) {
            out.push_back({(at - a) / length, (next - a) / length, at - k, next - k});
        }
        at = next;
    }
    return out;
}

// Calls piece(dst part, source part in texels) for every repeat of a wrapping texture in
// c.dst. With flipX the part of dst is mirrored within dst: its left edge shows what the
// source part's right edge holds.
template <class Piece>
void forEachRepeat(const DrawCommand& c, const Rect& src, Piece piece) {
    const Rect& d = c.dst;
    // Texture rows run top-down while the offset counts upwards from the bottom edge.
    std::vector<Span> columns = spans(c.uvOffset.x, c.uvScale.x);
    std::vector<Span> rows = spans(1 - c.uvOffset.y - c.uvScale.y, c.uvScale.y);
    for (const Span& row : rows) {
        float y0 = d.y + row.from * d.h, y1 = d.y + row.to * d.h;
        float v0 = src.y + row.start * src.h, v1 = src.y + row.end * src.h;
        for (const Span& column : columns) {
            float x0 = d.x + column.from * d.w, x1 = d.x + column.to * d.w;
            float u0 = src.x + column.start * src.w, u1 = src.x + column.end * src.w;
            if (c.flipX) {
                float m0 = 2 * d.x + d.w - x1, m1 = 2 * d.x + d.w - x0;
                x0 = m0;
                x1 = m1;
            }
            piece(Rect{x0, y0, x1 - x0, y1 - y0}, Rect{u0, v0, u1 - u0, v1 - v0});
        }
    }
}

// The whole-pixel offsets within an outline of this radius, the glyphs' own place left out.
std::vector<std::pair<int, int>> ringOffsets(int radius) {
    std::vector<std::pair<int, int>> ring;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if ((dx || dy) && dx * dx + dy * dy <= radius * radius + radius)
                ring.emplace_back(dx, dy);
    return ring;
}

// The shortest of 1, 2, 4 ... 64 pixels that a row of n pixels repeats every, or 0.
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

// A layer is kept only up to twice the output's size: beyond that scaling as drawn is cheaper
// than the memory.
constexpr long kMaxLayerShare = 2;
constexpr int kLayersPerTexture = 12;
// Frames a layer may go undrawn before it is dropped (a panel shown again soon keeps its own).
constexpr long kLayerIdleFrames = 120;
constexpr long kSmallLayerPixels = 256 * 256;
// The pixels of large layers made in one frame: about a millisecond and a half.
constexpr long kLayerPixelsPerFrame = 640 * 1024;

// Segments for a circle of this radius so that no chord strays half a pixel from the curve.
int circleSegments(float radius) {
    if (radius <= 1)
        return 12;
    float step = std::acos(std::max(-1.0f, 1 - 0.5f / radius));
    return std::clamp(int(std::ceil(kPi / step)), 12, 256);
}

}  // namespace

size_t Painter::TextKeyHash::operator()(const TextKey& k) const {
    return std::hash<std::string>()(k.text) ^ (std::hash<int>()(k.size * 2 + k.bold) << 1);
}

Painter::Painter(SDL_Renderer* renderer, bool scaledLayers, SDL_Surface* output)
    : renderer_(renderer), scaledLayers_(scaledLayers), output_(output), fontDir_(fontFolder()) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) {
        // The layers are written as ARGB, which is the window's XRGB with the alpha ignored.
        if (SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888)
            outputFormat_ = SDL_PIXELFORMAT_RGB888;
    } else if (output_ && output_->format->format == SDL_PIXELFORMAT_RGB888) {
        outputFormat_ = SDL_PIXELFORMAT_RGB888;
    }
    if (TTF_Init() != 0) {
        throw std::runtime_error(fmt::format("cannot start SDL_ttf: {}", TTF_GetError()));
    }
}

Painter::~Painter() {
    for (auto& [id, u] : textures_) {
        if (u.texture)
            SDL_DestroyTexture(u.texture);
        if (u.band)
            SDL_DestroyTexture(u.band);
        for (auto& l : u.layers)
            dropLayer(l);
    }
    for (auto& e : texts_)
        SDL_DestroyTexture(e.texture);
    for (auto& [key, f] : fonts_) {
        if (f)
            TTF_CloseFont(f);
    }
    TTF_Quit();
}

void Painter::paint(const DrawList& list, const TextureStore& textures) {
    SDL_RenderSetScale(renderer_, 1, 1);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    outW_ = outW;
    outH_ = outH;
    window_ = nullptr;
    if (scaledLayers_ && software_) {
        // The surface the software renderer paints a window on, when it can be written directly.
        SDL_Window* window = SDL_RenderGetWindow(renderer_);
        SDL_Surface* s = window ? SDL_GetWindowSurface(window) : output_;
        if (s && s->w == outW && s->h == outH && !SDL_MUSTLOCK(s) && s->format->BytesPerPixel == 4)
            window_ = s;
    }
    ++frame_;
    layerPixelsLeft_ = kLayerPixelsPerFrame;
    if (scaledLayers_ && frame_ % 64 == 0) {
        for (auto& [id, u] : textures_) {
            std::erase_if(u.layers, [&](Uploaded::Layer& l) {
                if (l.lastUsed + kLayerIdleFrames >= frame_)
                    return false;
                dropLayer(l);
                return true;
            });
        }
    }
    scaleX_ = scaleY_ = 1;
    if (list.width > 0 && list.height > 0 && (outW != list.width || outH != list.height)) {
        scaleX_ = float(outW) / list.width;
        scaleY_ = float(outH) / list.height;
        SDL_RenderSetScale(renderer_, scaleX_, scaleY_);
    }
    // The output in the list's units, for cutting copies to it.
    right_ = outW / scaleX_;
    bottom_ = outH / scaleY_;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, list.clear.r, list.clear.g, list.clear.b, list.clear.a);
    const bool direct = scaledLayers_ && software_ && scaleX_ == 1 && scaleY_ == 1;
    if (direct) {
        findHidden(list, textures);
    } else {
        hiddenFrom_.clear();
    }
    // Rows that paint as they did in the list before are left as they are.
    const bool keyed = direct && writesDirectly();
    keeping_ = false;
    surprised_ = false;
    rowsKept_ = 0;
    paths_.clear();
    if (keyed) {
        keyRows(list, textures);
        keeping_ = shownPixels_ == window_->pixels && shownWidth_ == outW_ &&
                   shownHeight_ == outH_ && shownPitch_ == window_->pitch;
        if (keeping_) {
            for (size_t y = 0; y < rowKeys_.size(); ++y)
                if (rowKeys_[y] != 0 && rowKeys_[y] == shownKeys_[y]) {
                    hiddenFrom_[y] = kKept;
                    ++rowsKept_;
                }
        }
    }
    paintCommands(list, textures);
    if (surprised_ && keeping_) {
        // A command went another way than its row keys said, maybe over rows left as they were:
        // the list is painted again in full.
        keeping_ = false;
        rowsKept_ = 0;
        findHidden(list, textures);
        paintCommands(list, textures);
    }
    if (surprised_)
        std::fill(rowKeys_.begin(), rowKeys_.end(), 0);  // and the next one in full too
    shownPixels_ = keyed ? window_->pixels : nullptr;
    if (keyed) {
        shownKeys_.swap(rowKeys_);
        shownWidth_ = outW_;
        shownHeight_ = outH_;
        shownPitch_ = window_->pitch;
    }
}

void Painter::forgetShown() {
    shownPixels_ = nullptr;
}

void Painter::paintCommands(const DrawList& list, const TextureStore& textures) {
    if (writesDirectly() && !hiddenFrom_.empty()) {
        // The clear, where it shows: rows no later opaque picture covers and not left as they are.
        SDL_RenderFlush(renderer_);
        const Uint32 clear =
            SDL_MapRGBA(window_->format, list.clear.r, list.clear.g, list.clear.b, list.clear.a);
        // Written as is: SDL_FillRect would keep to the clip SDL last drew with.
        for (int y = 0; y < outH_; ++y) {
            if (hiddenFrom_[size_t(y)] != -1)
                continue;
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(window_->pixels) +
                                                    size_t(y) * size_t(window_->pitch));
            std::fill_n(row, outW_, clear);
        }
    } else if (hiddenFrom_.empty() ||
               std::find(hiddenFrom_.begin(), hiddenFrom_.end(), -1) != hiddenFrom_.end()) {
        // The clear shows nowhere when every row is covered.
        SDL_RenderClear(renderer_);
    }

    for (size_t i = 0; i < list.commands.size(); ++i) {
        const DrawCommand& c = list.commands[i];
        painting_ = int(i);
        if (c.dst.w <= 0 || c.dst.h <= 0)
            continue;
        const bool clipped = c.clip.w > 0;
        if (clipped) {
            // In the list's units: the renderer's scale applies to the clip as to the drawing.
            int x0 = int(std::floor(c.clip.x)), y0 = int(std::floor(c.clip.y));
            int x1 = int(std::ceil(c.clip.x + c.clip.w)), y1 = int(std::ceil(c.clip.y + c.clip.h));
            SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
            SDL_RenderSetClipRect(renderer_, &r);
        }
        switch (c.kind) {
            case DrawCommand::Kind::FillRect:
                fillRect(c);
                break;
            case DrawCommand::Kind::FillCircle:
                fillCircle(c);
                break;
            case DrawCommand::Kind::Texture:
                drawTexture(c, textures);
                break;
            case DrawCommand::Kind::Text:
                drawText(c);
                break;
            case DrawCommand::Kind::RadialFill:
                drawRadial(c, textures);
                break;
        }
        if (clipped)
            SDL_RenderSetClipRect(renderer_, nullptr);
    }
}

void Painter::fillRect(const DrawCommand& c) {
    if (c.color.a == 0)
        return;
    if (c.rotation == 0 && c.color.a != 255 && directFill(c))
        return;
    took(kSdl);
    if (c.rotation == 0) {
        // An opaque fill needs no blending, and the software renderer blends pixel by pixel.
        SDL_SetRenderDrawBlendMode(renderer_,
                                   c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_FRect r{c.dst.x, c.dst.y, c.dst.w, c.dst.h};
        SDL_RenderFillRectF(renderer_, &r);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return;
    }
    Placement at(c.dst, c.rotation);
    SDL_Color col = sdlColor(c.color);
    const Rect& d = c.dst;
    SDL_Vertex tl{at(d.x, d.y), col, {0, 0}}, tr{at(d.x + d.w, d.y), col, {0, 0}};
    SDL_Vertex br{at(d.x + d.w, d.y + d.h), col, {0, 0}}, bl{at(d.x, d.y + d.h), col, {0, 0}};
    triangle(tl, tr, br);
    triangle(tl, br, bl);
    drawTriangles(nullptr);
}

void Painter::fillCircle(const DrawCommand& c) {
    if (c.color.a == 0)
        return;
    took(kSdl);
    Placement at(c.dst, c.rotation);
    SDL_Color col = sdlColor(c.color);
    float rx = c.dst.w / 2, ry = c.dst.h / 2;
    int n = circleSegments(std::max(rx, ry));
    auto rim = [&](int i) {
        float a = 2 * kPi * float(i % n) / float(n);
        return SDL_Vertex{at(at.cx + rx * std::cos(a), at.cy + ry * std::sin(a)), col, {0, 0}};
    };
    SDL_Vertex centre{at(at.cx, at.cy), col, {0, 0}};
    for (int i = 0; i < n; ++i)
        triangle(centre, rim(i), rim(i + 1));
    drawTriangles(nullptr);
}

void Painter::drawTexture(const DrawCommand& c, const TextureStore& textures) {
    if (c.texture == 0) {
        fillRect(c);
        return;
    }
    Uploaded* t = texture(c.texture, textures);
    if (!t || !t->texture || c.color.a == 0)
        return;
    if (c.uvScale.x <= 0 || c.uvScale.y <= 0)
        return;

    Rect src = sourceOf(c, t->width, t->height);
    const Rect& d = c.dst;
    if (scaledLayers_ && software_ && c.rotation == 0 && scaleX_ == 1 && scaleY_ == 1) {
        const Bitmap* b = textures.get(c.texture);
        // An opaque picture at its own size is copied straight into the window in whole rows:
        // a layer (for a wide sky, several times the window's size) would only copy it again.
        if (t->opaque && sampling::atOwnSize(c, src) && directCopy(c, *t, src))
            return;
        if (Uploaded::Layer* l = b ? layer(*t, *b, c, src) : nullptr) {
            layerCopies(*l, c);
            return;
        }
        if (directCopy(c, *t, src))
            return;
    }
    took(kSdl);
    SDL_SetTextureBlendMode(
        t->texture, t->opaque && c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (c.uvOffset == Vec2{0, 0} && c.uvScale == Vec2{1, 1}) {
        // A plain sprite: one copy, exact to the texel on every renderer.
        SDL_Rect from{int(std::lround(src.x)), int(std::lround(src.y)), int(std::lround(src.w)),
                      int(std::lround(src.h))};
        SDL_FRect to{d.x, d.y, d.w, d.h};
        SDL_SetTextureColorMod(t->texture, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(t->texture, c.color.a);
        if (software_ && c.rotation == 0) {
            softwareCopy(*t, src, to, c.flipX, c.color);
            return;
        }
        // SDL turns clockwise.
        SDL_RenderCopyExF(renderer_, t->texture, &from, &to, -c.rotation, nullptr,
                          c.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        return;
    }
    if (software_ && c.rotation == 0) {
        drawWrappedCopies(c, *t, src);
        return;
    }
    // Wrapping: triangles with texture coordinates, which keep a slow scroll smooth on the
    // accelerated renderers (the software one rounds them to whole texels anyway).
    Placement at(c.dst, c.rotation);
    SDL_Color col = sdlColor(c.color);
    forEachRepeat(c, src, [&](const Rect& to, const Rect& from) {
        float u0 = from.x / t->width, u1 = (from.x + from.w) / t->width;
        float v0 = from.y / t->height, v1 = (from.y + from.h) / t->height;
        if (c.flipX)
            std::swap(u0, u1);
        float x1 = to.x + to.w, y1 = to.y + to.h;
        SDL_Vertex tl{at(to.x, to.y), col, {u0, v0}}, tr{at(x1, to.y), col, {u1, v0}};
        SDL_Vertex br{at(x1, y1), col, {u1, v1}}, bl{at(to.x, y1), col, {u0, v1}};
        triangle(tl, tr, br);
        triangle(tl, br, bl);
    });
    drawTriangles(t->texture);
}

void Painter::drawWrappedCopies(const DrawCommand& c, Uploaded& t, const Rect& src) {
    forEachRepeat(c, src, [&](const Rect& to, const Rect& from) {
        softwareCopy(t, from, {to.x, to.y, to.w, to.h}, c.flipX, c.color);
    });
}

void Painter::softwareCopy(Uploaded& t, const Rect& src, const SDL_FRect& dst, bool flipX,
                           Color tint) {
    if (dst.w <= 0 || dst.h <= 0 || src.w <= 0 || src.h <= 0)
        return;
    // SDL's software renderer scales a copy that reaches past the output's edge through a
    // temporary surface of the whole scaled size (a 4000-pixel-wide background every frame):
    // cut the copy to what is on the output first.
    float x0 = std::max(dst.x, 0.0f), x1 = std::min(dst.x + dst.w, right_);
    float y0 = std::max(dst.y, 0.0f), y1 = std::min(dst.y + dst.h, bottom_);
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
        const auto kind = static_cast<Uploaded::Row>(t.rows[row]);
        int end = row + 1;
        while (end < t.height && t.rows[end] == kind)
            ++end;
        float to = std::min(t1, float(end));
        softwareRows(t, kind, s0, s1, from, to, x0, x1, y0 + (from - t0) / perY,
                     y0 + (to - t0) / perY, flipX, tint);
        from = to;
        row = end;
    }
}

void Painter::softwareRows(Uploaded& t, Uploaded::Row kind, float s0, float s1, float r0, float r1,
                           float x0, float x1, float y0, float y1, bool flipX, Color tint) {
    if (kind == Uploaded::kClear || y1 - y0 <= 0)
        return;
    const bool blend = kind == Uploaded::kMixed || tint.a != 255;
    const float perX = (s1 - s0) / (x1 - x0), perY = (r1 - r0) / (y1 - y0);
    // Blending while scaling is the slow case: blend whole pixels of a band scaled once.
    if (blend && !flipX && (std::abs(perX - 1) > 1e-3f || std::abs(perY - 1) > 1e-3f)) {
        // A pixel to spare each way, so rounding never leaves a row or a column of the output
        // uncovered where the band meets the rows drawn directly or the next repeat.
        int bw = int(std::ceil(t.width / perX)) + 1;
        int bh = int(std::ceil((t.endMixed - t.firstMixed) / perY)) + 1;
        if (scaleX_ == 1 && scaleY_ == 1 && kind == Uploaded::kMixed) {
            if (SDL_Texture* b = band(t, bw, bh)) {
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
                    SDL_RenderCopy(renderer_, b, &from, &to);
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
    float ex0 = edge(x0, scaleX_), ex1 = edge(x1, scaleX_);
    float ey0 = edge(y0, scaleY_), ey1 = edge(y1, scaleY_);
    if (ex1 <= ex0 || ey1 <= ey0)
        return;
    SDL_FRect to{ex0 + 0.25f / scaleX_, ey0 + 0.25f / scaleY_, ex1 - ex0 + 0.25f / scaleX_,
                 ey1 - ey0 + 0.25f / scaleY_};
    // A flip goes through SDL's slow turning path on this renderer; a plain copy does not.
    if (flipX) {
        SDL_RenderCopyExF(renderer_, t.texture, &from, &to, 0, nullptr, SDL_FLIP_HORIZONTAL);
    } else {
        SDL_RenderCopyF(renderer_, t.texture, &from, &to);
    }
}

SDL_Texture* Painter::band(Uploaded& t, int width, int height) {
    constexpr long kMaxBandPixels = 4096L * 1024;
    if (width <= 0 || height <= 0 || long(width) * height > kMaxBandPixels)
        return nullptr;
    if (t.band && t.bandWidth == width && t.bandHeight == height)
        return t.band;
    if (t.band)
        SDL_DestroyTexture(t.band);
    t.band = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width,
                               height);
    t.bandWidth = width;
    t.bandHeight = height;
    if (!t.band)
        return nullptr;
    SDL_Texture* before = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, t.band);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(t.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(t.texture, 255);
    SDL_Rect from{0, t.firstMixed, t.width, t.endMixed - t.firstMixed};
    SDL_RenderCopy(renderer_, t.texture, &from, nullptr);
    SDL_SetRenderTarget(renderer_, before);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureBlendMode(t.band, SDL_BLENDMODE_BLEND);
    return t.band;
}

bool Painter::layerKey(const DrawCommand& c, const Rect& src, bool opaque,
                       Uploaded::LayerKey& key) const {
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

Painter::Uploaded::Layer* Painter::layer(Uploaded& t, const Bitmap& bitmap, const DrawCommand& c,
                                         const Rect& src) {
    Uploaded::LayerKey key;
    if (!layerKey(c, src, t.opaque, key))
        return nullptr;
    for (auto& l : t.layers) {
        if (l.key == key) {
            l.lastUsed = frame_;
            return makeRows(t, l, bitmap) ? &l : nullptr;
        }
    }
    std::erase_if(t.asked, [&](const Uploaded::Asked& a) { return a.frame + 1 < frame_; });
    auto asked = std::find_if(t.asked.begin(), t.asked.end(),
                              [&](const Uploaded::Asked& a) { return a.key == key; });
    if (asked == t.asked.end()) {
        t.asked.push_back({key, frame_});
        return nullptr;
    }
    // Nothing to make with this frame: wait for the next.
    const bool large = long(key.cropW) * key.cropH > kSmallLayerPixels;
    if (large && layerPixelsLeft_ <= 0) {
        asked->frame = frame_;
        return nullptr;
    }
    t.asked.erase(asked);

    const Uint32 format = t.opaque ? outputFormat_ : Uint32(SDL_PIXELFORMAT_ARGB8888);
    // Clear rows at the top and the bottom (the sky above the hills) are not kept.
    auto clear = [&](int y) { return t.rows[size_t(sourceRow(key, y))] == Uploaded::kClear; };
    int top = 0, bottom = key.cropH;
    while (top < bottom - 1 && clear(top))
        ++top;
    while (bottom - 1 > top && clear(bottom - 1))
        --bottom;
    // Memory of its own, left as it comes: a texture would be cleared at once, several ms of
    // page faults for a full-screen layer, where rows made a share a frame fault a share a frame.
    Uploaded::Layer l;
    l.pixels.reset(new (std::nothrow) uint32_t[size_t(key.cropW) * size_t(bottom - top)]);
    if (!l.pixels)
        return nullptr;
    l.key = key;
    l.rows.assign(size_t(bottom - top), Uploaded::kClear);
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
    l.spanAt.reserve(size_t(bottom - top) + 1);
    if (t.layers.size() >= size_t(kLayersPerTexture)) {
        auto oldest = std::min_element(t.layers.begin(), t.layers.end(),
                                       [](const Uploaded::Layer& a, const Uploaded::Layer& b) {
                                           return a.lastUsed < b.lastUsed;
                                       });
        // Every layer is drawn in this list: none is dropped for another one.
        if (oldest->lastUsed == frame_)
            return nullptr;
        dropLayer(*oldest);
        t.layers.erase(oldest);
    }
    t.layers.push_back(std::move(l));
    return makeRows(t, t.layers.back(), bitmap) ? &t.layers.back() : nullptr;
}

Painter::Uploaded::Layer* Painter::madeLayer(Uploaded& t, const DrawCommand& c, const Rect& src) {
    Uploaded::LayerKey key;
    if (t.layers.empty() || !layerKey(c, src, t.opaque, key))
        return nullptr;
    for (auto& l : t.layers)
        if (l.key == key)
            return l.made() ? &l : nullptr;
    return nullptr;
}

int Painter::sourceRow(const Uploaded::LayerKey& key, int y) {
    const int s = int((float(y + key.cropY) + 0.5f) * float(key.h) / float(key.height));
    return key.y + std::clamp(s, 0, key.h - 1);
}

bool Painter::makeRows(Uploaded& t, Uploaded::Layer& l, const Bitmap& bitmap) {
    const int kept = int(l.rows.size());
    if (l.done == kept)
        return true;
    const Uploaded::LayerKey& key = l.key;
    // A small layer is made at once; a large one a share of the frame's pixels at a time, so
    // that making it never shows a frame late (a wide sky is several full windows of pixels).
    int rows = kept - l.done;
    if (long(key.cropW) * kept > kSmallLayerPixels)
        rows = std::clamp(int(layerPixelsLeft_ / std::max(1, key.cropW)), 0, rows);
    if (rows <= 0)
        return false;
    layerPixelsLeft_ -= long(rows) * key.cropW;
    void* pixels = l.pixels.get();
    const int pitch = key.cropW * 4;
    // Scaled here from the picture itself, each pixel from the texel under its centre, so the
    // layer is made with no second copy of it in memory.
    for (int y = l.top + l.done; y < l.top + l.done + rows; ++y) {
        const uint32_t* in = &bitmap.pixels[size_t(sourceRow(key, y)) * size_t(bitmap.width)];
        auto* out =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + (y - l.top) * pitch);
        bool anyClear = false, anyOpaque = false, anyPart = false;
        for (int x = 0; x < key.cropW; ++x) {
            const uint32_t p = in[l.columns[size_t(x)]], a = p & 0xff;
            out[x] = (p >> 8) | (a << 24);
            anyClear |= a == 0;
            anyOpaque |= a == 0xff;
            anyPart |= a != 0 && a != 0xff;
        }
        // A row taken for opaque is copied without blending: it must be opaque to the last pixel.
        const auto kind = anyPart || (anyClear && anyOpaque) ? Uploaded::kMixed
                          : anyOpaque                        ? Uploaded::kOpaque
                                                             : Uploaded::kClear;
        l.rows[size_t(y - l.top)] = kind;
        l.periods[size_t(y - l.top)] = kind == Uploaded::kOpaque ? rowPeriod(out, key.cropW) : 0;
        l.spanAt.push_back(uint32_t(l.spans.size()));
        if (kind == Uploaded::kMixed && key.cropW <= 0xffff) {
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
    if (t.band) {
        SDL_DestroyTexture(t.band);
        t.band = nullptr;
        t.bandWidth = t.bandHeight = 0;
    }
    return true;
}

size_t Painter::layersHeld() const {
    size_t n = 0;
    for (const auto& [id, u] : textures_)
        n += u.layers.size();
    return n;
}

void Painter::dropLayer(Uploaded::Layer& layer) {
    if (layer.texture)
        SDL_DestroyTexture(layer.texture);
    layer.texture = nullptr;
    layer.pixels.reset();
}

SDL_Texture* Painter::layerTexture(Uploaded::Layer& l) {
    // Tinted, cut, not into the window or too wide for runs: SDL copies the layer, from a
    // texture made when first needed.
    if (!l.texture) {
        l.texture = SDL_CreateTexture(renderer_, l.format, SDL_TEXTUREACCESS_STREAMING, l.key.cropW,
                                      int(l.rows.size()));
        if (l.texture)
            SDL_UpdateTexture(l.texture, nullptr, l.pixels.get(), l.key.cropW * 4);
    }
    return l.texture;
}

void Painter::layerCopies(Uploaded::Layer& l, const DrawCommand& c) {
    SDL_Rect span;
    if (!outputSpan(c.dst, outW_, outH_, span))
        return;
    const Uploaded::LayerKey& k = l.key;
    const LayerMap map(c, k.width, k.height);
    const Color tint = c.color;
    // Opaque rows of a layer in the window's own format go straight into the window's pixels:
    // SDL's copy moves them eight bytes at a time, the C library's far faster.
    uint8_t* layerPixels = nullptr;
    int layerPitch = 0;
    // ARGB and the window's XRGB hold the colours alike: an opaque pixel of either is written as
    // is.
    const bool sameColours = window_ && (l.format == window_->format->format ||
                                         (l.format == SDL_PIXELFORMAT_ARGB8888 &&
                                          window_->format->format == SDL_PIXELFORMAT_RGB888));
    if (sameColours && tint == Color{} && c.clip.w <= 0 && !SDL_GetRenderTarget(renderer_)) {
        layerPixels = reinterpret_cast<uint8_t*>(l.pixels.get());
        layerPitch = k.cropW * 4;
        SDL_RenderFlush(renderer_);  // what was drawn before lands first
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
        const auto kind = static_cast<Uploaded::Row>(l.rows[size_t(r)]);
        int run = 1;
        while (run < rows && l.rows[size_t(r + run)] == kind)
            ++run;
        if (kind != Uploaded::kClear) {
            const bool blend = kind == Uploaded::kMixed || tint.a != 255;

            sampling::forEachLayerRun(map, span, k.cropX, k.cropW, [&](int X, int col, int cols) {
                if (layerPixels && !blend) {
                    for (int i = 0; i < run; ++i) {
                        auto* to = reinterpret_cast<uint32_t*>(out + size_t(Y + i) *
                                                                         size_t(window_->pitch)) +
                                   X;
                        const auto* from = reinterpret_cast<const uint32_t*>(
                            layerPixels + size_t(r + i) * size_t(layerPitch));
                        if (const int p = l.periods[size_t(r + i)])
                            periodicCopy(to, from, col, cols, p);
                        else
                            std::memcpy(to, from + col, size_t(cols) * 4);
                    }
                } else if (layerPixels && !l.spanAt.empty()) {
                    for (int i = 0; i < run; ++i)
                        spanRow(l, r + i, layerPixels + size_t(r + i) * size_t(layerPitch),
                                out + size_t(Y + i) * size_t(window_->pitch), col, cols, X);
                } else {
                    SDL_Rect from{col, r, cols, run};
                    SDL_Rect to{X, Y, cols, run};
                    if (SDL_Texture* texture = layerTexture(l)) {
                        SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
                        SDL_SetTextureAlphaMod(texture, tint.a);
                        SDL_SetTextureBlendMode(texture,
                                                blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                        SDL_RenderCopy(renderer_, texture, &from, &to);
                    }
                }
            });
        }
        Y += run;
    }
}

bool Painter::writesDirectly() const {
    if (!window_ || scaleX_ != 1 || scaleY_ != 1 || SDL_GetRenderTarget(renderer_))
        return false;
    const auto format = window_->format->format;
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

uint8_t* Painter::directPixels(const DrawCommand& c, SDL_Rect& span) {
    if (!writesDirectly() || !sampling::clippedSpan(c, outW_, outH_, span))
        return nullptr;
    SDL_RenderFlush(renderer_);
    return static_cast<uint8_t*>(window_->pixels);
}

namespace {

// Source over for one pixel of the output (ARGB or XRGB): each colour moves towards the
// picture's by alpha a (0-255).
inline uint32_t over(uint32_t dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    const uint32_t ia = 255 - a;
    auto mix = [&](uint32_t s, int shift) {
        return ((s * a + ((dst >> shift) & 0xff) * ia + 127) / 255) << shift;
    };
    return 0xff000000u | mix(r, 16) | mix(g, 8) | mix(b, 0);
}

}  // namespace

bool Painter::directFill(const DrawCommand& c) {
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

const uint8_t* Painter::copySource(const DrawCommand& c, const Uploaded& t, int& pitch,
                                   SDL_Rect& span) const {
    if (c.color.r != 255 || c.color.g != 255 || c.color.b != 255 ||
        t.rows.size() != size_t(t.height) || !writesDirectly())
        return nullptr;
    const uint8_t* texels = pixelsOf(t.texture, pitch);
    return texels && sampling::clippedSpan(c, outW_, outH_, span) ? texels : nullptr;
}

bool Painter::directCopy(const DrawCommand& c, const Uploaded& t, const Rect& src) {
    const Color tint = c.color;
    int texturePitch = 0;
    SDL_Rect span;
    const uint8_t* texels = copySource(c, t, texturePitch, span);
    if (!texels)
        return false;
    SDL_RenderFlush(renderer_);  // what SDL has queued lands first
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
        const auto kind = static_cast<Uploaded::Row>(t.rows[size_t(r)]);
        if (kind == Uploaded::kClear || hiddenRow(y)) {
            lastRow = -1;
            continue;
        }
        auto* row = reinterpret_cast<uint32_t*>(out + size_t(y) * pitch) + span.x;
        const auto* in =
            reinterpret_cast<const uint32_t*>(texels + size_t(r) * size_t(texturePitch));
        if (kind == Uploaded::kOpaque && alpha == 255) {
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

void Painter::spanRow(const Uploaded::Layer& l, int r, const uint8_t* from, uint8_t* to, int col,
                      int cols, int X) {
    const auto* in = reinterpret_cast<const uint32_t*>(from);
    auto* dst = reinterpret_cast<uint32_t*>(to) + (X - col);  // dst[x] is under layer column x
    const int end = col + cols;
    const auto* s = l.spans.data() + l.spanAt[size_t(r)];
    const auto* last = l.spans.data() + l.spanAt[size_t(r) + 1];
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

void Painter::findHidden(const DrawList& list, const TextureStore& textures) {
    hiddenFrom_.assign(size_t(outH_), -1);
    cover_.resize(size_t(outH_));
    for (auto& row : cover_)
        row.clear();
    int full = 0;
    for (int i = int(list.commands.size()) - 1; i >= 0 && full < outH_; --i) {
        const DrawCommand& c = list.commands[size_t(i)];
        if (c.kind != DrawCommand::Kind::Texture || c.texture == 0 || c.rotation != 0 ||
            c.clip.w > 0 || c.color.a != 255 || c.dst.w <= 0 || c.dst.h <= 0 || c.uvScale.x <= 0 ||
            c.uvScale.y <= 0)
            continue;
        auto it = textures_.find(c.texture);
        if (it == textures_.end() || it->second.version != textures.version(c.texture))
            continue;
        Uploaded& t = it->second;
        SDL_Rect whole;
        if (t.opaque && c.color == Color{} && writesDirectly() &&
            outputSpan(c.dst, outW_, outH_, whole)) {
            // directCopy will write every pixel of its span.
            for (int y = whole.y; y < whole.y + whole.h; ++y)
                cover(y, whole.x, whole.x + whole.w, i, full);
            continue;
        }
        // Otherwise only layers made already: a command drawn the usual way this frame covers
        // nothing.
        const Uploaded::Layer* l = madeLayer(t, c, sourceOf(c, t.width, t.height));
        SDL_Rect span;
        if (!l || !outputSpan(c.dst, outW_, outH_, span))
            continue;
        const Uploaded::LayerKey& key = l->key;
        const LayerMap map(c, key.width, key.height);
        const int a = span.x, b = span.x + span.w;
        for (int Y = span.y; Y < span.y + span.h;) {
            const int r = map.row(Y) - key.cropY - l->top;
            if (r < 0 || r >= int(l->rows.size())) {
                ++Y;
                continue;
            }
            const int rows = std::min(span.y + span.h - Y, int(l->rows.size()) - r);
            int run = 1;
            while (run < rows && l->rows[size_t(r + run)] == l->rows[size_t(r)])
                ++run;
            if (l->rows[size_t(r)] == Uploaded::kOpaque) {
                for (int y = Y; y < Y + run; ++y)
                    cover(y, a, b, i, full);
            }
            Y += run;
        }
    }
}

void Painter::cover(int y, int from, int to, int command, int& full) {
    if (hiddenFrom_[size_t(y)] >= 0)
        return;
    // The row's covered columns as sorted, separate spans: add [from, to).
    auto& spans = cover_[size_t(y)];
    std::erase_if(spans, [&](const std::pair<int, int>& s) {
        if (s.second < from || s.first > to)
            return false;
        from = std::min(from, s.first);
        to = std::max(to, s.second);
        return true;
    });
    spans.insert(std::lower_bound(spans.begin(), spans.end(), std::pair{from, to}), {from, to});
    if (spans.size() == 1 && spans[0].first <= 0 && spans[0].second >= outW_) {
        hiddenFrom_[size_t(y)] = command;
        ++full;
    }
}

void Painter::drawRadial(const DrawCommand& c, const TextureStore& textures) {
    float fill = std::clamp(c.fill, 0.0f, 1.0f);
    if (fill <= 0 || c.color.a == 0)
        return;
    took(kSdl);
    const Uploaded* t = nullptr;
    if (c.texture != 0) {
        t = texture(c.texture, textures);
        if (!t || !t->texture)
            return;
    }
    Rect src = t ? sourceOf(c, t->width, t->height) : Rect{};
    Placement at(c.dst, c.rotation);
    SDL_Color col = sdlColor(c.color);
    const Rect& d = c.dst;
    float hw = d.w / 2, hh = d.h / 2;

    auto vertex = [&](float x, float y) {
        // Rim points are found along rays and land on dst's edge only up to rounding; SDL
        // refuses the whole geometry if one texture coordinate lies a hair outside 0..1.
        float u = std::clamp((x - d.x) / d.w, 0.0f, 1.0f);
        float v = std::clamp((y - d.y) / d.h, 0.0f, 1.0f);
        if (c.flipX)
            u = 1 - u;
        SDL_FPoint uv{0, 0};
        if (t)
            uv = {(src.x + u * src.w) / t->width, (src.y + v * src.h) / t->height};
        return SDL_Vertex{at(x, y), col, uv};
    };
    // Where the ray at this angle (clockwise from straight up) leaves dst.
    auto edge = [&](float angle) {
        float dx = std::sin(angle), dy = -std::cos(angle);
        float inf = std::numeric_limits<float>::infinity();
        float reach = std::min(std::abs(dx) > 1e-6f ? hw / std::abs(dx) : inf,
                               std::abs(dy) > 1e-6f ? hh / std::abs(dy) : inf);
        return vertex(at.cx + dx * reach, at.cy + dy * reach);
    };

    float end = fill * 2 * kPi;
    float corner = std::atan2(hw, hh);  // the top-right corner's angle
    std::vector<SDL_Vertex> rim{edge(0)};
    for (float a : {corner, kPi - corner, kPi + corner, 2 * kPi - corner}) {
        if (a < end)
            rim.push_back(edge(a));
    }
    rim.push_back(edge(end));
    SDL_Vertex centre = vertex(at.cx, at.cy);
    for (size_t i = 0; i + 1 < rim.size(); ++i)
        triangle(centre, rim[i], rim[i + 1]);
    // The texture's blend mode is whatever its last copy left (an opaque row or a band's
    // upload sets none): a fill always blends.
    if (t)
        SDL_SetTextureBlendMode(t->texture, SDL_BLENDMODE_BLEND);
    drawTriangles(t ? t->texture : nullptr);
}

void Painter::triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    vertices_.insert(vertices_.end(), {a, b, c});
}

void Painter::drawTriangles(SDL_Texture* texture) {
    // Every triangle has vertices of its own, and they are indexed: otherwise SDL's software
    // renderer takes two triangles that make a rectangle for a blit, and gets flipped and
    // sub-texel pieces wrong. Geometry ignores the texture's colour and alpha mods: the tint
    // is in the vertices.
    indices_.resize(vertices_.size());
    std::iota(indices_.begin(), indices_.end(), 0);
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), int(vertices_.size()), indices_.data(),
                       int(indices_.size()));
    vertices_.clear();
}

TTF_Font* Painter::textLayout(const DrawCommand& c, std::vector<std::string>& lines, int& size) {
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

void Painter::drawText(const DrawCommand& c) {
    std::vector<std::string> lines;
    int size = 0;
    TTF_Font* f = textLayout(c, lines, size);
    if (!f)
        return;
    const Rect area = textArea(c.dst, c.outline);
    // The outline: copies in the outline's colour at every whole-pixel offset within its radius.
    std::vector<std::pair<int, int>> ring;
    int radius = int(std::lround(c.outline));
    uint8_t ringAlpha = uint8_t(c.outlineColor.a * c.color.a / 255);
    if (radius > 0 && ringAlpha > 0)
        ring = ringOffsets(radius);
    float skip = float(TTF_FontLineSkip(f));
    float y = textTop(area, c.alignY, lines.size(), skip, float(TTF_FontHeight(f)));
    for (const std::string& line : lines) {
        if (!line.empty()) {
            if (const TextEntry* e = textTexture(line, size, c.bold)) {
                float w = float(e->width);
                float x = lineLeft(area, c.alignX, w);
                // Whole pixels keep the glyphs crisp.
                SDL_FRect r{std::round(x), std::round(y), w, float(e->height)};
                // With layers the outline is one mask, made as soon as it is drawn: making it
                // visits each partly clear glyph pixel once an offset, where ringing blends the
                // whole line once an offset (664 copies for the 14-pixel ring of a 4K window).
                const bool masked = scaledLayers_ && !ring.empty();
                if (masked) {
                    if (const TextEntry* m = textTexture(line, size, c.bold, radius)) {
                        SDL_SetTextureColorMod(m->texture, c.outlineColor.r, c.outlineColor.g,
                                               c.outlineColor.b);
                        SDL_SetTextureAlphaMod(m->texture, ringAlpha);
                        SDL_FRect o{r.x - float(radius), r.y - float(radius), float(m->width),
                                    float(m->height)};
                        const Color outline{c.outlineColor.r, c.outlineColor.g, c.outlineColor.b,
                                            ringAlpha};
                        if (!directText(c, m->texture, int(o.x), int(o.y), outline)) {
                            took(kSdl);
                            SDL_RenderCopyF(renderer_, m->texture, nullptr, &o);
                        }
                    }
                }
                if (!masked && !ring.empty()) {
                    SDL_SetTextureColorMod(e->texture, c.outlineColor.r, c.outlineColor.g,
                                           c.outlineColor.b);
                    SDL_SetTextureAlphaMod(e->texture, ringAlpha);
                    took(kSdl);
                    for (auto [dx, dy] : ring) {
                        SDL_FRect o{r.x + float(dx), r.y + float(dy), r.w, r.h};
                        SDL_RenderCopyF(renderer_, e->texture, nullptr, &o);
                    }
                }
                SDL_SetTextureColorMod(e->texture, c.color.r, c.color.g, c.color.b);
                SDL_SetTextureAlphaMod(e->texture, c.color.a);
                if (!directText(c, e->texture, int(r.x), int(r.y), c.color)) {
                    took(kSdl);
                    SDL_RenderCopyF(renderer_, e->texture, nullptr, &r);
                }
            }
        }
        y += skip;
    }
}

Painter::Uploaded* Painter::texture(TextureId id, const TextureStore& textures) {
    int version = textures.version(id);
    if (version == 0)
        return nullptr;
    Uploaded& u = textures_[id];
    if (u.version == version)
        return &u;
    u.version = version;
    // Layers of the picture before are not what it shows now.
    for (auto& l : u.layers)
        dropLayer(l);
    u.layers.clear();
    u.asked.clear();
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
        // Streaming, so that the window's painter can read its pixels (see pixelsOf).
        u.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, b->width, b->height);
        if (!u.texture) {
            warnOnce(fmt::format("cannot upload texture {} ({}x{}): {}", id, b->width, b->height,
                                 SDL_GetError()));
            return &u;
        }
        SDL_SetTextureBlendMode(u.texture, SDL_BLENDMODE_BLEND);
    }
    upload_.resize(b->pixels.size());
    std::transform(b->pixels.begin(), b->pixels.end(), upload_.begin(),
                   [](uint32_t p) { return (p >> 8) | (p << 24); });
    SDL_UpdateTexture(u.texture, nullptr, upload_.data(), b->width * 4);
    u.opaque = std::all_of(b->pixels.begin(), b->pixels.end(),
                           [](uint32_t p) { return (p & 0xff) == 0xff; });
    u.rows.assign(size_t(b->height), Uploaded::kClear);
    u.periods.assign(size_t(b->height), 0);
    u.firstMixed = b->height;
    u.endMixed = 0;
    for (int y = 0; y < b->height; ++y) {
        const uint32_t* row = &b->pixels[size_t(y) * size_t(b->width)];
        bool anyClear = false, anyOpaque = false, anyPart = false;
        for (int x = 0; x < b->width; ++x) {
            uint32_t a = row[x] & 0xff;
            anyClear |= a == 0;
            anyOpaque |= a == 0xff;
            anyPart |= a != 0 && a != 0xff;
        }
        u.rows[size_t(y)] = anyPart || (anyClear && anyOpaque) ? Uploaded::kMixed
                            : anyOpaque                        ? Uploaded::kOpaque
                                                               : Uploaded::kClear;
        if (u.rows[size_t(y)] == Uploaded::kOpaque)
            u.periods[size_t(y)] = rowPeriod(row, b->width);
        if (u.rows[size_t(y)] == Uploaded::kMixed) {
            u.firstMixed = std::min(u.firstMixed, y);
            u.endMixed = y + 1;
        }
    }
    if (u.endMixed < u.firstMixed)
        u.firstMixed = u.endMixed = 0;
    if (u.band) {
        SDL_DestroyTexture(u.band);
        u.band = nullptr;
    }
    return &u;
}

TTF_Font* Painter::font(int size, bool bold) {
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
        warnOnce(fmt::format("cannot open font {}: {}", path, TTF_GetError()));
    fonts_[key] = f;
    return f;
}

const Painter::TextEntry* Painter::textTexture(const std::string& line, int size, bool bold,
                                               int ring) {
    TextKey key{line, size, bold, ring};
    if (auto it = textIndex_.find(key); it != textIndex_.end()) {
        texts_.splice(texts_.begin(), texts_, it->second);
        texts_.front().drawn = frame_;
        return &texts_.front();
    }
    TTF_Font* f = font(size, bold);
    if (!f)
        return nullptr;
    // Rendered white and tinted when drawn, so one texture serves every colour.
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) {
        warnOnce(fmt::format("cannot render text \"{}\": {}", line, TTF_GetError()));
        return nullptr;
    }
    SDL_Texture* t = ring > 0 ? ringMask(s, ringOffsets(ring), ring) : streamingCopy(s);
    int w = s->w + 2 * ring, h = s->h + 2 * ring;
    SDL_FreeSurface(s);
    if (!t) {
        warnOnce(fmt::format("cannot upload text \"{}\": {}", line, SDL_GetError()));
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    texts_.push_front({key, t, w, h, frame_});
    textIndex_[key] = texts_.begin();
    textBytes_ += size_t(w) * size_t(h) * 4;
    // Most recently drawn first: the texts of this frame and the one before are all in front.
    while ((texts_.size() > kMaxTextTextures || textBytes_ > kMaxTextBytes) &&
           texts_.back().drawn + 1 < frame_) {
        textBytes_ -= size_t(texts_.back().width) * size_t(texts_.back().height) * 4;
        SDL_DestroyTexture(texts_.back().texture);
        textIndex_.erase(texts_.back().key);
        texts_.pop_back();
    }
    return &texts_.front();
}

SDL_Texture* Painter::ringMask(SDL_Surface* glyphs, const std::vector<std::pair<int, int>>& ring,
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
    upload_.resize(through.size());
    std::transform(through.begin(), through.end(), upload_.begin(),
                   [](float t) { return uint32_t(std::lround((1 - t) * 255)) << 24 | 0xffffffu; });
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (t)
        SDL_UpdateTexture(t, nullptr, upload_.data(), w * 4);
    return t;
}

SDL_Texture* Painter::streamingCopy(SDL_Surface* surface) {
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

const uint8_t* Painter::pixelsOf(SDL_Texture* texture, int& pitch) const {
    // Only the software renderer's streaming textures are its own pixels, unchanged by a lock
    // (it hands out the texture's surface); elsewhere a lock may hand out a blank buffer.
    void* p = nullptr;
    if (!software_ || SDL_LockTexture(texture, nullptr, &p, &pitch) != 0)
        return nullptr;
    SDL_UnlockTexture(texture);  // a no-op on this renderer: the pixels stay where they are
    return static_cast<const uint8_t*>(p);
}

bool Painter::directText(const DrawCommand& c, SDL_Texture* texture, int x, int y, Color tint) {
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

void Painter::warnOnce(const std::string& text) {
    if (warned_.insert(text).second)
        log::warn(text);
}

}  // namespace engine
