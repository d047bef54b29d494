#include "engine/paint/software/window_painter.h"

#include <algorithm>
#include <cassert>

#include "engine/paint/software/sampling.h"

namespace engine::software {

namespace {

// The format layers of opaque pictures are made in: the window's own, so that their rows are
// copied into it as they are. ARGB is the window's XRGB with the alpha ignored.
Uint32 outputFormat(SDL_Renderer* renderer, SDL_Surface* output) {
    if (SDL_Window* window = SDL_RenderGetWindow(renderer)) {
        if (SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888)
            return SDL_PIXELFORMAT_RGB888;
    } else if (output && output->format->format == SDL_PIXELFORMAT_RGB888) {
        return SDL_PIXELFORMAT_RGB888;
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

WindowPainter::WindowPainter(SDL_Renderer* renderer, SDL_Surface* output)
    : sdl_(renderer, SdlPainter::Outlines::Masked),
      layers_(renderer, outputFormat(renderer, output)),
      output_(output) {
    // Its writes read textures' pixels through locks that only this renderer leaves in place.
    assert(sdl_.software());
}

void WindowPainter::paint(const DrawList& list, const TextureStore& textures) {
    out_ = sdl_.begin(list);
    // The surface the software renderer paints a window on, when it can be written directly.
    SDL_Window* window = SDL_RenderGetWindow(sdl_.renderer());
    SDL_Surface* s = window ? SDL_GetWindowSurface(window) : output_;
    window_ = s && s->w == out_.width && s->h == out_.height && !SDL_MUSTLOCK(s) &&
                      s->format->BytesPerPixel == 4
                  ? s
                  : nullptr;
    layers_.beginList(out_.width, out_.height);
    const bool direct = out_.scaleX == 1 && out_.scaleY == 1;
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
        keeping_ = shown_.pixels == window_->pixels && shown_.width == out_.width &&
                   shown_.height == out_.height && shown_.pitch == window_->pitch;
        if (keeping_) {
            for (size_t y = 0; y < rowKeys_.size(); ++y)
                if (rowKeys_[y] != 0 && rowKeys_[y] == shown_.keys[y]) {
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
    shown_.pixels = keyed ? window_->pixels : nullptr;
    if (keyed) {
        shown_.keys.swap(rowKeys_);
        shown_.width = out_.width;
        shown_.height = out_.height;
        shown_.pitch = window_->pitch;
    }
}

void WindowPainter::forgetShown() {
    shown_.pixels = nullptr;
}

void WindowPainter::paintCommands(const DrawList& list, const TextureStore& textures) {
    clear(list);
    for (size_t i = 0; i < list.commands.size(); ++i) {
        const DrawCommand& c = list.commands[i];
        painting_ = int(i);
        if (c.dst.w <= 0 || c.dst.h <= 0)
            continue;
        const bool clipped = sdl_.beginClip(c);
        switch (c.kind) {
            case DrawCommand::Kind::FillRect:
                fill(c);
                break;
            case DrawCommand::Kind::FillCircle:
                if (c.color.a != 0) {
                    took(kSdl);
                    sdl_.fillCircle(c);
                }
                break;
            case DrawCommand::Kind::Texture:
                picture(c, textures);
                break;
            case DrawCommand::Kind::Text:
                text(c);
                break;
            case DrawCommand::Kind::RadialFill:
                if (!(std::clamp(c.fill, 0.0f, 1.0f) <= 0) && c.color.a != 0) {
                    took(kSdl);
                    sdl_.drawRadial(c, textures);
                }
                break;
        }
        if (clipped)
            sdl_.endClip();
    }
}

void WindowPainter::clear(const DrawList& list) {
    if (writesDirectly() && !hiddenFrom_.empty()) {
        // The clear, where it shows: rows no later opaque picture covers and not left as they are.
        SDL_RenderFlush(sdl_.renderer());
        const Uint32 clear =
            SDL_MapRGBA(window_->format, list.clear.r, list.clear.g, list.clear.b, list.clear.a);
        // Written as is: SDL_FillRect would keep to the clip SDL last drew with.
        for (int y = 0; y < out_.height; ++y) {
            if (hiddenFrom_[size_t(y)] != -1)
                continue;
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(window_->pixels) +
                                                    size_t(y) * size_t(window_->pitch));
            std::fill_n(row, out_.width, clear);
        }
    } else if (hiddenFrom_.empty() ||
               std::find(hiddenFrom_.begin(), hiddenFrom_.end(), -1) != hiddenFrom_.end()) {
        // The clear shows nowhere when every row is covered.
        sdl_.clear();
    }
}

void WindowPainter::fill(const DrawCommand& c) {
    if (c.color.a == 0)
        return;
    if (c.rotation == 0 && c.color.a != 255 && directFill(c))
        return;
    took(kSdl);
    sdl_.fillRect(c);
}

void WindowPainter::picture(const DrawCommand& c, const TextureStore& textures) {
    if (c.texture == 0) {
        fill(c);
        return;
    }
    Picture* t = sdl_.pictures().get(c.texture, textures);
    if (!t || !t->texture || c.color.a == 0)
        return;
    if (c.uvScale.x <= 0 || c.uvScale.y <= 0)
        return;
    const Rect src = sourceOf(c, t->width, t->height);
    if (c.rotation == 0 && out_.scaleX == 1 && out_.scaleY == 1) {
        const Bitmap* b = textures.get(c.texture);
        // An opaque picture at its own size is copied straight into the window in whole rows:
        // a layer (for a wide sky, several times the window's size) would only copy it again.
        if (t->opaque && sampling::atOwnSize(c, src) && directCopy(c, *t, src))
            return;
        if (Layer* l = b ? layers_.get(c.texture, *t, *b, c, src) : nullptr) {
            layerCopies(*l, c);
            return;
        }
        if (directCopy(c, *t, src))
            return;
    }
    took(kSdl);
    sdl_.copyPicture(c, *t, src);
}

void WindowPainter::text(const DrawCommand& c) {
    // The outline is one mask, made as soon as it is drawn: making it visits each partly clear
    // glyph pixel once an offset, where ringing blends the whole line once an offset (664 copies
    // for the 14-pixel ring of a 4K window).
    sdl_.placeLines(c, [&](const SdlPainter::TextStyle& s, const SdlPainter::PlacedLine& line) {
        if (s.radius > 0 && s.outline.a > 0) {
            if (const TextCache::Entry* m =
                    sdl_.texts().line(line.text, s.size, c.bold, s.radius)) {
                const int x = int(line.at.x - float(s.radius)),
                          y = int(line.at.y - float(s.radius));
                if (!directText(c, m->texture, x, y, s.outline)) {
                    took(kSdl);
                    sdl_.copyOutline(*m, line, s);
                }
            }
        }
        if (!directText(c, line.glyphs.texture, int(line.at.x), int(line.at.y), c.color)) {
            took(kSdl);
            sdl_.copyGlyphs(line.glyphs, line.at, c.color);
        }
    });
}

}  // namespace engine::software
