// The pitching machine of a baseball area: a column of ball slots that carriers
// hand their balls into, bottom up, and that pitches its top ball to a batter,
// from where the ball's flight goes on to the area's target. It has no timer:
// the batter's and the workers' routines pace it.
#pragma once

#include <vector>

#include "engine/core/Script.h"

namespace sp::game {

class PlatformDisplay;

class BallThrowerDisplay : public Script {
public:
    static constexpr float kPitchScale = 0.4f;  // a pitched ball's size against its slot's

    // A slot is filled while it is shown and holds its ball as its first child; anything else is empty,
    // so a slot left shown without its ball can neither be pitched from nor block a hand-in.
    std::vector<Ref<SceneObject>> myBallList;  // the ball slots; their order breaks height ties
    Ref<SceneObject> ballShootPoint;           // where a pitched ball starts its flight
    Ref<PlatformDisplay> _platform;            // found before the first frame
    Ref<SceneObject> ballStackPoint;           // where a worker stands to hand in its balls
    Ref<SceneObject> playerShootPos;           // not read

    void Start() override;

    // Stores `takedBall` in the lowest empty slot and shows that slot. On a full machine it takes
    // nothing, leaves the ball where it is and returns false, so the caller keeps its ball.
    bool TakeBall(SceneObject& takedBall);
    // Pitches the ball of the highest filled slot towards `throwBallPos`; false when none is filled.
    bool ThrowBall(Ref<SceneObject> throwBallPos);

    static bool Filled(const SceneObject& slot);
    bool HasEmptySlot() const { return LowestEmptySlot() != nullptr; }
    bool HasFilledSlot() const { return HighestFilledSlot() != nullptr; }
    SceneObject* LowestEmptySlot() const;
    SceneObject* HighestFilledSlot() const;
};

}  // namespace sp::game
