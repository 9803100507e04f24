/*
 * Runs one race at a time: ResetRacers puts the racers back on their start lines, racing_ lets
 * Update advance them, and Finish ends the race and passes the result to the canvas manager. Play
 * goes through a countdown routine first, while NextRace and RetryRace set racing_ at once. The
 * lists share one index per racer, and Start must size the private ones before a reset.
 */
#include "game/side_modes/VersusRace.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/ui/UiImage.h"
#include "game/game_flow/GameManager.h"
#include "game/side_modes/IoCanvasManager.h"

namespace sp::game {

void VersusRace::OnCreate() {
    DefineOperation("Play", [this] { Play(); });
    DefineOperation("NextRace", [this] { NextRace(); });
    DefineOperation("RetryRace", [this] { RetryRace(); });
}

void VersusRace::Start() {
    startZ_.clear();
    // A missing racer still gets an entry, so startZ_ keeps the same indices as racerList.
    for (const auto& racer : racerList) startZ_.push_back(racer ? racer->transform.Position().z : 0.0f);
    speed_.assign(racerList.size(), 0.0f);
    run_.assign(racerList.size(), 0.0f);
}

void VersusRace::ResetRacers() {
    winner_ = -1;
    for (size_t i = 0; i < racerList.size(); ++i) {
        run_[i] = 0;
        // The player's entry stays 0 because Update takes that speed from the pointer instead.
        speed_[i] = i == 0 ? 0 : random().Range(opponentSpeedMin, opponentSpeedMax);
        if (!racerList[i]) continue;
        glm::vec3 p = racerList[i]->transform.Position();
        racerList[i]->transform.SetPosition({p.x, p.y, startZ_[i]});
        if (auto* a = racerList[i]->GetComponent<Animator>()) a->SetTrigger("Idle");
    }
    for (const auto& bar : barList)
        if (bar) bar->SetFillAmount(0);
}

void VersusRace::Play() {
    ResetRacers();
    StartRoutine(Countdown());
}

Routine VersusRace::Countdown() {
    // Without a canvas manager there is no wait, and the race starts straight away.
    if (IoCanvasManager::instance) co_await IoCanvasManager::instance->WaitingForOppenent();
    // The race starts as the count-down's "GO !" leaves the screen, when the waiting routine ends.
    if (GameManager::instance) GameManager::instance->StartGame();
    racing_ = true;
}

void VersusRace::NextRace() {
    ResetRacers();
    if (IoCanvasManager::instance) IoCanvasManager::instance->NextLevel();
    racing_ = true;
}

void VersusRace::RetryRace() {
    ResetRacers();
    if (IoCanvasManager::instance) IoCanvasManager::instance->RestartGame();
    racing_ = true;
}

void VersusRace::Update() {
    // If the game's flag goes off while racing_ stays on, run_ keeps its values and the race later
    // goes on from them.
    if (!racing_ || !GameManager::instance || !GameManager::instance->isGameRunning) return;
    const float dt = deltaTime();
    for (size_t i = 0; i < racerList.size(); ++i) {
        // The player runs while the screen is held.
        const float speed = i == 0 ? (input().PointerHeld() ? playerSpeed : 0.0f) : speed_[i];
        // Capped at the line, so the bar ends at exactly 1: with raceLength 100, a run of 99.5
        // plus a step of 2 gives 100, which still passes the >= test below.
        run_[i] = std::min(run_[i] + speed * dt, raceLength);
        if (racerList[i]) {
            glm::vec3 p = racerList[i]->transform.Position();
            racerList[i]->transform.SetPosition({p.x, p.y, startZ_[i] + run_[i]});
            if (auto* a = racerList[i]->GetComponent<Animator>()) a->SetTrigger(speed > 0 ? "Run" : "Idle");
        }
        if (i < barList.size() && barList[i]) barList[i]->SetFillAmount(run_[i] / raceLength);
    }
    // The first in list order across the line wins a tie.
    for (size_t i = 0; i < racerList.size(); ++i)
        if (run_[i] >= raceLength) {
            Finish(static_cast<int>(i));
            return;
        }
}

void VersusRace::Finish(int racer) {
    winner_ = racer;
    racing_ = false;
    if (GameManager::instance) GameManager::instance->FinishTheGame();
    for (const auto& r : racerList)
        if (r)
            if (auto* a = r->GetComponent<Animator>()) a->SetTrigger("Idle");
    const size_t i = static_cast<size_t>(racer);
    // A name or flag list shorter than racerList gives an empty name or a null flag instead of a
    // read past the end.
    const std::string name = i < nameList.size() ? nameList[i] : std::string();
    const UiImage* flag = i < flagList.size() ? flagList[i].get() : nullptr;
    if (IoCanvasManager::instance) IoCanvasManager::instance->OpenFinishRect(racer == 0, name, flag);
}

}  // namespace sp::game
