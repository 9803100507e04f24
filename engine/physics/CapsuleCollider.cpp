/*
 * Packs radius and tip-to-tip height into the capsule's unscaled shape.
 */
#include "engine/physics/CapsuleCollider.h"

namespace sp {

ColliderShape CapsuleCollider::Shape() const {
    return {ShapeKind::Capsule, {radius, height, 0}};
}

}  // namespace sp
