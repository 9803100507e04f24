// Exact overlap tests between the world-space primitives of colliders and queries, used for
// triggers and overlap queries (Bullet's contact margins would report near misses). Shapes that
// merely touch do not overlap. Internal to engine/physics.
#pragma once

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/Collider.h"

namespace sp {

struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    glm::vec3 center{0};  // world space
    glm::mat3 axes{1};    // columns: the shape's local X, Y, Z in world space
    glm::vec3 half{0};    // box: half extents; sphere: (radius, -, -); capsule: (radius, half segment, -)
};

bool Overlap(const WorldShape& a, const WorldShape& b);

}  // namespace sp
