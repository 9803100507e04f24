// A slider: a value between a minimum and a maximum, optionally whole numbers,
// set by code or dragged by a finger along its rect; reports changes.
#pragma once

#include <functional>

#include "engine/ui/UiSelectable.h"

namespace sp {

class UiSlider : public UiSelectable {
public:
    // Called with the new value whenever SetValue (or a drag) changes it.
    std::function<void(float)> onChange;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    float value() const { return value_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    // 0 at the minimum, 1 at the maximum (0 when the range is empty).
    float NormalizedValue() const;

    // Swaps the ends when given backwards; the value is clamped into the new range.
    void SetRange(float min, float max);
    void SetWholeNumbers(bool whole);
    // Clamped into the range and rounded when whole; onChange runs if the value moved.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    void SetNormalizedValue(float t) { SetValue(min_ + (max_ - min_) * t); }

private:
    float Constrain(float value) const;
    void Assign(float value, bool notify);

    float min_ = 0;
    float max_ = 1;
    float value_ = 0;  // always within [min_, max_]
    bool wholeNumbers_ = false;
};

}  // namespace sp
