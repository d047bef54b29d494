// src/challenges: the challenge catalogue, the menu's three challenge slots, their daily refill
// and the obstacle triggers that count jumps over obstacles.
#include "challenges/Catalogo.h"

#include <array>
#include <cassert>

namespace challenges {
namespace {

constexpr std::array<Mision, save::challengeCount> kCatalogo{{
    {3, "Jump over 3 obstacles"},
    {10, "Die 10 times"},
    {1, "Jump over a lava pit"},
    {1, "Reach 1000m"},
    {14, "Start a new run 14 times"},
    {2, "Reach 500m twice"},
    {99, "Jump 99 times"},
    {3, "Jump over 3 creepers"},
    {80, "Jump over 80 obstacles"},
    {40, "Jump 40 times in one run"},
    {1, "Play with a different skin"},
    {1, "Reach the underworld portal"},
    {4, "Jump over 4 underworld skeletons"},
    {40, "Die 40 times"},
    {5, "Jump over a lava pit 5 times"},
    {30, "Start a new run 30 times"},
    {1, "Reach 1500m"},
}};

}  // namespace

const Mision& mision(int n) {
    assert(esMision(n) && "challenge number out of range");
    return kCatalogo[static_cast<size_t>(n - 1)];
}

}  // namespace challenges
