// Every per-scene setting of the run scene in one place: what a level designer would set in the
// scene editor. Distances are metres (one world unit), times seconds.
#pragma once

#include "content/BlockMaps.h"
#include "engine/types.h"
#include "runner/RunnerSettings.h"

namespace scenes::run {

// --- Course ---
inline constexpr int kBlockWidth = 20;            // tamañoBloque: every block is this wide
inline constexpr float kGenerationDistance = 30;  // distanciaDeGeneracion
inline constexpr float kSafeZone = 10;            // zonaSegura
// The block maps' own measures (content/BlockMaps.h): a map is kBlockWidth tiles wide.
using content::kGroundTop;
using content::kMapRows;
using content::kMapTop;
using content::kTilePixels;
// How far below the maps' bottom row their ground goes on, for the taller view of a window
// narrower than 16:9 (an upright 9:21 phone sees 17 m below it).
inline constexpr float kEarthBelow = 40;

// --- The world's origin ---
// Past kOriginShiftAt metres of world x the whole world moves back kOriginShiftBy metres, a whole
// number of blocks, so the runner's float x stays between 2080 and 4000 m for ever, exact to
// 1/4096 m (at 262,144 m a float is only as fine as 1/32 m, and a 0.2 m step is off by 6%). At
// both ends all that is in play or in view, from 32 m behind the runner to the blocks built 60 m
// ahead, lies within [2048, 4096), where floats have one spacing: a shift loses nothing, and every
// step after it rounds as it would have unshifted.
inline constexpr float kOriginShiftAt = 4000;
inline constexpr int kOriginShiftBy = 96 * kBlockWidth;

// --- Runner ---
inline constexpr float kRunnerStartX = 0;
inline constexpr float kRunnerStartY = -1.43f;  // where a second chance puts it, standing
inline constexpr float kRunnerWidth = 0.7f;     // capsule collider
inline constexpr float kRunnerHeight = 1.14f;   // bottom at -2.0 when centred at -1.43
// playerController's own settings (runner/RunnerSettings.h): velocidad, Salto, SaltoBajo,
// Caida, footStepRate, segundoHastaIncremento, tiempoInmunidad, alturaPolvo.
using runner::kDustBelow;
using runner::kFallFactor;
using runner::kFootStepRate;
using runner::kImmunitySeconds;
using runner::kJumpSpeed;
using runner::kLowJumpFactor;
using runner::kSecondsToSpeedStep;
using runner::kStartSpeed;
inline constexpr float kRunnerGravityScale = 1.6f;
inline constexpr int kTopSpeed = 10;
// The floor under the shielded runner, centred on it: a step at the top speed is 0.2 m.
inline constexpr float kShieldFloorWidth = 3;
// A walker this far behind the runner is out of every view (the widest, 20:9, reaches 8.3 m
// behind) and leaves the simulation until its block is handed out again.
inline constexpr float kLeaveBehindDistance = 30;
// The floor under the world that takes whatever falls off the course, and how far the camera may
// get from its middle before it is moved along: it still reaches 30 m on either side of the view.
inline constexpr float kPitWidth = 80;
inline constexpr float kLimitsMargin = 10;

// The start block's ground goes on this far left of the course's start (puntero's -7), as
// scenery: the runner starts at kRunnerStartX and only runs right, yet the main camera there, at
// kCameraLead, sees kViewHalfHeight times the screen's aspect ratio to each side: back to x = -9
// at 21:9, and to -16.3 at 32:9.
inline constexpr int kStartRunUp = 10;

// --- Course pools ---
// Copies of each block: a block index can come back every other block, and about five blocks
// are in use at once (the one behind the runner, those in view and those built ahead).
inline constexpr int kPoolSize = 4;

// --- Cameras ---
inline constexpr float kCameraLead = 5;    // the main camera looks this far ahead of the runner
inline constexpr float kCameraHeight = 1;  // and at this fixed height
inline constexpr float kViewHalfHeight = 6;
inline constexpr float kCameraBlendSeconds = 1;  // from one live camera to the next
// The intro's close-up of the runner, and the stuck sequence's view of the pit.
inline constexpr engine::Vec2 kIntroCameraOffset{1.5f, 0.6f};
inline constexpr float kIntroViewHalfHeight = 3.2f;
// alejamientoStuck: the stuck camera is put this far from the main camera, which looks
// kCameraLead ahead, so that it stands over the runner in its pit.
inline constexpr float kStuckCameraOffset = -kCameraLead;
inline constexpr float kStuckViewHalfHeight = 4.2f;
// Low enough to show the bottom of a pit and high enough that the view's lower edge stays above
// the bottom of the course (kMapTop - kMapRows).
inline constexpr float kStuckCameraHeight = -1.6f;

// --- The best distance's flag ---
// Drawn behind the ground (order 0) and over the backgrounds (-10 and -20).
inline constexpr int kBestMarkerOrder = -1;
inline constexpr float kNewBestSeconds = 2;  // how long "NEW BEST!" shows once it is passed

// --- Backgrounds and music ---
// How fast each background layer's picture scrolls against the runner, and where the near one
// sits below the camera's height.
inline constexpr float kFarScroll = 0.05f;
inline constexpr float kNearScroll = 0.3f;
inline constexpr float kNearBackgroundBelow = -1.5f;
inline constexpr float kVolumenMusica = 0.7f;  // the run's music, under the effects

}  // namespace scenes::run
