/*
 * Describes the sphere by its radius, in the first extent.
 */
#include "engine/physics/SphereCollider.h"

namespace sp {

ColliderShape SphereCollider::Shape() const {
    return {ShapeKind::Sphere, {radius, 0, 0}};
}

}  // namespace sp
