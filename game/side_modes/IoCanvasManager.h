// The versus mode's screens: the start screen once per run of the application,
// the "Waiting For Oppenent" dots and the 3-2-1 count-down, and the winner
// screen. It survives scene loads with everything below its object, so a reloaded
// versus scene keeps the first controller and its screens.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "game/game_flow/Singleton.h"

namespace sp {
class UiImage;
class UiText;
}  // namespace sp

namespace sp::game {

class IoCanvasManager : public Singleton<IoCanvasManager> {
public:
    static constexpr int kMaxWaitCycles = 4;           // the dots' loop bound is drawn from 1 to this
    static constexpr float kDotSeconds = 0.3f;         // each step of the dots
    static constexpr int kCountFrom = 3;               // the count-down's first number
    static constexpr float kCountSeconds = 0.5f;       // between two numbers, and before "GO !"
    static constexpr float kHideWaitSeconds = 0.5f;    // "GO !" stays this long
    static constexpr float kFinishFadeSeconds = 2.0f;  // the winner screen's fade-in

    // For the scene; the code does not read them.
    std::vector<std::string> flagsImageList;  // flag sprite names
    std::vector<std::string> nickList;        // opponents' nicknames
    Ref<SceneObject> countryDropDown;

    // Screens and buttons.
    Ref<SceneObject> mainMenuRect, startRect, inGameRect, finishRect;  // finishRect carries a canvas group
    Ref<SceneObject> tapToPlayButton, nextLevelButton, retryLevelButton;
    Ref<UiImage> winnerPlayerFlag;
    // Progress bars and the sensitivity control; not read.
    Ref<SceneObject> playerSlider, enemySlider, enemySlider02, sensivitySlider;
    Ref<UiText> levelText, coinText, nickInputFieldText, finishInfoText, waitText, sensivitySliderText,
        winnerName;

    void OnCreate() override;
    void Start() override;

    // Button handlers: each starts play and does nothing else.
    void NextLevel();
    void RestartGame();
    // The winner screen for `playerName`; `isSuccess` is not used: the headline is "Winner" either way.
    void OpenFinishRect(bool isSuccess, const std::string& playerName, const UiImage* playerImage);
    // The waiting dots, then the count-down; the caller starts it.
    Routine WaitingForOppenent();

    bool nickWrited() const { return nickWrited_; }
    // How often any controller ran its start-up this run, for the automation: once, however
    // often the scene is loaded, since every later copy goes before its first frame.
    static int startCount() { return startCount_; }

private:
    Routine TimeCounter();
    void SetWaitText(const std::string& text);

    bool nickWrited_ = false;  // the start screen has been shown this run
    static inline int startCount_ = 0;
};

}  // namespace sp::game
