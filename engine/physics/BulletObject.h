// The Bullet side of one collider: its shape, its collision object (a rigid body when it carries
// its object's Rigidbody) and its pose. Internal to engine/physics; also the glm <-> Bullet
// conversions.
#pragma once

#include <memory>

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/ShapeOverlap.h"

struct btDbvtNode;

namespace sp {

inline btVector3 ToBt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

// Filter groups: which kinds Bullet pairs at all. Static and kinematic solids never meet each other;
// triggers pair with nothing (PhysicsWorld finds their overlaps itself).
constexpr int kGroupDynamic = 1 << 0;
constexpr int kGroupFixed = 1 << 1;
constexpr int kGroupTrigger = 1 << 4;

class BulletObject final : public btMotionState {
public:
    explicit BulletObject(Collider& owner) : owner_(owner) {}

    // Bullet reads a kinematic body's pose here and writes a dynamic body's pose after each step.
    void getWorldTransform(btTransform& out) const override { out = pose; }
    void setWorldTransform(const btTransform& moved) override;

    bool IsDynamic() const { return rigid && !rigid->isStaticOrKinematicObject(); }
    bool IsKinematic() const { return rigid && rigid->isKinematicObject(); }
    int Group() const;
    int Mask() const;
    // The exact shape where Bullet has it now.
    WorldShape Shape() const;

    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // declared after the shape it points at
    btRigidBody* rigid = nullptr;               // `object` as a rigid body, or null
    bool inWorld = false;                       // added to Bullet's world (static triggers are not)
    btDbvtNode* leaf = nullptr;                 // triggers: the entry in PhysicsWorld's trigger tree
    glm::vec3 half{0};                          // world units, as WorldShape::half
    glm::vec3 scale{1};                         // the object's world scale the shape was sized for
    btTransform pose = btTransform::getIdentity();

private:
    Collider& owner_;
};

}  // namespace sp
