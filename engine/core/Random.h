// Seedable random numbers with distributions of our own, so one seed gives the
// same sequence on every standard library.
#pragma once

#include <cstdint>
#include <random>

namespace sp {

class Random {
public:
    explicit Random(uint32_t seed = 5489u) : engine_(seed) {}
    void Seed(uint32_t seed) { engine_.seed(seed); }

    // Uniform real in the closed range [min, max] (either order).
    float Range(float min, float max);
    // Uniform integer in [min, max); returns min when the range is empty.
    int Range(int min, int maxExclusive);
    // Uniform integer in [0, bound); 0 when bound <= 0.
    int Below(int bound) { return Range(0, bound); }
    // Uniform real in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }

private:
    std::mt19937 engine_;
};

}  // namespace sp
