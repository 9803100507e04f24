// Steers a runner sideways on its track: each frame's horizontal drag moves the
// spline follower's lateral offset, kept within the track's half width.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Script.h"

namespace sp {
class Animator;
}

namespace sp::game {

class SplinePlayerController : public Script {
public:
    static constexpr float kMaxOffset = 5.0f;  // units either side of the path

    Ref<Animator> anmtr;      // scene data; not read
    float movementSpeed = 0;  // scene data; not read
    float sensivity = 0.01f;  // offset units per pixel of drag

    void Update() override;

private:
    glm::vec2 firstMousePosition{0}, lastMousePosition{0}, deltaMousePosition{0},
        movementVector{0};  // pixels
};

}  // namespace sp::game
