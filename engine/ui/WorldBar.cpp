/*
 * Stores the bar's fill; NaN needs its own test because std::clamp returns it unchanged.
 */
#include "engine/ui/WorldBar.h"

#include <algorithm>
#include <cmath>

namespace sp {

void WorldBar::SetFill(float fill) {
    fill_ = std::isnan(fill) ? 0.0f : std::clamp(fill, 0.0f, 1.0f);
}

}  // namespace sp
