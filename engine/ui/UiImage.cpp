/*
 * Stores a fill share, testing for NaN first because std::clamp would pass it through.
 */
#include "engine/ui/UiImage.h"

#include <algorithm>
#include <cmath>

namespace sp {

void UiImage::SetFillAmount(float amount) {
    fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace sp
