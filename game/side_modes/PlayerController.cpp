/*
 * Turns the two input axes into a torque about X and Z each frame, scaled by frame time; without a
 * Rigidbody it does nothing.
 */
#include "game/side_modes/PlayerController.h"

#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Rigidbody.h"

namespace sp::game {

void PlayerController::Update() {
    auto* body = gameObject()->GetComponent<Rigidbody>();
    if (!body) return;
    const float step = Speed * deltaTime();
    body->AddTorque({input().Axis("Horizontal") * step, 0, input().Axis("Vertical") * step});
}

}  // namespace sp::game
