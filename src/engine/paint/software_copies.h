// Pictures copied on SDL's software renderer the way it copies them fast and to the texel: the
// SdlPainter's copies there (the headless canvas, and what the software window painter leaves to
// SDL). Only the painters include this.
#pragma once

#include <SDL.h>

#include "engine/paint/pictures.h"
#include "engine/render.h"

namespace engine {

struct Output;

// One unturned copy of src (in texels) onto dst (in the list's units), cut to the output first:
// that renderer scales a copy that reaches past the output's edge through a temporary surface
// of the whole scaled size (a 4000-pixel-wide background every frame). Its rows are copied by
// kind: clear ones skipped, opaque ones without blending, mixed ones blended from a band of them
// scaled once, since blending while scaling is that renderer's slow case.
void softwareCopy(SDL_Renderer* renderer, const Output& out, Picture& t, const Rect& src,
                  const SDL_FRect& dst, bool flipX, Color tint);

}  // namespace engine
