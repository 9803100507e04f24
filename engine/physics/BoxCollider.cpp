/*
 * Reports the box's full, unscaled size as its collision shape.
 */
#include "engine/physics/BoxCollider.h"

namespace sp {

ColliderShape BoxCollider::Shape() const {
    return {ShapeKind::Box, size};
}

}  // namespace sp
