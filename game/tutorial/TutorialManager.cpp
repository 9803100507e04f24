/*
 * Loads the saved step and collects the step objects once at creation, then acts only through two
 * named operations. Opening shows the object at the current index; completing moves the index on
 * and stores it, so the next opening shows the following object.
 */
#include "game/tutorial/TutorialManager.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Engine.h"
#include "game/game_flow/SaveKeys.h"

namespace sp::game {

void TutorialManager::OnCreate() {
    ClaimInstance();
    // A damaged save may hold a negative step; it would index the step list below zero.
    currentTutorialStep = std::max(0, engine().store().GetInt(keys::kTutorialStep));
    if (tutorialSteps) {
        totalTutorialStep = tutorialSteps->transform.ChildCount();
        FillList(tutorialStepList, *tutorialSteps);
    }
    DefineOperation("OpenTutorialAction", [this] { OpenTutorialAction(); });
    DefineOperation("ComplateTutorialAction", [this] { ComplateTutorialAction(); });
}

void TutorialManager::OpenTutorialAction() {
    // Completing is not bounded by the list, so the index can pass its end: with three steps, 3 or
    // more opens nothing.
    if (currentTutorialStep >= static_cast<int>(tutorialStepList.size())) return;
    if (const Ref<SceneObject>& step = tutorialStepList[static_cast<size_t>(currentTutorialStep)])
        step->SetActive(true);
}

void TutorialManager::ComplateTutorialAction() {
    // Stops at the largest value, since overflowing a signed int is undefined.
    if (currentTutorialStep < INT32_MAX) ++currentTutorialStep;
    engine().store().SetInt(keys::kTutorialStep, currentTutorialStep);
}

void TutorialManager::FillList(std::vector<Ref<SceneObject>>& list, const SceneObject& parentObject) {
    for (int i = 0; i < parentObject.transform.ChildCount(); ++i)
        list.push_back(parentObject.transform.GetChild(i)->gameObject());
}

}  // namespace sp::game
