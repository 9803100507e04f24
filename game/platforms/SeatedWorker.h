// A worker as its upgrade center sees it: made from the center's template and
// seated there, then hired by a purchase (or at once, when a restored purchase
// already paid for it).
#pragma once

#include "game/balls/BallCarrier.h"

namespace sp::game {

class PlatformTriggerSystem;

class SeatedWorker : public BallCarrier {
public:
    bool hired = false;  // paid for: the worker works while the game runs

    // Just made on one of `center`'s seats: joins the center's workers as number `number`
    // (1-based, in seat order), hired at once when `paidFor`, and sits.
    virtual void TakeSeat(PlatformTriggerSystem& center, int number, bool paidFor) = 0;
    // Hired from the seat: gets up and goes to work.
    virtual void StartWork() = 0;
};

}  // namespace sp::game
