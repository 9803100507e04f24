/*
 * Places an overlay in the world and keeps it listed with the UiSystem while live; the destructor
 * also removes it, so no dangling pointer stays listed.
 */
#include "engine/ui/WorldOverlay.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiSystem.h"

namespace sp {

WorldOverlay::~WorldOverlay() {
    if (system_) system_->Remove(*this);
}

glm::vec3 WorldOverlay::WorldPosition() const {
    const SceneObject* followed = target ? target.get() : gameObject();
    return followed->transform.Position() + offset;
}

void WorldOverlay::BecameLive() {
    // With no system yet the overlay stays unlisted until UiSystem's constructor adopts it.
    if (UiSystem* system = engine().GetSystem<UiSystem>()) system->Add(*this);
}

void WorldOverlay::BecameDormant() {
    if (system_) system_->Remove(*this);
}

}  // namespace sp
