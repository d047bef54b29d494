// TextMeasure over SDL_ttf: each line rendered as the painter renders it, placed as the painter
// places it (whole pixels, the block aligned in dst by the font's height and line skip), and its
// inked pixels gathered.
#include <SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "engine/paint/fonts.h"
#include "engine/text.h"

namespace engine {

// Fonts opened so far, kept until ~TextMeasure closes them. Doubling the size leaves the lowest
// bit for bold, so 12 regular is key 24 and 12 bold is 25.
struct TextMeasure::Fonts {
    std::string folder = fontFolder();
    std::unordered_map<int, TTF_Font*> open;  // key: size * 2 + bold; null when it cannot open

    TTF_Font* get(int size, bool bold) {
        int key = size * 2 + (bold ? 1 : 0);
        if (auto it = open.find(key); it != open.end())
            return it->second;
        // A failed open is stored as null too, so the same size and weight is not tried again on
        // the next call.
        return open[key] = TTF_OpenFont((folder + fontFileName(bold)).c_str(), size);
    }
};

TextMeasure::TextMeasure() {
    if (TTF_Init() != 0)
        throw std::runtime_error(fmt::format("cannot start SDL_ttf: {}", TTF_GetError()));
    fonts_ = std::make_unique<Fonts>();
}

TextMeasure::~TextMeasure() {
    // The fonts have to be closed while SDL_ttf is still running, so this loop comes before
    // TTF_Quit.
    for (auto& [key, f] : fonts_->open) {
        if (f)
            TTF_CloseFont(f);
    }
    TTF_Quit();
}

// Lengths are multiplied by the scale, the rest is carried over as is: at scale 2 a font size of
// 18 with an outline of 1 becomes 36 and 2.
DrawCommand TextMeasure::command(const Text& label, Rect r, float scale) {
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Text;
    cmd.dst = {r.x * scale, r.y * scale, r.w * scale, r.h * scale};
    cmd.color = label.drawColor();
    cmd.text = label.text;
    cmd.fontSize = label.fontSize * scale;
    cmd.alignX = label.alignX;
    cmd.alignY = label.alignY;
    cmd.bold = label.bold;
    cmd.wrap = label.wrap;
    cmd.outline = label.outline * scale;
    cmd.outlineColor = label.outlineColor;
    return cmd;
}

namespace {

// The inked pixels of a rendered line, in the line's own pixels; w == 0 when none.
SDL_Rect inkOf(SDL_Surface* s) {
    // Starts as an inside-out box, so the first inked pixel sets all four edges; x1 still at -1
    // after the loop means no pixel had any alpha.
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
            if (a == 0)
                continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    SDL_UnlockSurface(s);
    if (x1 < 0)
        return {0, 0, 0, 0};
    // Both edges are inclusive, hence the + 1: ink in columns 3 to 7 is 5 wide.
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

Rect TextMeasure::ink(const DrawCommand& c) {
    int size = int(std::lround(c.fontSize));
    if (size <= 0 || c.text.empty())
        return {};
    TTF_Font* f = fonts_->get(size, c.bold);
    if (!f)
        return {};
    const Rect area = textArea(c.dst, c.outline);
    std::vector<std::string> lines = textLines(c.text, c.wrap, [&](const std::string& line) {
        int w = 0, h = 0;
        // A line SDL_ttf fails to measure counts as fitting.
        return TTF_SizeUTF8(f, line.c_str(), &w, &h) != 0 || float(w) <= area.w;
    });
    float skip = float(TTF_FontLineSkip(f));
    float y = textTop(area, c.alignY, lines.size(), skip, float(TTF_FontHeight(f)));
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (const std::string& line : lines) {
        // An empty line renders nothing but still moves y down by one skip below.
        SDL_Surface* s =
            line.empty() ? nullptr
                         : TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255});
        if (s) {
            SDL_Rect in = inkOf(s);
            float w = float(s->w);
            float x = lineLeft(area, c.alignX, w);
            // Only the placed position is rounded, y itself keeps its fraction for the next line.
            // With x at 10.4 and ink starting in column 2, left is 12.
            float left = std::round(x) + float(in.x), top = std::round(y) + float(in.y);
            if (in.w > 0) {
                // The first inked line replaces the zeros instead of joining them, otherwise the
                // box would stretch to the origin.
                x0 = any ? std::min(x0, left) : left;
                y0 = any ? std::min(y0, top) : top;
                x1 = any ? std::max(x1, left + float(in.w)) : left + float(in.w);
                y1 = any ? std::max(y1, top + float(in.h)) : top + float(in.h);
                any = true;
            }
            SDL_FreeSurface(s);
        }
        y += skip;
    }
    if (!any)
        return {};
    // The outline's ring inks this many whole pixels round the glyphs.
    const float ring = float(std::lround(c.outline));
    // Grows on both sides: an outline of 1.6 rounds to 2, so ink 100 wide is reported as 104.
    return {x0 - ring, y0 - ring, x1 - x0 + 2 * ring, y1 - y0 + 2 * ring};
}

}  // namespace engine
