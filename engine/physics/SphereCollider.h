// A sphere collider around `center`. A non-uniform object scale uses its largest axis.
#pragma once

#include "engine/physics/Collider.h"

namespace sp {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;  // local units, > 0

    ColliderShape Shape() const override;
};

}  // namespace sp
