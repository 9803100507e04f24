// The four sports, and the carried-kind index that goes with them
// (sport + 1; 0 means nothing carried).
#pragma once

namespace sp::game {

enum class SportKind { Basketball = 0, Football = 1, Baseball = 2, Golf = 3 };

constexpr int CarriedIndex(SportKind sport) {
    return static_cast<int>(sport) + 1;
}

}  // namespace sp::game
