#include "game/platforms/UpgradePanelDisplay.h"

#include "game/platforms/PlatformTriggerSystem.h"

namespace sp::game {

void UpgradePanelDisplay::OnCreate() {
    if (!ClaimInstance()) return;
    // The buttons reach the center that opened the panel; with none bound they do nothing.
    auto forward = [this](void (PlatformTriggerSystem::*operation)()) {
        return [this, operation] {
            if (owner) (owner.get()->*operation)();
        };
    };
    DefineOperation("BuyAI", forward(&PlatformTriggerSystem::BuyAI));
    DefineOperation("BuyStack", forward(&PlatformTriggerSystem::BuyStack));
    DefineOperation("BuySpawnDelay", forward(&PlatformTriggerSystem::BuySpawnDelay));
    DefineOperation("PanelClosed", forward(&PlatformTriggerSystem::PanelClosed));
}

}  // namespace sp::game
