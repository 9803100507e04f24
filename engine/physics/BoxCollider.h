// A box collider: `size` along the object's local axes, centred on `center`.
#pragma once

#include "engine/physics/Collider.h"

namespace sp {

class BoxCollider : public Collider {
public:
    glm::vec3 size{1};  // local units along X, Y, Z, each > 0

    ColliderShape Shape() const override;
};

}  // namespace sp
