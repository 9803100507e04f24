/*
 * Stores the player's counters and puts the carried sport's stack capacity in force.
 */
#include "game/platforms/StationVisitor.h"

#include "engine/core/Engine.h"
#include "engine/store/ProgressBatch.h"
#include "game/game_flow/SaveKeys.h"

namespace sp::game {

void StationVisitor::SaveCounters() {
    // Station purchases and trades call this with their own batch still open, so this one nests
    // inside it.
    ProgressBatch counters(engine().store());
    engine().store().SetInt(keys::kMoney, myMoney);
    engine().store().SetInt(keys::kTrophy, trophyCount);
}

void StationVisitor::CheckBallType() {
    if (carriedSport) maxBallStackCount = stackCapacity[*carriedSport];
}

}  // namespace sp::game
