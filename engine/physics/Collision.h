// What a script's OnCollisionEnter receives: the other side of a new contact between two solid
// colliders, and where and how hard they met.
#pragma once

#include <glm/vec3.hpp>

namespace sp {

class Collider;
class SceneObject;

struct Collision {
    Collider* collider = nullptr;       // the other side's collider
    SceneObject* gameObject = nullptr;  // the other side's object
    glm::vec3 point{0};                 // world space, the middle of the contact points
    glm::vec3 normal{0};                // unit, from the other side towards the receiver
    float impulse = 0;                  // N*s the solver pushed the two apart with this step, >= 0
};

}  // namespace sp
