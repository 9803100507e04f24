#include "game/tutorial/TutorialDisplay.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/game_flow/LevelManager.h"
#include "game/game_flow/SaveKeys.h"
#include "game/player/PlayerDisplay.h"

namespace sp::game {

void TutorialDisplay::Start() {
    StartRoutine(TutorialCheck());
}

Routine TutorialDisplay::TutorialCheck() {
    HideArrows();
    co_await Seconds(kCheckSeconds);

    // A damaged save may hold a negative step; it would index the arrows below zero.
    tutorialProgress = std::max(0, engine().store().GetInt(keys::kTutorialProgress));
    FindPlayer();
    if (tutorialProgress == kFinished) {
        End();
        co_return;
    }
    if (_player && _player->tutorialArrowFinder) _player->tutorialArrowFinder->SetActive(true);

    while (Pass()) co_await Seconds(kCheckSeconds);
}

bool TutorialDisplay::Pass() {
    if (tutorialProgress >= static_cast<int>(arrowList.size())) {
        End();
        return false;
    }
    // A rebuilt world (retry, next) has a new player with its own, still hidden, finder.
    if (FindPlayer() && _player->tutorialArrowFinder) _player->tutorialArrowFinder->SetActive(true);
    if (!_player) return true;  // no one to guide yet; try again next pass

    // An arrow without a first child has no target: the finder then stays as it is.
    const Ref<SceneObject>& arrow = arrowList[static_cast<size_t>(tutorialProgress)];
    Transform* target = arrow && arrow->transform.ChildCount() > 0 ? arrow->transform.GetChild(0) : nullptr;
    _player->tutorialTarget = target ? target->gameObject() : nullptr;

    const PlayerDisplay& p = *_player;
    const int carried = p.ShownSlotCount();
    const int needed = static_cast<int>(ballList.size());
    if (carried >= needed && tutorialProgress == 0) {
        AdvanceTo(1);
        return true;
    }
    // At most one step per pass; a newly reached step shows its arrow on the next pass.
    switch (tutorialProgress) {
        case 0:  // carry balls
            ShowArrow(0);
            break;
        case 1:  // shoot them
            if (p.trophyCount >= needed)
                AdvanceTo(2);
            else
                ShowArrow(1);
            break;
        case 2:  // pick up a ball again
            if (carried == 0)
                ShowArrow(2);
            else
                AdvanceTo(3);
            break;
        case 3:  // trade the trophies at the shop
            if (p.trophyCount < 1 || p.myMoney != 0)
                AdvanceTo(4);
            else
                ShowArrow(3);
            break;
        case 4:  // collect the money
            if (p.myMoney != 0)
                AdvanceTo(5);
            else
                ShowArrow(4);
            break;
        case 5:  // visit the upgrade center
            if (p.myMoney < 1 || p.lookStore)
                AdvanceTo(6);
            else
                ShowArrow(5);
            break;
        case 6:
            AdvanceTo(kFinished);
            break;
        default:
            break;
    }
    return true;
}

bool TutorialDisplay::FindPlayer() {
    SceneObject* current = LevelManager::instance ? LevelManager::instance->player.get() : nullptr;
    if (_player && _player->gameObject() == current) return false;
    _player = current ? current->GetComponent<PlayerDisplay>() : nullptr;
    return static_cast<bool>(_player);
}

void TutorialDisplay::AdvanceTo(int step) {
    tutorialProgress = step;
    engine().store().SetInt(keys::kTutorialProgress, step);
}

void TutorialDisplay::ShowArrow(int index) {
    const Ref<SceneObject>& arrow = arrowList[static_cast<size_t>(index)];
    if (arrow && arrow->activeSelf()) return;
    HideArrows();
    if (arrow) arrow->SetActive(true);
}

void TutorialDisplay::HideArrows() {
    for (auto& arrow : arrowList)
        if (arrow) arrow->SetActive(false);
}

void TutorialDisplay::End() {
    if (_player && _player->tutorialArrowFinder) _player->tutorialArrowFinder->SetActive(false);
    gameObject()->SetActive(false);
}

int TutorialDisplay::ShownArrow() const {
    for (size_t i = 0; i < arrowList.size(); ++i)
        if (arrowList[i] && arrowList[i]->activeInHierarchy()) return static_cast<int>(i);
    return -1;
}

}  // namespace sp::game
