// The game's one upgrade panel, shared by every area's upgrade center: the
// center the player walked into binds it, and its buttons' operations reach
// that center. Lives on an always-active holder, since the panel itself starts hidden.
#pragma once

#include "game/game_flow/Singleton.h"

namespace sp {
class UiText;
}

namespace sp::game {

class PlatformTriggerSystem;

class UpgradePanelDisplay : public Singleton<UpgradePanelDisplay> {
public:
    Ref<SceneObject> panel;  // shown by a center's OpenPanel; the close button hides it
    Ref<UiText> aiPriceText, stackPriceText, delayPriceText, playerMoneyText;
    Ref<PlatformTriggerSystem> owner;  // the center that opened the panel last

    void OnCreate() override;
};

}  // namespace sp::game
