// The characters: the runner in its six skins, seen from the side and running right, and the
// walkers, a creeper on the surface and a skeleton with a bow below, facing left, the way they
// walk. Each stands on the bottom row of its picture, 32 pixels a metre.
#pragma once

#include "engine/render.h"

namespace content::art {

// Skin 1..6: the name of its animation controller ("default", "korvak", "bilmo", "darvu",
// "quilto", "farnek").
const char* skinName(int skin);

// Skin 1..6 in frame 0..5 of the run cycle, and in its jump, fall and idle poses.
engine::Bitmap drawRunnerRun(int skin, int frame);
engine::Bitmap drawRunnerJump(int skin);
engine::Bitmap drawRunnerFall(int skin);
engine::Bitmap drawRunnerIdle(int skin);

// Frame 0..3 of a walk cycle.
engine::Bitmap drawCreeper(int k);
engine::Bitmap drawSkeleton(int k);

}  // namespace content::art
