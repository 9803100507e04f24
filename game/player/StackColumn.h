// The carried stack's look: the column of stack slots stands on the character's
// back (the rig's stack point on its spine, so it rides the run's bob and lean),
// leans back a little as the character speeds up and sways side to side with
// its steps, more the taller it stands. Presentation only: the slots keep their
// order from the bottom up, so every lowest and highest pick picks as before.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Script.h"

namespace sp::game {

class StackColumn : public Script {
public:
    glm::vec3 backOffset{0};  // world units from the rig's stack point to the column's foot
    float fullSpeed = 0;      // units per second at which the lean and the sway are full, > 0
    float leanDegrees = 0;    // backward lean at full speed, 0..30
    float swayDegrees = 0;    // side-to-side swing at full speed of a full column, 0..30
    float swayHz = 0;         // swings per second, >= 0
    float easePerSecond = 0;  // how fast lean and sway follow the speed, > 0

    void Start() override;
    void Update() override;
    // Degrees: the lean back (about the column's X) and the sway (about its Z) now.
    glm::vec2 tilt() const { return {lean_, sway_}; }
    bool onBack() const { return onBack_; }

private:
    float ShownShare() const;
    glm::vec3 lastPosition_{0};  // the character's, last frame
    float run_ = 0;              // 0..1 of full speed, eased
    float phase_ = 0;            // radians of the sway's swing
    float lean_ = 0, sway_ = 0;  // degrees
    bool onBack_ = false;        // moved onto the rig's stack point
};

}  // namespace sp::game
