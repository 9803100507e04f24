/*
 * Drives the versus screens by switching scene objects on and off and writing their labels. The
 * waiting routine holds GameManager's waitIOPlayer true through the dots and the count-down, and
 * releases it once "GO !" is up. Screen references are tested before use, so a scene may leave
 * some unset.
 */
#include "game/side_modes/IoCanvasManager.h"

#include "engine/core/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FadeTween.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/game_flow/GameManager.h"

namespace sp::game {

void IoCanvasManager::OnCreate() {
    ClaimInstance();
    // A copy that lost the claim is kept too: it is on its way out either way.
    scene().KeepAcrossLoads(gameObject());
    DefineOperation("NextLevel", [this] { NextLevel(); });
    DefineOperation("RestartGame", [this] { RestartGame(); });
}

void IoCanvasManager::Start() {
    ++startCount_;
    // The flag lives in the object, which outlasts scene loads, so a later Start would not bring
    // the start screen back.
    if (nickWrited_) return;
    if (startRect) startRect->SetActive(true);
    nickWrited_ = true;
}

void IoCanvasManager::NextLevel() {
    if (GameManager::instance) GameManager::instance->StartGame();
}

void IoCanvasManager::RestartGame() {
    if (GameManager::instance) GameManager::instance->StartGame();
}

void IoCanvasManager::OpenFinishRect(bool /*isSuccess*/, const std::string& playerName,
                                     const UiImage* playerImage) {
    if (retryLevelButton) retryLevelButton->SetActive(false);
    if (nextLevelButton) nextLevelButton->SetActive(true);
    if (finishInfoText) finishInfoText->text = "Winner";
    if (winnerName) winnerName->text = playerName;
    // The winner's flag is copied from the given image's sprite; a null image leaves the old one
    // showing.
    if (winnerPlayerFlag && playerImage) winnerPlayerFlag->sprite = playerImage->sprite;
    if (inGameRect) inGameRect->SetActive(false);
    // The labels, buttons and in-game screen have already changed by here, even when there is no
    // finish screen to show.
    if (!finishRect) return;
    if (auto* group = finishRect->GetComponent<CanvasGroup>())
        FadeTween(tweens(), *group, 1.0f, kFinishFadeSeconds);
    finishRect->SetActive(true);
}

void IoCanvasManager::SetWaitText(const std::string& text) {
    if (waitText) waitText->text = text;
}

// The bound is drawn from 1 to 4, so the first cycle always runs; a second follows with chance
// 3/4, a third after that with 2/4, a fourth with 1/4. Each cycle takes about 0.9 seconds.
Routine IoCanvasManager::WaitingForOppenent() {
    if (GameManager::instance) GameManager::instance->waitIOPlayer = true;
    if (waitText) waitText->gameObject()->SetActive(true);
    // The bound is drawn again at every test, so the loop runs one to four cycles.
    for (int i = 0; i < random().Range(1, kMaxWaitCycles + 1); ++i) {
        co_await NextFixedStep();
        SetWaitText("Waiting For Oppenent.");
        co_await Seconds(kDotSeconds);
        SetWaitText("Waiting For Oppenent..");
        co_await Seconds(kDotSeconds);
        SetWaitText("Waiting For Oppenent...");
        co_await Seconds(kDotSeconds);
    }
    co_await TimeCounter();
    // Cleared before the last wait, so the waiting state ends while "GO !" is still on screen.
    if (GameManager::instance) GameManager::instance->waitIOPlayer = false;
    co_await Seconds(kHideWaitSeconds);
    if (waitText) waitText->gameObject()->SetActive(false);
}

Routine IoCanvasManager::TimeCounter() {
    for (int counter = kCountFrom; counter > 0; --counter) {
        SetWaitText(std::to_string(counter));
        engine().haptics().Pulse(HapticPulse::Heavy);
        co_await Seconds(kCountSeconds);
    }
    // Comes on top of the loop's own wait: 3 shows at 0 s, 2 at 0.5 s, 1 at 1 s and "GO !" at 2 s.
    co_await Seconds(kCountSeconds);
    SetWaitText("GO !");
    engine().haptics().Pulse(HapticPulse::Heavy);
}

}  // namespace sp::game
