// Owns the screens (start menu, tutorial overlay, in-game HUD, finish screen),
// the HUD labels other scripts write, and the start, next and retry buttons.
#pragma once

#include "game/game_flow/Singleton.h"

namespace sp {
class UiImage;
class UiText;
}  // namespace sp

namespace sp::game {

class CanvasManager : public Singleton<CanvasManager> {
public:
    static constexpr float kFinishFadeSeconds = 2.0f;

    Ref<SceneObject> tapToPlayButton;   // not read
    Ref<SceneObject> nextLevelButton;   // shown after a success
    Ref<SceneObject> retryLevelButton;  // shown after a failure
    Ref<SceneObject> tutorialRect;      // the start screen's tutorial overlay
    Ref<SceneObject> mainMenuRect;      // the start menu
    Ref<SceneObject> inGameRect;        // the HUD; hidden while the upgrade panel is open
    Ref<SceneObject> finishRect;        // the finish screen; carries a canvas group
    Ref<UiImage> levelSliderImage;      // progress bar, written by the runner's finish trigger
    Ref<UiText> levelText;              // not written
    Ref<UiText> moneyText;              // the wallet: "250$"
    Ref<UiText> trophyText;             // the trophy count
    Ref<UiText> finishInfoText;         // the finish screen's headline

    void OnCreate() override;
    void Update() override;

    void TapToPlayButtonClick();
    void NextLevel();
    void RestartGame();
    void OpenFinishRect(bool isSuccess);
};

}  // namespace sp::game
