// A runner track's enemy marker: it has no behaviour of its own yet.
#pragma once

#include "engine/core/Script.h"

namespace sp::game {

class EnemyDisplay : public Script {};

}  // namespace sp::game
