/*
 * Keeps a slider's value legal. The range, whole-number and value setters all go through Assign,
 * which stores what Constrain returns and can call onChange only when that differs from the old
 * value.
 */
#include "engine/ui/UiSlider.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sp {

float UiSlider::NormalizedValue() const {
    return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f;
}

void UiSlider::SetRange(float min, float max) {
    if (min > max) std::swap(min, max);
    min_ = min;
    max_ = max;
    // The old value may lie outside the new range, so this can run onChange.
    Assign(value_, true);
}

void UiSlider::SetWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    Assign(value_, true);
}

void UiSlider::SetValue(float value) {
    Assign(value, true);
}

void UiSlider::SetValueWithoutNotify(float value) {
    Assign(value, false);
}

float UiSlider::Constrain(float value) const {
    if (std::isnan(value)) value = min_;
    if (wholeNumbers_) {
        value = std::round(value);
        // Rounding may leave a fractional range: stay on the whole numbers inside it.
        float lo = std::ceil(min_), hi = std::floor(max_);
        // In 0.5..3.5, a value of 3.5 rounds to 4 and comes back to 3. In 0.2..0.8 no whole number
        // fits (lo 1, hi 0), so the plain clamp applies.
        if (lo <= hi) return std::clamp(value, lo, hi);
    }
    return std::clamp(value, min_, max_);
}

void UiSlider::Assign(float value, bool notify) {
    float constrained = Constrain(value);
    if (constrained == value_) return;
    value_ = constrained;
    if (notify && onChange) onChange(value_);
}

}  // namespace sp
