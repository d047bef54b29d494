// The world's pictures, 32 pixels a metre unless said otherwise: ground tiles, hazards, the
// portal, the dust and spark effects, and the parallax backgrounds.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render.h"

namespace content::art {

// The colours of dirt and of netherrack at a pixel, for tiles and for anything built of them.
engine::Color dirtAt(int x, int y, uint32_t seed);
engine::Color netherrackAt(int x, int y, uint32_t seed);

// Ground tiles, one metre square. The netherrack tile with `top` has crimson moss on it.
engine::Bitmap tileGrass();
engine::Bitmap tileDirt();
engine::Bitmap tileNetherrack(bool top);
engine::Bitmap tileStone();

// Hazards and things in the way. Lava bubbles over frames 0..3.
engine::Bitmap lavaFrame(int k);
engine::Bitmap spikes();
engine::Bitmap cactus();
engine::Bitmap crate();
engine::Bitmap cobweb();

// The portal: an obsidian frame around a swirling sheet coloured by the `glow` ramp (dark to
// light), 2 x 3 m.
engine::Bitmap portal(const std::vector<engine::Color>& glow);

// The best distance's flag lettered BEST, 44 x 256 pixels: the pole stands on the picture's
// middle row (the ground's height) and goes on below it.
engine::Bitmap bestMarker();

// The puff under a landing, frames 0..3, and a spark.
engine::Bitmap dust(int k);
engine::Bitmap spark();

// Backgrounds, 512 x 256 pixels, seamless sideways.
engine::Bitmap bgSky();
engine::Bitmap bgHills();
engine::Bitmap bgNetherSky();
engine::Bitmap bgNetherRocks();

}  // namespace content::art
