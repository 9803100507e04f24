// A capsule collider standing along the object's local Y axis around `center`. The object's Y
// scale stretches its height, the larger of its X and Z scales its radius.
#pragma once

#include "engine/physics/Collider.h"

namespace sp {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;  // local units, > 0
    float height = 2.0f;  // local units, tip to tip including both caps; below 2 * radius it is a sphere

    ColliderShape Shape() const override;
};

}  // namespace sp
