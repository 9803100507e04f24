/*
 * Raises the running flag at the start and drops it at either outcome, which it hands to the
 * canvas manager to show. Start and failure events carry the current game time.
 */
#include "game/game_flow/GameManager.h"

#include "engine/core/Engine.h"
#include "game/game_flow/CanvasManager.h"

namespace sp::game {

void GameManager::OnCreate() {
    ClaimInstance();
    // Even a second copy applies the display settings before it goes.
    engine().application().targetFrameRate = kTargetFrameRate;
    engine().application().sleepTimeout = Application::kNeverSleep;
    DefineOperation("StartGame", [this] { StartGame(); });
    DefineOperation("FinishTheGame", [this] { FinishTheGame(); });
}

void GameManager::StartGame() {
    log().Info("<color=#5fe769><b>Game is started!</b> </color>");
    engine().analytics().Progression(ProgressionStatus::Start, "Start The Game", time().time);
    isGameRunning = true;
}

// Sends no progression event: the Complete event comes from LevelManager::IncreaseLevel, once the
// next level is requested.
void GameManager::LevelComplete() {
    isGameRunning = false;
    if (CanvasManager::instance) CanvasManager::instance->OpenFinishRect(true);
}

void GameManager::LevelFail() {
    // Play stops even when there is no canvas to show the result.
    isGameRunning = false;
    if (CanvasManager::instance) CanvasManager::instance->OpenFinishRect(false);
    engine().analytics().Progression(ProgressionStatus::Fail, "Fail The Game", time().time);
}

}  // namespace sp::game
