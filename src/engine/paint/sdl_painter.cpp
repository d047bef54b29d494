// SdlPainter: a DrawList turned into SDL_Renderer calls.
//
// Supports:
// - FillRect, turned or not; FillCircle, an ellipse filling dst, as a triangle fan.
// - Texture: tint colour with alpha, source rect, flipX, rotation about dst's centre, uvOffset and
//   uvScale wrapping (one piece per repeat, since SDL cannot wrap texture coordinates; the offset's
//   y counts upwards, as the world's y does). Texture 0 paints the tint as a plain rectangle.
// - Text: DejaVu Sans regular and bold from <assets>/fonts (env UNDERRUN_ASSETS overrides the
//   built-in asset folder), any pixel size, '\n' line breaks, aligned left/centre/right and
//   top/middle/bottom in dst, optionally broken between words to fit dst's width and ringed by
//   an outline: a copy at every offset of the ring, or one mask of them (Outlines). Fonts cached
//   per size, rendered lines in a bounded cache (text_cache.h).
// - RadialFill: the texture, or the plain colour when texture is 0, shown clockwise from 12 o'clock
//   over `fill` of a full turn; rotation and flipX apply.
// - Textures uploaded on first use and again when their TextureStore version changes; scaled as
//   SDL_HINT_RENDER_SCALE_QUALITY says (nearest by default).
// - A clip rect per command: nothing outside it is painted.
// - Alpha blending throughout; a list of another size is stretched to the renderer's output.
// Not supported: rotated text, uv wrapping in RadialFill.
#include "engine/paint/sdl_painter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <utility>

#include "engine/paint/fonts.h"
#include "engine/paint/software_copies.h"

namespace engine {

namespace {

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

// Segments for a circle of this radius so that no chord strays half a pixel from the curve.
int circleSegments(float radius) {
    if (radius <= 1)
        return 12;
    float step = std::acos(std::max(-1.0f, 1 - 0.5f / radius));
    return std::clamp(int(std::ceil(kPi / step)), 12, 256);
}

}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer, Outlines outlines)
    : renderer_(renderer), outlines_(outlines), pictures_(renderer), texts_(renderer) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

void SdlPainter::paint(const DrawList& list, const TextureStore& textures) {
    begin(list);
    clear();
    for (const DrawCommand& c : list.commands) {
        if (c.dst.w <= 0 || c.dst.h <= 0)
            continue;
        const bool clipped = beginClip(c);
        draw(c, textures);
        if (clipped)
            endClip();
    }
}

const Output& SdlPainter::begin(const DrawList& list) {
    SDL_RenderSetScale(renderer_, 1, 1);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    out_ = {};
    out_.width = outW;
    out_.height = outH;
    texts_.beginList();
    if (list.width > 0 && list.height > 0 && (outW != list.width || outH != list.height)) {
        out_.scaleX = float(outW) / list.width;
        out_.scaleY = float(outH) / list.height;
        SDL_RenderSetScale(renderer_, out_.scaleX, out_.scaleY);
    }
    // The output in the list's units, for cutting copies to it.
    out_.right = outW / out_.scaleX;
    out_.bottom = outH / out_.scaleY;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, list.clear.r, list.clear.g, list.clear.b, list.clear.a);
    return out_;
}

void SdlPainter::clear() {
    SDL_RenderClear(renderer_);
}

bool SdlPainter::beginClip(const DrawCommand& c) {
    if (c.clip.w <= 0)
        return false;
    // In the list's units: the renderer's scale applies to the clip as to the drawing.
    int x0 = int(std::floor(c.clip.x)), y0 = int(std::floor(c.clip.y));
    int x1 = int(std::ceil(c.clip.x + c.clip.w)), y1 = int(std::ceil(c.clip.y + c.clip.h));
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderSetClipRect(renderer_, &r);
    return true;
}

void SdlPainter::endClip() {
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlPainter::draw(const DrawCommand& c, const TextureStore& textures) {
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
}

void SdlPainter::fillRect(const DrawCommand& c) {
    if (c.color.a == 0)
        return;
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

void SdlPainter::fillCircle(const DrawCommand& c) {
    if (c.color.a == 0)
        return;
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

void SdlPainter::drawTexture(const DrawCommand& c, const TextureStore& textures) {
    if (c.texture == 0) {
        fillRect(c);
        return;
    }
    Picture* t = pictures_.get(c.texture, textures);
    if (!t || !t->texture || c.color.a == 0)
        return;
    if (c.uvScale.x <= 0 || c.uvScale.y <= 0)
        return;
    copyPicture(c, *t, sourceOf(c, t->width, t->height));
}

void SdlPainter::copyPicture(const DrawCommand& c, Picture& t, const Rect& src) {
    const Rect& d = c.dst;
    SDL_SetTextureBlendMode(
        t.texture, t.opaque && c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (c.uvOffset == Vec2{0, 0} && c.uvScale == Vec2{1, 1}) {
        // A plain sprite: one copy, exact to the texel on every renderer.
        SDL_Rect from{int(std::lround(src.x)), int(std::lround(src.y)), int(std::lround(src.w)),
                      int(std::lround(src.h))};
        SDL_FRect to{d.x, d.y, d.w, d.h};
        SDL_SetTextureColorMod(t.texture, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(t.texture, c.color.a);
        if (software_ && c.rotation == 0) {
            softwareCopy(renderer_, out_, t, src, to, c.flipX, c.color);
            return;
        }
        // SDL turns clockwise.
        SDL_RenderCopyExF(renderer_, t.texture, &from, &to, -c.rotation, nullptr,
                          c.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        return;
    }
    if (software_ && c.rotation == 0) {
        forEachRepeat(c, src, [&](const Rect& to, const Rect& from) {
            softwareCopy(renderer_, out_, t, from, {to.x, to.y, to.w, to.h}, c.flipX, c.color);
        });
        return;
    }
    // Wrapping: triangles with texture coordinates, which keep a slow scroll smooth on the
    // accelerated renderers (the software one rounds them to whole texels anyway).
    Placement at(c.dst, c.rotation);
    SDL_Color col = sdlColor(c.color);
    forEachRepeat(c, src, [&](const Rect& to, const Rect& from) {
        float u0 = from.x / t.width, u1 = (from.x + from.w) / t.width;
        float v0 = from.y / t.height, v1 = (from.y + from.h) / t.height;
        if (c.flipX)
            std::swap(u0, u1);
        float x1 = to.x + to.w, y1 = to.y + to.h;
        SDL_Vertex tl{at(to.x, to.y), col, {u0, v0}}, tr{at(x1, to.y), col, {u1, v0}};
        SDL_Vertex br{at(x1, y1), col, {u1, v1}}, bl{at(to.x, y1), col, {u0, v1}};
        triangle(tl, tr, br);
        triangle(tl, br, bl);
    });
    drawTriangles(t.texture);
}

void SdlPainter::drawRadial(const DrawCommand& c, const TextureStore& textures) {
    float fill = std::clamp(c.fill, 0.0f, 1.0f);
    if (fill <= 0 || c.color.a == 0)
        return;
    const Picture* t = nullptr;
    if (c.texture != 0) {
        t = pictures_.get(c.texture, textures);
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

void SdlPainter::triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    vertices_.insert(vertices_.end(), {a, b, c});
}

void SdlPainter::drawTriangles(SDL_Texture* texture) {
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

void SdlPainter::placeLines(const DrawCommand& c,
                            const std::function<void(const TextStyle&, const PlacedLine&)>& line) {
    std::vector<std::string> lines;
    TextStyle style;
    TTF_Font* f = texts_.layout(c, lines, style.size);
    if (!f)
        return;
    const Rect area = textArea(c.dst, c.outline);
    style.radius = int(std::lround(c.outline));
    style.outline = {c.outlineColor.r, c.outlineColor.g, c.outlineColor.b,
                     uint8_t(c.outlineColor.a * c.color.a / 255)};
    float skip = float(TTF_FontLineSkip(f));
    float y = textTop(area, c.alignY, lines.size(), skip, float(TTF_FontHeight(f)));
    for (const std::string& text : lines) {
        if (!text.empty()) {
            if (const TextCache::Entry* e = texts_.line(text, style.size, c.bold)) {
                float w = float(e->width);
                float x = lineLeft(area, c.alignX, w);
                // Whole pixels keep the glyphs crisp.
                line(style, {text, *e, {std::round(x), std::round(y), w, float(e->height)}});
            }
        }
        y += skip;
    }
}

void SdlPainter::drawText(const DrawCommand& c) {
    // The outline ringed: copies in the outline's colour at every whole-pixel offset within its
    // radius.
    std::vector<std::pair<int, int>> ring;
    const int radius = int(std::lround(c.outline));
    if (outlines_ == Outlines::Ringed && radius > 0 && c.outlineColor.a * c.color.a / 255 > 0)
        ring = ringOffsets(radius);
    placeLines(c, [&](const TextStyle& s, const PlacedLine& line) {
        if (s.radius > 0 && s.outline.a > 0) {
            if (outlines_ == Outlines::Masked) {
                if (const TextCache::Entry* m = texts_.line(line.text, s.size, c.bold, s.radius))
                    copyOutline(*m, line, s);
            } else {
                SDL_SetTextureColorMod(line.glyphs.texture, s.outline.r, s.outline.g, s.outline.b);
                SDL_SetTextureAlphaMod(line.glyphs.texture, s.outline.a);
                for (auto [dx, dy] : ring) {
                    SDL_FRect o{line.at.x + float(dx), line.at.y + float(dy), line.at.w, line.at.h};
                    SDL_RenderCopyF(renderer_, line.glyphs.texture, nullptr, &o);
                }
            }
        }
        copyGlyphs(line.glyphs, line.at, c.color);
    });
}

void SdlPainter::copyGlyphs(const TextCache::Entry& glyphs, const SDL_FRect& at, Color tint) {
    SDL_SetTextureColorMod(glyphs.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(glyphs.texture, tint.a);
    SDL_RenderCopyF(renderer_, glyphs.texture, nullptr, &at);
}

void SdlPainter::copyOutline(const TextCache::Entry& mask, const PlacedLine& line,
                             const TextStyle& s) {
    SDL_SetTextureColorMod(mask.texture, s.outline.r, s.outline.g, s.outline.b);
    SDL_SetTextureAlphaMod(mask.texture, s.outline.a);
    SDL_FRect o{line.at.x - float(s.radius), line.at.y - float(s.radius), float(mask.width),
                float(mask.height)};
    SDL_RenderCopyF(renderer_, mask.texture, nullptr, &o);
}

}  // namespace engine
