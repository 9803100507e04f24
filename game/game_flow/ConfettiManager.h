// Holds the confetti particle systems. World assembly stops them and a bought
// area's pop-in plays them over it; the scene may also bind Play and Toggle.
#pragma once

#include <vector>

#include "game/game_flow/Singleton.h"

namespace sp::game {

class ConfettiManager : public Singleton<ConfettiManager> {
public:
    std::vector<Ref<SceneObject>> confettiParticlesList;  // objects carrying the particle systems

    void OnCreate() override;
    void Play();
    void Stop();
    // Flips each system's object: one hidden only by a parent is switched on.
    void Toggle();

private:
    bool ReportIfEmpty();
};

}  // namespace sp::game
