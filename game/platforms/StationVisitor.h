// The player as the area's stations see it: the wallet and trophies they trade
// in, the stack capacities the upgrades raise, and the input the upgrade panel
// holds while it is open.
#pragma once

#include <optional>

#include "game/balls/BallCarrier.h"
#include "game/sports/SportKind.h"

namespace sp::game {

class StationVisitor : public BallCarrier {
public:
    // Counters. Whoever changes one shows both (WriteText) and stores both (SaveCounters).
    int trophyCount = 0;
    int myMoney = 0;

    // Stack capacity.
    PerSport<int> stackCapacity;            // balls of each sport the stack may hold
    int baseStackCount = 0;                 // capacity before any stack upgrade
    int maxStackCount = 0;                  // highest capacity upgrades can reach
    std::optional<SportKind> carriedSport;  // the one sport the stack holds; empty for nothing carried

    // The upgrade panel.
    bool waitInput = false;     // the panel is open: the player's update does nothing
    bool lookStore = false;     // the panel is open
    Ref<SceneObject> moneyVfx;  // shown by the buy area while it takes money

    // The money and trophy labels.
    virtual void WriteText() = 0;
    void SaveCounters();
    // The capacity in force follows the sport carried (nothing carried: the last one stays).
    void CheckBallType();
    // Stops steering, as a lifted finger does.
    virtual void FingerUp() = 0;
};

}  // namespace sp::game
