// Whoever carries balls in a stack of slots on the body: the player or a worker.
// A ball reads the stack here and tells its carrier what it takes; the player
// also keeps the trophies that landed balls earn.
#pragma once

#include <vector>

#include "engine/core/Script.h"
#include "game/sports/SportKind.h"

namespace sp::game {

class BallCarrier : public Script {
public:
    std::vector<Ref<SceneObject>> ballPositionList;  // stack slots on the body
    // Balls the stack may hold now, at most the slot count; the player's follows the sport it carries.
    int maxBallStackCount = 0;

    // Whether a ball of `sport` may join the stack at all, room aside.
    virtual bool Takes(SportKind) const { return true; }
    // A ball of `sport` has just been given a slot.
    virtual void Took(SportKind) {}
    // A ball landed on its target: the player earns a trophy for it, whoever shot it.
    virtual void EarnTrophy() {}
};

}  // namespace sp::game
