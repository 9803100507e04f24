/*
 * Adds each held frame's drag, scaled by sensivity, to the spline follower's lateral offset and
 * clamps the sum.
 */
#include "game/side_modes/SplinePlayerController.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SplineFollower.h"

namespace sp::game {

void SplinePlayerController::Update() {
    const Input& in = input();
    // A new press restarts the drag here, so the distance from the last release point is not
    // counted.
    if (in.PointerDown()) firstMousePosition = in.PointerPosition();
    if (in.PointerHeld()) {
        lastMousePosition = in.PointerPosition();
        deltaMousePosition = lastMousePosition - firstMousePosition;
        // At the default 0.01, 50 pixels in x add 0.5 to the offset.
        movementVector = deltaMousePosition * sensivity;
        if (auto* follower = gameObject()->GetComponent<SplineFollower>())
            follower->lateralOffset =
                std::clamp(follower->lateralOffset + movementVector.x, -kMaxOffset, kMaxOffset);
        // The next frame steers by its own drag only.
        firstMousePosition = lastMousePosition;
    }
    if (in.PointerUp()) lastMousePosition = in.PointerPosition();
}

}  // namespace sp::game
