/*
 * Lets game code push, spin, stop and wake the Bullet body that belongs to the collider on the
 * same object. The physics world links the two through bodyCollider_, and the lifecycle hooks ask
 * it to refresh that link. Calls that change motion go through Body(), which may build a waiting
 * collider first, while the const getters use BuiltBody() and never build.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace sp {

Rigidbody::~Rigidbody() {
    // The collider may outlive this component during scene teardown.
    if (bodyCollider_) bodyCollider_->body_ = nullptr;
}

void Rigidbody::BecameLive() {
    if (auto* world = engine().GetSystem<PhysicsWorld>()) world->RefreshRoles(*gameObject());
}

void Rigidbody::BecameDormant() {
    if (auto* world = engine().GetSystem<PhysicsWorld>()) world->RefreshRoles(*gameObject());
}

// Null until the world has linked a collider and that collider has its Bullet object, so the
// getters report zero motion or not sleeping until then.
btRigidBody* Rigidbody::BuiltBody() const {
    if (!bodyCollider_ || !bodyCollider_->bullet_) return nullptr;
    return bodyCollider_->bullet_->rigid;
}

btRigidBody* Rigidbody::Body() {
    // A collider just added is built first, so that what the game does next lands on its body.
    if (!bodyCollider_)
        if (auto* collider = gameObject()->GetComponent<Collider>(); collider && collider->world_)
            collider->world_->FlushPending();
    // Looked up afresh because the flush may have set bodyCollider_; it can still be null, as on
    // an object without a collider.
    return BuiltBody();
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (kinematic_ == kinematic) return;
    // Stored before Body() runs, since a build started there reads it, and kept even when there is
    // no body yet.
    kinematic_ = kinematic;
    // A body built just now already reads the switch; ApplyKinematic then has nothing to do.
    if (Body()) bodyCollider_->world_->ApplyKinematic(*bodyCollider_, kinematic);
}

glm::vec3 Rigidbody::Velocity() const {
    btRigidBody* b = BuiltBody();
    return b ? ToGlm(b->getLinearVelocity()) : glm::vec3(0);
}

glm::vec3 Rigidbody::AngularVelocity() const {
    btRigidBody* b = BuiltBody();
    return b ? ToGlm(b->getAngularVelocity()) : glm::vec3(0);
}

void Rigidbody::SetVelocity(glm::vec3 velocity) {
    btRigidBody* b = Body();
    if (!b || b->isStaticOrKinematicObject()) return;
    b->setLinearVelocity(ToBt(velocity));
    // Bullet does not integrate a sleeping body, so without this the new velocity would have no
    // effect until something else woke it.
    b->activate(true);
}

void Rigidbody::SetAngularVelocity(glm::vec3 radiansPerSecond) {
    btRigidBody* b = Body();
    if (!b || b->isStaticOrKinematicObject()) return;
    b->setAngularVelocity(ToBt(radiansPerSecond));
    b->activate(true);
}

void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
    btRigidBody* b = Body();
    if (!b || b->isStaticOrKinematicObject()) return;
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Dividing by the inverse mass multiplies by the mass: at mass 2 the inverse is 0.5,
            // the force becomes 2f, and the body accelerates by f. The guard above keeps out
            // static bodies, whose inverse mass is 0.
            b->applyCentralForce(f / b->getInvMass());
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            b->setLinearVelocity(b->getLinearVelocity() + f);
            break;
    }
    b->activate(true);
}

void Rigidbody::AddTorque(glm::vec3 torque, ForceMode mode) {
    btRigidBody* b = Body();
    if (!b || b->isStaticOrKinematicObject()) return;
    btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            b->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            // Inverting the inverse inertia gives the world-space inertia tensor, which turns the
            // wanted angular acceleration into the torque that produces it.
            b->applyTorque(b->getInvInertiaTensorWorld().inverse() * t);
            break;
        case ForceMode::Impulse:
            b->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            b->setAngularVelocity(b->getAngularVelocity() + t);
            break;
    }
    b->activate(true);
}

void Rigidbody::Sleep() {
    btRigidBody* b = Body();
    if (!b || b->isStaticOrKinematicObject()) return;
    // Cleared first so that the body does not resume its old motion when it wakes.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = Body()) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* b = BuiltBody();
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace sp
