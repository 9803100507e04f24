// Frames what matters on the follow camera of the rig it sits on: at the start
// the first area's spawner and shooting zone together, while the player shoots
// the landing at the area's target, and at a purchase a short pull back over the
// area that pops in, then back to the player. Presentation only: it moves the
// view, never the game.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Script.h"

namespace sp {
class CameraFollow;
}

namespace sp::game {

class CameraFraming : public Script {
public:
    // What the view frames this frame, for the automation.
    enum class Mode { Follow, Opening, Shot, NewArea };

    float startFocusWeight = 0;    // 0..1 of the way to the middle of spawner and zone, in the opening
    float shotFocusWeight = 0;     // 0..1 of the way to the area's target while the player shoots
    float newAreaFocusWeight = 0;  // 0..1 of the way to a new area's centre while it pops in
    float newAreaZoom = 1;         // offset scale while a new area pops in, > 0
    float newAreaSeconds = 0;      // how long the view stays on a new area, >= 0
    // A tall screen keeps the width of a wide one, so it sees more ground ahead and behind than
    // beside: there the rig looks down more steeply and the view centres ahead of the player, so the
    // player stands in the lower part and what it runs toward fills the upper part. Blended in from
    // a square screen to one as tall as kTallAspect.
    glm::vec3 portraitOffset{
        0};  // the rig's offset on a tall screen, world units (the wide one is the follow's)
    glm::vec3 portraitLead{0};  // world units the view centres ahead on a tall screen

    void Update() override;
    // Seconds the view still holds on the area that popped in last (read by the automation).
    float newAreaLeft() const { return newAreaLeft_; }
    Mode mode() const { return mode_; }
    // 0 on a square or wider screen, 1 on one kTallAspect times taller than wide or more.
    static float Tallness(glm::vec2 screenSize);
    static constexpr float kTallAspect = 16.0f / 9.0f;  // height over width

private:
    CameraFollow* Follow();
    Ref<SceneObject> shownArea_;                   // the last new area framed
    float newAreaLeft_ = 0;                        // seconds
    static constexpr float kOpeningRadius = 2.0f;  // units the player may be moved before the opening ends
    bool started_ = false;                         // the game was running last frame
    bool opening_ = false;                         // the opening frame is on
    glm::vec3 startPosition_{0};                   // where the player stood when the game started
    glm::vec3 wideOffset_{0};                      // the follow's own offset, read once
    bool offsetRead_ = false;
    Mode mode_ = Mode::Follow;
};

}  // namespace sp::game
