/*
 * Copies the game manager's running flag and the level's speed into the spline follower every
 * frame, while the animation is told only when the flag turns on.
 */
#include "game/side_modes/RunnerDrive.h"

#include "engine/core/Engine.h"
#include "engine/render/SplineFollower.h"
#include "game/game_flow/GameManager.h"
#include "game/side_modes/AnimatorDisplay.h"
#include "game/side_modes/RunnerSetupManager.h"

namespace sp::game {

void RunnerDrive::OnCreate() {
    DefineOperation("RunAgain", [this] { engine().application().ReloadScene(); });
}

void RunnerDrive::Update() {
    auto* follower = gameObject()->GetComponent<SplineFollower>();
    if (!follower) return;
    const bool run = GameManager::instance && GameManager::instance->isGameRunning;
    follower->follow = run;
    follower->speed = setup ? setup->oneSecDistance : 0.0f;
    // Past this point only when run has changed, so ForwardMovement is called once per start, not
    // every frame.
    if (run == running_) return;
    running_ = run;
    // The finish platform stands the runner itself; only the start is ours to show.
    if (run)
        if (auto* display = gameObject()->GetComponent<AnimatorDisplay>()) display->ForwardMovement(runSpeed);
}

}  // namespace sp::game
