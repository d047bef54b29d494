// The game's pictures, all made by code at start-up: the runner's six skins, the ground tiles,
// hazards, walkers, effects, the parallax backgrounds and the UI icons, plus the animation
// controllers that show them. Every picture is drawn from fixed seeds, so it is the same
// picture on every run and every machine.
//
// World art is drawn at 32 pixels a metre and lit from the upper left; characters and hazards
// stand on a bottom-centre pivot, tiles sit on their centre. Walkers face left, the way they walk;
// the runner faces right.
#pragma once

#include <string>

#include "engine/animation.h"
#include "engine/render.h"

namespace content::art {

// Makes every picture into the store once (a second call finds them there and does nothing).
void makeAll(engine::TextureStore& store);

// A picture by name as a sprite with its pixels-per-metre and pivot. Asserts the name exists.
engine::Sprite sprite(const engine::TextureStore& store, const std::string& name);

// The runner's animations for skin 1..6 (any other number: skin 1). Parameters: "runMultiplier"
// (float, default 1), "quieto" (bool), "salto" (trigger), "cayendo" (bool), "resetSalto"
// (trigger), "isInmune" (bool). States: "run" (default, loops at "runMultiplier"), "jump",
// "fall", "idle". Named "default", "korvak", "bilmo", "darvu", "quilto", "farnek" for skins 1..6.
engine::ControllerPtr runnerController(const engine::TextureStore& store, int skin);

// The block maps' terrain tileset (assets/blocks/terrain.png): the ground tiles as the game
// draws them, in tile id order side by side.
engine::Bitmap terrainTileset(const engine::TextureStore& store);

// The window's icon: the runner of skin 1 standing, as big as whole pixels allow on a clear
// square of kIconSize pixels a side.
inline constexpr int kIconSize = 96;
engine::Bitmap windowIcon();

// One looping state "loop" for "creeper", "skeleton" (walk cycles) or "lava" (bubbling).
// Asserts the name is one of these.
engine::ControllerPtr loopController(const engine::TextureStore& store, const std::string& what);

}  // namespace content::art
