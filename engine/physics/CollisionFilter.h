// Decides which collider pairs Bullet works on. When a pair is created: the filter groups (static
// and kinematic solids never meet each other) and never two colliders of one object. At each step:
// the layer matrix, and no trigger pair (PhysicsWorld tests those exactly itself). Internal.
#pragma once

#include <array>
#include <cstdint>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Scene.h"

namespace sp {

class CollisionFilter final : public btCollisionDispatcher, public btOverlapFilterCallback {
public:
    using LayerMasks = std::array<uint32_t, Scene::kMaxLayers>;

    CollisionFilter(btCollisionConfiguration* config, const LayerMasks& layerMasks);

    // Each object's user index holds its collider's layer, refreshed before each step.
    bool LayersMeet(const btCollisionObject& a, const btCollisionObject& b) const {
        return (layerMasks_[static_cast<size_t>(a.getUserIndex())] >> b.getUserIndex() & 1u) != 0;
    }

    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
    bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override;
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;

private:
    const LayerMasks& layerMasks_;
};

}  // namespace sp
