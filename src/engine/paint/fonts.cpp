/*
 * Locates the font files and works out text layout without opening a font. Widths are judged by
 * the caller's fits() or passed in as numbers. textLines() splits the text and textArea() shrinks
 * the box; textTop() then places the block of lines and lineLeft() each line.
 */
#include "engine/paint/fonts.h"

#include <algorithm>
#include <cmath>

#include <cstdlib>

#ifndef UNDERRUN_ASSET_DIR
#error "UNDERRUN_ASSET_DIR must name the assets folder"
#endif

namespace engine {

std::string fontFolder() {
    const char* env = std::getenv("UNDERRUN_ASSETS");
    std::string dir = env && *env ? env : UNDERRUN_ASSET_DIR;
    return dir + "/fonts";
}

const char* fontFileName(bool bold) {
    return bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf";
}

std::vector<std::string> textLines(const std::string& text, bool wrap,
                                   const std::function<bool(const std::string&)>& fits) {
    std::vector<std::string> lines;
    auto addWrapped = [&](const std::string& paragraph) {
        std::string line;
        // Also runs when from equals the size, so an empty paragraph still gives one empty line.
        for (size_t from = 0; from <= paragraph.size();) {
            size_t at = std::min(paragraph.find(' ', from), paragraph.size());
            std::string word = paragraph.substr(from, at - from);
            std::string longer = line.empty() ? word : line + " " + word;
            if (!line.empty() && !fits(longer)) {
                lines.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            from = at + 1;
        }
        lines.push_back(line);
    };
    for (size_t from = 0;;) {
        size_t at = text.find('\n', from);
        // A break at the very end leaves an empty last line, and empty text gives one empty line:
        // the result is never empty.
        std::string line = text.substr(from, at == std::string::npos ? at : at - from);
        if (wrap)
            addWrapped(line);
        else
            lines.push_back(line);
        if (at == std::string::npos)
            return lines;
        from = at + 1;
    }
}

Rect textArea(const Rect& dst, float outline) {
    const float inset = float(std::lround(std::max(outline, 0.0f)));
    return {dst.x + inset, dst.y + inset, std::max(dst.w - 2 * inset, 0.0f),
            std::max(dst.h - 2 * inset, 0.0f)};
}

float textTop(const Rect& d, int alignY, size_t lines, float skip, float fontHeight) {
    // Needs at least one line, as the unsigned lines - 1 would wrap at 0. Three lines with skip 20
    // and height 18 make 2 * 20 + 18 = 58.
    float blockHeight = float(lines - 1) * skip + fontHeight;
    return alignY < 0 ? d.y : alignY > 0 ? d.y + d.h - blockHeight : d.y + (d.h - blockHeight) / 2;
}

float lineLeft(const Rect& d, int alignX, float w) {
    return alignX < 0 ? d.x : alignX > 0 ? d.x + d.w - w : d.x + (d.w - w) / 2;
}

}  // namespace engine
