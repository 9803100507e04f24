// Base of the UI elements that draw something (text, images): a tint and
// whether taps on the element's rect hit it.
#pragma once

#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace sp {

class Canvas;

class UiGraphic : public Component {
public:
    glm::vec4 colour{1, 1, 1, 1};  // RGBA, each 0..1
    // Taps on the rect hit this element, even when it is fully transparent
    // (an invisible image makes a hit zone); canvas groups faded to 0 do not.
    bool raycastTarget = true;

    // The canvas this element draws on, or null outside any canvas.
    Canvas* canvas() const;
    // Its own alpha times every canvas group's above it, up to its canvas.
    float EffectiveAlpha() const;

protected:
    UiGraphic() = default;
};

}  // namespace sp
