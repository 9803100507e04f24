#include "game/side_modes/FinishPlatform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/ui/UiImage.h"
#include "game/game_flow/CanvasManager.h"
#include "game/game_flow/GameManager.h"
#include "game/game_flow/LevelManager.h"
#include "game/side_modes/AnimatorDisplay.h"

namespace sp::game {

float FinishPlatform::Fill(float playerZ, float platformZ) {
    // A platform at the start (or behind it) has no way to go: nothing to fill, and no division by zero.
    if (!(platformZ > 0) || !std::isfinite(playerZ)) return 0;
    return std::clamp(playerZ / platformZ, 0.0f, 1.0f);
}

void FinishPlatform::LateUpdate() {
    if (!CanvasManager::instance || !CanvasManager::instance->levelSliderImage) return;
    if (!LevelManager::instance || !LevelManager::instance->player) return;
    const float playerZ = LevelManager::instance->player->transform.Position().z;
    CanvasManager::instance->levelSliderImage->SetFillAmount(Fill(playerZ, transform().Position().z));
}

void FinishPlatform::OnTriggerEnter(Collider& other) {
    if (!other.gameObject()->CompareTag("Player")) return;
    // The player's own object carries its animation calls, in the park as on a runner track.
    if (LevelManager::instance && LevelManager::instance->player)
        if (auto* display = LevelManager::instance->player->GetComponent<AnimatorDisplay>())
            display->ForwardMovement(0);
    if (GameManager::instance) GameManager::instance->LevelComplete();
    scene().Destroy(gameObject());
}

}  // namespace sp::game
