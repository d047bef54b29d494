// Every per-scene setting of the run scene in one place: what a level designer would set in the
// scene editor. Distances are metres (one world unit), times seconds.
#pragma once

namespace scenes::run {

// --- Course ---
inline constexpr int kBlockWidth = 20;            // tamañoBloque: every block is this wide
inline constexpr float kGenerationDistance = 30;  // distanciaDeGeneracion
inline constexpr float kSafeZone = 10;            // zonaSegura
// Block maps: one tile is one metre; a map is kBlockWidth tiles wide and kMapRows tall, and its
// top row's upper edge sits at world y = kMapTop. Ground surfaces are at y = kGroundTop.
inline constexpr int kMapRows = 12;
inline constexpr float kMapTop = 6;
inline constexpr float kGroundTop = -2;
inline constexpr int kTilePixels = 32;  // pixels per tile in the Tiled maps

// --- Runner ---
inline constexpr float kRunnerStartX = 0;
inline constexpr float kRunnerStartY = -1.43f;  // where a second chance puts it, standing
inline constexpr float kRunnerWidth = 0.7f;     // capsule collider
inline constexpr float kRunnerHeight = 1.14f;   // bottom at -2.0 when centred at -1.43
inline constexpr int kStartSpeed = 7;           // velocidad, whole metres per second
inline constexpr float kJumpSpeed = 9.5f;       // Salto
inline constexpr float kLowJumpFactor = 2.6f;   // SaltoBajo: lifting the finger doubles the pull
inline constexpr float kFallFactor = 3;         // Caida: falling pulls 2.25 times a held rise
inline constexpr float kRunnerGravityScale = 1.6f;
inline constexpr float kFootStepRate = 2.5f;
inline constexpr float kSecondsToSpeedStep = 15;  // segundoHastaIncremento
inline constexpr float kImmunitySeconds = 5;      // tiempoInmunidad
inline constexpr float kDustBelow = 0.55f;        // alturaPolvo
inline constexpr int kTopSpeed = 10;
// A walker this far behind the runner is out of every view (the widest, 20:9, reaches 8.3 m
// behind) and leaves the simulation until its block is handed out again.
inline constexpr float kLeaveBehindDistance = 30;

}  // namespace scenes::run
