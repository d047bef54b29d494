// The interface's pictures, drawn for the 1920 x 1080 canvas: the icons, the ring, panels and
// buttons, the logo and the instructions map.
#pragma once

#include <functional>
#include <vector>

#include "engine/render.h"

namespace content::art {

// An icon's shape on a 32-pixel grid: which ink, if any, covers the point (x, y).
using Glyph = std::function<int(float x, float y)>;

struct IconDef {
    const char* name;
    Glyph glyph;
};

// Every icon by picture name.
std::vector<IconDef> iconDefs();

// A glyph drawn as an icon: white with an ink outline and a soft shadow, four canvas pixels to
// one icon pixel.
engine::Bitmap icon(const Glyph& glyph);

// A smooth thick ring, white so the UI can tint it.
engine::Bitmap ring();
engine::Bitmap panel();
engine::Bitmap button();
engine::Bitmap logo();
// A parchment sketch of the runner jumping spikes, with a tapping finger.
engine::Bitmap instructionsMap();

}  // namespace content::art
