// An image element: a named sprite tinted by a colour, optionally drawn only in
// part (progress bars fill horizontally, cooldown rings radially).
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/UiGraphic.h"

namespace sp {

enum class FillMethod : uint8_t {
    None,        // the whole sprite; fillAmount is ignored
    Horizontal,  // from the left edge
    Vertical,    // from the bottom edge
    Radial       // clockwise from twelve o'clock
};

class UiImage : public UiGraphic {
public:
    std::string sprite;  // the front end's sprite name; empty draws a plain rect
    FillMethod fillMethod = FillMethod::None;

    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1]; NaN reads as 0.
    void SetFillAmount(float amount);

private:
    float fillAmount_ = 1;  // 0..1
};

}  // namespace sp
