/*
 * Tracks whether a component is live, and reaches the scene and engine through its owner, which
 * must be set before these calls.
 */
#include "engine/core/Component.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace sp {

Transform& Component::transform() const {
    return owner_->transform;
}
Scene& Component::scene() const {
    return owner_->scene();
}
Engine& Component::engine() const {
    return owner_->scene().engine();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    RefreshLive();
}

void Component::RefreshLive() {
    bool live = enabled_ && owner_->activeInHierarchy();
    if (live == live_) return;
    // Stored before the hook runs, so isActiveAndEnabled already gives the new answer inside it.
    live_ = live;
    if (live)
        BecameLive();
    else
        BecameDormant();
}

namespace detail {
ObjectSlot* SlotOf(const Component* component) {
    return SlotOf(component->gameObject());
}
}  // namespace detail

}  // namespace sp
