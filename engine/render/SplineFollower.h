// Moves its object along a SplinePath each frame (after Update), at a distance
// that advances by its speed, shifted sideways by a lateral offset: the runner
// mode's lanes and swipes.
#pragma once

#include "engine/core/Ref.h"
#include "engine/render/RenderComponent.h"

namespace sp {

class SplinePath;

class SplineFollower : public RenderComponent {
public:
    Ref<SplinePath> path;
    float distance = 0;         // world units along the path; wraps on a closed path, clamps on an open one
    float speed = 0;            // world units per second along the path; negative runs back
    float lateralOffset = 0;    // world units along the path's right vector (negative is left)
    float heightOffset = 0;     // world units straight up
    bool follow = true;         // false leaves the object and distance alone
    bool faceAlongPath = true;  // turns the object to face the direction of travel

    // Advances by speed * dt and places the object; nothing when not following or without a path.
    void Step(float dt);
    // Places the object at the current distance and offsets, following or not.
    void Apply();
    // On an open path: at the far end going forward (or stopped there), or at the start going back.
    bool reachedEnd() const;
};

}  // namespace sp
