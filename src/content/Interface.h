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
// The how-to's scenes of the course, put together from the game's own pictures (tiles, hazards,
// the portal, the runner, walkers, sparks) at their own 32 pixels a metre, each a frame 5 m wide
// and 3.5 m high, two texture pixels to an art pixel: the runner held in a cobweb pit, the runner
// going through the portal from the surface into the underworld, the runner under its shield
// carried over a lava pit past a creeper.
engine::Bitmap howToStuck();
engine::Bitmap howToPortal();
engine::Bitmap howToShield();

}  // namespace content::art
