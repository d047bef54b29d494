// The seventeen challenges: target and description, by challenge number 1 to 17.
#pragma once

#include <string_view>

namespace challenges {

struct Mision {
    int total;  // the target; every target is below 100
    std::string_view descripcion;
};

inline constexpr int kCompletado = 100;  // progress value that marks a challenge completed

// The entry of challenge n; n outside 1 to 17 is a programmer error.
const Mision& mision(int n);
// Whether n names a challenge.
inline bool esMision(int n) {
    return n >= 1 && n <= 17;
}

}  // namespace challenges
