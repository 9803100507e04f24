// The tutorial's step objects (panels or prompts set up in the scene): opens the
// current one when the scene's bindings ask, and remembers across runs how many
// steps were completed.
#pragma once

#include <vector>

#include "game/game_flow/Singleton.h"

namespace sp::game {

class TutorialManager : public Singleton<TutorialManager> {
public:
    Ref<SceneObject> tutorialSteps;  // its direct children are the step objects, in child order

    void OnCreate() override;

    // Both are reached only by the scene's bindings (buttons, animation events).
    // Shows the current step object; nothing once every step is completed.
    void OpenTutorialAction();
    // Counts the current step as completed and saves the count at once. It neither hides
    // the current step object nor opens the next: the bindings decide that.
    void ComplateTutorialAction();

    // Read by the automation.
    int CurrentStep() const { return currentTutorialStep; }
    const std::vector<Ref<SceneObject>>& Steps() const { return tutorialStepList; }

private:
    static void FillList(std::vector<Ref<SceneObject>>& list, const SceneObject& parentObject);

    std::vector<Ref<SceneObject>> tutorialStepList;
    int totalTutorialStep = 0;    // number of step objects; not read by the game
    int currentTutorialStep = 0;  // index of the current step, >= 0; saved under "TutorialStep"
};

}  // namespace sp::game
