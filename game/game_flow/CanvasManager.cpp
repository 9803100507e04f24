/*
 * Turns button operations and developer keys into calls on the game and level managers, and shows
 * the finish screen once the game manager has an outcome. The operations are registered by name at
 * creation. A call to another manager is skipped while its instance is null.
 */
#include "game/game_flow/CanvasManager.h"

#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/game_flow/GameManager.h"
#include "game/game_flow/LevelManager.h"

namespace sp::game {

void CanvasManager::OnCreate() {
    ClaimInstance();
    if (mainMenuRect) mainMenuRect->SetActive(true);
    DefineOperation("TapToPlayButtonClick", [this] { TapToPlayButtonClick(); });
    DefineOperation("NextLevel", [this] { NextLevel(); });
    DefineOperation("RestartGame", [this] { RestartGame(); });
}

void CanvasManager::Update() {
    // Developer keys: complete first, then fail, so both in one frame end on "Fail".
    if (input().KeyDown(Key::C) && GameManager::instance) GameManager::instance->LevelComplete();
    if (input().KeyDown(Key::F) && GameManager::instance) GameManager::instance->LevelFail();
}

void CanvasManager::TapToPlayButtonClick() {
    if (tutorialRect) tutorialRect->SetActive(false);
    if (GameManager::instance) GameManager::instance->StartGame();
}

void CanvasManager::NextLevel() {
    if (!LevelManager::instance) return;
    // The raise must come before the rebuild, which lays `level` + 1 areas: going from level 2 to
    // 3 builds 4 areas, while the reverse order would build 3 again.
    LevelManager::instance->IncreaseLevel();
    LevelManager::instance->SetLevel();
}

void CanvasManager::RestartGame() {
    if (LevelManager::instance) LevelManager::instance->SetLevel();
}

void CanvasManager::OpenFinishRect(bool isSuccess) {
    if (finishInfoText) finishInfoText->text = isSuccess ? "Congratulations" : "Fail";
    if (retryLevelButton) retryLevelButton->SetActive(!isSuccess);
    if (nextLevelButton) nextLevelButton->SetActive(isSuccess);
    if (inGameRect) inGameRect->SetActive(false);
    if (!finishRect) return;
    if (auto* group = finishRect->GetComponent<CanvasGroup>()) {
        // The fade runs over later frames, so the callback holds a Ref and tests it at each step
        // in case the group is gone.
        Ref<CanvasGroup> target = group;
        tweens().Float(*finishRect, group->alpha(), 1.0f, kFinishFadeSeconds, [target](float a) {
            if (target) target->SetAlpha(a);
        });
    }
    // Reached without a canvas group too; the screen then appears with no fade.
    finishRect->SetActive(true);
}

}  // namespace sp::game
