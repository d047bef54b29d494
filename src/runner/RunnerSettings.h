// The runner's settings, what a designer sets on it in the scene editor, each in one place: the
// value that plays, with the design's name beside it. playerController's fields start at them,
// and the run scene's settings (scenes/RunSettings.h) name them among the rest.
#pragma once

namespace runner {

inline constexpr int kStartSpeed = 7;             // velocidad, whole metres per second
inline constexpr float kJumpSpeed = 9.5f;         // Salto
inline constexpr float kLowJumpFactor = 2.6f;     // SaltoBajo: lifting the finger doubles the pull
inline constexpr float kFallFactor = 3;           // Caida: falling pulls 2.25 times a held rise
inline constexpr float kFootStepRate = 2.5f;      // footStepRate
inline constexpr float kSecondsToSpeedStep = 15;  // segundoHastaIncremento
inline constexpr float kImmunitySeconds = 5;      // tiempoInmunidad
inline constexpr float kDustBelow = 0.55f;        // alturaPolvo

}  // namespace runner
