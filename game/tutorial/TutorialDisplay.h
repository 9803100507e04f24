// First-run guidance: one world arrow per step of the first loop (carry balls,
// shoot, pick up again, trade, collect the money, visit the upgrade center), the
// player's arrow finder aimed at the current arrow's target, and the step saved
// so the guidance resumes where it stopped and ends for good after the last one.
#pragma once

#include <vector>

#include "engine/core/Script.h"

namespace sp::game {

class PlayerDisplay;

class TutorialDisplay : public Script {
public:
    static constexpr float kCheckSeconds = 0.2f;  // between two passes, and before the first
    static constexpr int kFinished = 7;           // the stored step that ends the guidance at once

    // One arrow per step, index = step; each arrow's first child is the point the finder aims at.
    std::vector<Ref<SceneObject>> arrowList;
    // Only its size is read: how many balls the first steps ask for (≤ the player's base capacity).
    std::vector<Ref<SceneObject>> ballList;
    int tutorialProgress = 0;  // the current step, 0..7; 7 = finished; saved under "tutorialProgress"
    int ballCount = 0;         // scene data; not read

    void Start() override;

    // Read by the automation: the index of the shown arrow, or -1.
    int ShownArrow() const;

private:
    Routine TutorialCheck();
    // One pass of the step rules; false once the guidance has ended.
    bool Pass();
    // The level manager's player, looked up again whenever the world was rebuilt.
    bool FindPlayer();
    void AdvanceTo(int step);
    void ShowArrow(int index);
    void HideArrows();
    void End();

    Ref<PlayerDisplay> _player;
};

}  // namespace sp::game
