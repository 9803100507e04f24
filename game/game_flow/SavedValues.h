// Saved values come from outside the program: a damaged or hand-edited save can hold anything. These
// read one and bring it into the range the game can use, saying so in one warning line.
#pragma once

#include <string_view>

namespace sp {
class Engine;
}

namespace sp::game {

// The int stored under `key`, within [lo, hi]. A value outside is replaced by the nearer end, which is
// written back so the warning is not repeated at every start.
int LoadIntInRange(Engine& engine, std::string_view key, int lo, int hi);

}  // namespace sp::game
