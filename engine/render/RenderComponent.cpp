/*
 * Enters a component in the engine's RenderDataSystem when it goes live, and takes it out when it
 * goes dormant or is destroyed.
 */
#include "engine/render/RenderComponent.h"

#include "engine/core/Engine.h"
#include "engine/render/RenderDataSystem.h"

namespace sp {

RenderComponent::~RenderComponent() {
    // Remove clears system_, so a component that already went dormant skips this.
    if (system_) system_->Remove(*this);
}

void RenderComponent::BecameLive() {
    if (RenderDataSystem* system = engine().GetSystem<RenderDataSystem>()) system->Add(*this);
}

void RenderComponent::BecameDormant() {
    if (system_) system_->Remove(*this);
}

}  // namespace sp
