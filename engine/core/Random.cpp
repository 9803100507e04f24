/*
 * Maps raw 32-bit draws to real and integer ranges, one draw per call, or none for an empty
 * integer range.
 */
#include "engine/core/Random.h"

namespace sp {

float Random::Range(float min, float max) {
    // 32 random bits over 2^32 - 1 reaches both ends of the range.
    double unit = static_cast<double>(engine_()) / 4294967295.0;
    return static_cast<float>(min + (static_cast<double>(max) - min) * unit);
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Scales by multiply and shift: with span 10, a draw of 2^31 gives 5 and the largest gives 9.
    uint64_t pick = (static_cast<uint64_t>(engine_()) * span) >> 32;
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(pick));
}

}  // namespace sp
