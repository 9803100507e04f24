// Makes the collider on the same object a moving body. Dynamic: gravity, forces and contacts move
// it, and it drives the object's transform after each step. Kinematic: it follows the transform the
// game sets and pushes dynamic bodies out of its way. The body's shape is the first solid Collider
// on the object (else its first trigger); without any Collider a Rigidbody does nothing.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

class btRigidBody;

namespace sp {

class Collider;

// How AddForce and AddTorque read their argument.
enum class ForceMode {
    Force,          // N (or N*m), spread over the next step, scaled by the mass
    Acceleration,   // units/s^2 (or rad/s^2) over the next step, whatever the mass
    Impulse,        // N*s (or N*m*s) at once, scaled by the mass
    VelocityChange  // units/s (or rad/s) at once, whatever the mass
};

class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    // Read at each step, like the collider's fields.
    float mass = 1.0f;          // kg, > 0
    float drag = 0;             // >= 0: velocity shrinks by 1 / (1 + drag * dt) each step
    float angularDrag = 0.05f;  // >= 0: the same for the spin
    bool useGravity = true;

    // Switching takes effect at once. To dynamic: the body starts from rest at the transform's pose.
    bool isKinematic() const { return kinematic_; }
    void SetKinematic(bool kinematic);

    // World space, units/s and rad/s. Setting them on a kinematic body does nothing (it moves with
    // its transform); setting them wakes a sleeping body.
    glm::vec3 Velocity() const;
    void SetVelocity(glm::vec3 velocity);
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(glm::vec3 radiansPerSecond);

    // World space, applied at the centre of mass. Ignored by kinematic bodies.
    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);

    // A body at rest for about two seconds sleeps: it costs nothing until something hits it.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

private:
    friend class PhysicsWorld;

    void BecameLive() override;
    void BecameDormant() override;
    // The Bullet body, building a collider that has just been added if need be; null without one.
    btRigidBody* Body();
    btRigidBody* BuiltBody() const;

    bool kinematic_ = false;
    Collider* bodyCollider_ = nullptr;  // the collider that carries this body, set by the world
    // The motion of a dynamic body whose collider was just taken down, for the collider that takes
    // over within the same step.
    glm::vec3 handoffLinear_{0};
    glm::vec3 handoffAngular_{0};
    uint64_t handoffStep_ = 0;
};

}  // namespace sp
