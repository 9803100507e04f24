/*
 * Passes poses from Bullet back to the physics world, and tells which colliders Bullet may pair
 * and where a shape now stands.
 */
#include "engine/physics/BulletObject.h"

#include "engine/physics/PhysicsWorld.h"

namespace sp {

void BulletObject::setWorldTransform(const btTransform& moved) {
    pose = moved;
    owner_.world_->BodyMoved(owner_);
}

int BulletObject::Group() const {
    if (owner_.built_.trigger) return kGroupTrigger;
    return IsDynamic() ? kGroupDynamic : kGroupFixed;
}

int BulletObject::Mask() const {
    if (owner_.built_.trigger) return 0;
    // Two fixed solids never pair, since group 2 & mask 1 is 0.
    return IsDynamic() ? btBroadphaseProxy::AllFilter : kGroupDynamic;
}

WorldShape BulletObject::Shape() const {
    const btTransform& pose = object->getWorldTransform();
    const btMatrix3x3& basis = pose.getBasis();
    WorldShape s;
    s.kind = owner_.built_.shape.kind;
    s.center = ToGlm(pose.getOrigin());
    // Bullet indexes its basis by row, so column i is local axis i in world space.
    for (int i = 0; i < 3; ++i) s.axes[i] = glm::vec3(basis[0][i], basis[1][i], basis[2][i]);
    s.half = half;
    return s;
}

}  // namespace sp
