// The runner scene's wiring: while play runs, the runner's spline follower
// carries it forward at the level's one-second distance and its animation runs;
// before the start and after the finish it stands. "RunAgain" (the finish
// screen's buttons) loads the track again for another run.
#pragma once

#include "engine/core/Script.h"

namespace sp::game {

class RunnerSetupManager;

class RunnerDrive : public Script {
public:
    Ref<RunnerSetupManager> setup;  // the level's settings: oneSecDistance is the forward speed
    float runSpeed = 0;             // the animation's forward speed while running (2 runs)

    void OnCreate() override;
    void Update() override;

private:
    bool running_ = false;  // the follower is carrying the runner
};

}  // namespace sp::game
