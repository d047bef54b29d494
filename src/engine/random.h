// Random numbers: every draw of the game goes through one seeded generator, so the same seed and
// the same input give the same run.
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    // Uniform integer in [min, max); min when max <= min.
    int range(int min, int max);
    // Uniform float in [0, 1], both ends included.
    float value();

private:
    uint64_t next();
    uint64_t s_[4];
};

}  // namespace engine
