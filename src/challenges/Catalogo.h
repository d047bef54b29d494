// The challenges: their numbers, target and description, and the kinds of progress report that
// game events make about them (challenges::ProgresoMision).
#pragma once

#include <string_view>

#include "save/SaveKeys.h"

namespace challenges {

// Challenge numbers, 1 to save::challengeCount, as the saved state keys them.
enum Numero : int {
    kJumpOver3Obstacles = 1,
    kDie10Times = 2,
    kJumpOverALavaPit = 3,
    kReach1000m = 4,
    kStart14Runs = 5,
    kReach500mTwice = 6,
    kJump99Times = 7,
    kJumpOver3Creepers = 8,
    kJumpOver80Obstacles = 9,
    kJump40TimesInOneRun = 10,
    kPlayWithADifferentSkin = 11,
    kReachTheUnderworldPortal = 12,
    kJumpOver4Skeletons = 13,
    kDie40Times = 14,
    kJumpOverALavaPit5Times = 15,
    kStart30Runs = 16,
    kReach1500m = 17,
};
static_assert(kReach1500m == save::challengeCount, "a challenge without a number, or one too many");

// The kinds of progress report.
enum TipoProgreso : int {
    kAddOne = 1,    // counts one more, unless completed
    kComplete = 2,  // completes at once and raises the challenges highlight
    kReset = 3,     // back to 0, unless completed
};

struct Mision {
    int total;  // the target; every target is below 100
    std::string_view descripcion;
};

inline constexpr int kCompletado = 100;  // progress value that marks a challenge completed

// The entry of challenge n; n outside 1 to save::challengeCount is a programmer error.
const Mision& mision(int n);
// Whether n names a challenge.
inline bool esMision(int n) {
    return n >= 1 && n <= save::challengeCount;
}

}  // namespace challenges
