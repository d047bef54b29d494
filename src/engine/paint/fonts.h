// The fonts text is drawn and measured with: DejaVu Sans regular and bold from <assets>/fonts
// (env UNDERRUN_ASSETS overrides the built-in asset folder).
#pragma once

#include <string>
#include <vector>

#include "engine/types.h"

namespace engine {

std::string fontFolder();
// The font file's name inside fontFolder(), starting with '/'.
const char* fontFileName(bool bold);

// How a text command's lines are placed in dst, shared by drawing and measuring.
std::vector<std::string> textLines(const std::string& text);
// The first line's top for lines of this skip and a font of this height, aligned by alignY.
float textTop(const Rect& dst, int alignY, size_t lines, float skip, float fontHeight);
// A line's left edge for its width, aligned by alignX.
float lineLeft(const Rect& dst, int alignX, float width);

}  // namespace engine
