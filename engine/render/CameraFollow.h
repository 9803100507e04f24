// A camera rig: keeps its object at an offset from a target (a three-quarter
// top-down view of the player by default), easing after it, and aims along the
// offset. Stepped by the RenderDataSystem after the tweens, before LateUpdate.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "engine/render/RenderComponent.h"

namespace sp {

class SceneObject;

class CameraFollow : public RenderComponent {
public:
    Ref<SceneObject> target;  // nothing happens while it is empty (unless followTag finds one)
    std::string followTag;    // when target is empty: follow the first active object with this tag
    glm::vec3 offset{0};      // world units from the target to the camera; the scene sets it
    float smoothing = 6;      // per second: how fast the lag closes; 0 snaps each frame
    // Faces the target from the offset's direction: a fixed angle, so the view does
    // not sway while the position eases.
    bool aimAlongOffset = true;
    // Framing that the game steers while it plays (a shot's landing, a new area): the view
    // centres focusWeight of the way from the target to focusPoint, and the offset is scaled
    // by zoom (above 1 pulls back). Changes ease in like the target's moves.
    glm::vec3 focusPoint{0};  // world position
    float focusWeight = 0;    // 0..1; 0 follows the target alone
    float zoom = 1;           // > 0
    glm::vec3 lead{0};        // world units the framed point moves (e.g. ahead on a tall screen)

    // Where the camera heads for this frame: the framed point plus the lead and the zoomed offset.
    glm::vec3 Goal() const;

    // Eases towards target + offset over dt seconds.
    void Step(float dt);
    // Jumps to target + offset at once (at scene start, after a teleport).
    void SnapToTarget();
};

}  // namespace sp
