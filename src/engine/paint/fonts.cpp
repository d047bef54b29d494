#include "engine/paint/fonts.h"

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

std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t from = 0;;) {
        size_t at = text.find('\n', from);
        lines.push_back(text.substr(from, at == std::string::npos ? at : at - from));
        if (at == std::string::npos)
            return lines;
        from = at + 1;
    }
}

float textTop(const Rect& d, int alignY, size_t lines, float skip, float fontHeight) {
    float blockHeight = float(lines - 1) * skip + fontHeight;
    return alignY < 0 ? d.y : alignY > 0 ? d.y + d.h - blockHeight : d.y + (d.h - blockHeight) / 2;
}

float lineLeft(const Rect& d, int alignX, float w) {
    return alignX < 0 ? d.x : alignX > 0 ? d.x + d.w - w : d.x + (d.w - w) / 2;
}

}  // namespace engine
