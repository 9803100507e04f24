// A fill bar drawn in the world, facing the camera, e.g. a buy area's progress.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/WorldOverlay.h"

namespace sp {

class WorldBar : public WorldOverlay {
public:
    glm::vec4 fillColour{0.3f, 0.9f, 0.3f, 1};  // RGBA 0..1, the filled part
    glm::vec4 backColour{0, 0, 0, 0.5f};        // RGBA 0..1, the empty part
    glm::vec2 size{1.5f, 0.2f};                 // world units, width x height

    float fill() const { return fill_; }
    // Clamped to [0, 1]; NaN reads as 0.
    void SetFill(float fill);

private:
    float fill_ = 0;  // 0..1, filled from the left
};

}  // namespace sp
