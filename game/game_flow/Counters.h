// Whole-coin arithmetic for the wallet and trophy counters: they stop at the
// ends of the 32-bit range instead of wrapping (the developer keys add without
// limit, and signed overflow is undefined).
#pragma once

#include <cstdint>
#include <limits>

namespace sp::game {

constexpr int SaturatingAdd(int a, int b) {
    int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

constexpr int SaturatingMul(int a, int b) {
    int64_t product = static_cast<int64_t>(a) * b;
    if (product > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (product < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(product);
}

}  // namespace sp::game
