/*
 * Ties a collider's life to the physics world: it registers on becoming live and unregisters on
 * becoming dormant or being destroyed. While it is registered, its public fields are compared with
 * built_, the snapshot of what Bullet was given, so that a difference can be noticed. The object's
 * scripts are cached here too, so that callbacks need no component search.
 */
#include "engine/physics/Collider.h"

#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Script.h"
#include "engine/physics/BulletObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace sp {

Collider::Collider() = default;

// A nonzero id_ means still registered, so a collider that already went dormant is not
// unregistered twice.
Collider::~Collider() {
    // Scene teardown frees objects without lifecycle hooks: leave the world here.
    if (world_ && id_ != 0) world_->Unregister(*this, true);
}

Rigidbody* Collider::attachedRigidbody() const {
    return body_;
}

Collider::Built Collider::Settings(const Rigidbody* body) const {
    Built s;
    s.shape = Shape();
    s.center = center;
    s.friction = friction;
    s.bounciness = bounciness;
    s.trigger = isTrigger;
    if (body) {
        // Without a body these keep their zero defaults, so snapshots of a static collider differ
        // only in its own fields.
        s.hasBody = true;
        s.mass = body->mass;
        s.drag = body->drag;
        s.angularDrag = body->angularDrag;
        s.useGravity = body->useGravity;
    }
    return s;
}

bool Collider::SettingsUnchanged() const {
    const Built& b = built_;
    if (isTrigger != b.trigger || center != b.center || friction != b.friction || bounciness != b.bounciness)
        return false;
    if (body_ && (body_->mass != b.mass || body_->drag != b.drag || body_->angularDrag != b.angularDrag ||
                  body_->useGravity != b.useGravity))
        return false;
    // The virtual Shape() call comes last, after the cheap field comparisons had their chance to
    // return.
    return (body_ != nullptr) == b.hasBody && Shape() == b.shape;
}

void Collider::BecameLive() {
    if (!world_) world_ = engine().GetSystem<PhysicsWorld>();
    assert(world_ && "Collider without physics: call engine.AddSystem<PhysicsWorld>(engine) first");
    if (world_) world_->Register(*this);
}

void Collider::BecameDormant() {
    if (world_ && id_ != 0) world_->Unregister(*this, false);
}

bool Collider::RefreshScripts() {
    const auto& components = gameObject()->components();
    if (components.size() != scannedComponents_) {
        scripts_.clear();
        for (const auto& c : components)
            if (auto* s = dynamic_cast<Script*>(c.get())) scripts_.push_back(s);
        scannedComponents_ = components.size();
    }
    return !scripts_.empty();
}

}  // namespace sp
