// Rolls a ball by the arrow keys: the "Horizontal" and "Vertical" axes become a
// torque on its rigid body.
#pragma once

#include "engine/core/Script.h"

namespace sp::game {

class PlayerController : public Script {
public:
    float Speed = 0;  // torque per unit of axis, per second

    void Update() override;
};

}  // namespace sp::game
