// The fonts text is drawn and measured with: DejaVu Sans regular and bold from <assets>/fonts
// (env UNDERRUN_ASSETS overrides the built-in asset folder).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/types.h"

namespace engine {

std::string fontFolder();
// The font file's name inside fontFolder(), starting with '/'.
const char* fontFileName(bool bold);

// How a text command's lines are placed in dst, shared by drawing and measuring. The text's own
// line breaks, and with `wrap` also breaks between words wherever a line would not `fit` (a word
// wider than the whole line gets a line of its own).
std::vector<std::string> textLines(const std::string& text, bool wrap,
                                   const std::function<bool(const std::string&)>& fits);
// Where a text's lines go inside dst: inset by an outline's width, so the outline stays inside.
Rect textArea(const Rect& dst, float outline);
// The first line's top for lines of this skip and a font of this height, aligned by alignY.
float textTop(const Rect& dst, int alignY, size_t lines, float skip, float fontHeight);
// A line's left edge for its width, aligned by alignX.
float lineLeft(const Rect& dst, int alignX, float width);

}  // namespace engine
