// Frames what matters on the follow camera of the rig it sits on: at the start
// the first area's spawner and shooting zone together, while the player shoots
// the landing at the area's target, and at a purchase a short pull back over the
// area that pops in, then back to the player. Presentation only: it moves the
// view, never the game.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Script.h"

namespace sp {
class CameraFollow;
}

namespace sp::game {

class CameraFraming : public Script {
public:
    float startFocusWeight = 0;    // 0..1 of the way to the middle of spawner and zone, in the opening
    float shotFocusWeight = 0;     // 0..1 of the way to the area's target while the player shoots
    float newAreaFocusWeight = 0;  // 0..1 of the way to a new area's centre while it pops in
    float newAreaZoom = 1;         // offset scale while a new area pops in, > 0
    float newAreaSeconds = 0;      // how long the view stays on a new area, >= 0

    void Update() override;
    // Seconds the view still holds on the area that popped in last (read by the automation).
    float newAreaLeft() const { return newAreaLeft_; }

private:
    CameraFollow* Follow();
    Ref<SceneObject> shownArea_;                   // the last new area framed
    float newAreaLeft_ = 0;                        // seconds
    static constexpr float kOpeningRadius = 2.0f;  // units the player may be moved before the opening ends
    bool started_ = false;                         // the game was running last frame
    bool opening_ = false;                         // the opening frame is on
    glm::vec3 startPosition_{0};                   // where the player stood when the game started
};

}  // namespace sp::game
