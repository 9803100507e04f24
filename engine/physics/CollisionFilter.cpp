/*
 * Decides which pairs Bullet may collide, in two stages. The broadphase check uses groups, masks
 * and object identity; the later checks add triggers and layers before contacts are computed or
 * pushed apart.
 */
#include "engine/physics/CollisionFilter.h"

#include "engine/physics/Collider.h"

namespace sp {

namespace {
bool IsTrigger(const btCollisionObject& o) {
    return (o.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}
}  // namespace

CollisionFilter::CollisionFilter(btCollisionConfiguration* config, const LayerMasks& layerMasks)
    : btCollisionDispatcher(config), layerMasks_(layerMasks) {}

bool CollisionFilter::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    if (IsTrigger(*a) || IsTrigger(*b)) return false;
    // Tested here because Bullet asks the broadphase filter only when a pair forms; a layer change
    // must also reach pairs already overlapping.
    if (!LayersMeet(*a, *b)) return false;
    return btCollisionDispatcher::needsCollision(a, b);
}

bool CollisionFilter::needsResponse(const btCollisionObject* a, const btCollisionObject* b) {
    // A pair filtered out keeps its old contact points; they must not push.
    return LayersMeet(*a, *b) && btCollisionDispatcher::needsResponse(a, b);
}

bool CollisionFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    // Both directions must agree.
    bool groups = (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0 &&
                  (b->m_collisionFilterGroup & a->m_collisionFilterMask) != 0;
    if (!groups) return false;
    // The unchecked casts require every proxy to hold a collision object whose user pointer is its
    // Collider.
    auto* ca =
        static_cast<const Collider*>(static_cast<btCollisionObject*>(a->m_clientObject)->getUserPointer());
    auto* cb =
        static_cast<const Collider*>(static_cast<btCollisionObject*>(b->m_clientObject)->getUserPointer());
    return ca->gameObject() != cb->gameObject();
}

}  // namespace sp
