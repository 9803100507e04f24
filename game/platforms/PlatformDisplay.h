// The record of one area: its sport, its number in the row (which keys every
// per-area saved value), the points shots aim at, the AI workers' spots and
// the stations that belong to it.
#pragma once

#include <vector>

#include "engine/core/Script.h"
#include "engine/nav/NavMesh.h"
#include "game/game_flow/AreaRecord.h"
#include "game/sports/SportKind.h"

namespace sp::game {

class BallThrowerDisplay;
class PlatformTriggerSystem;

// The number and the target point are the AreaRecord's.
class PlatformDisplay : public AreaRecord {
public:
    SportKind ball = SportKind::Basketball;
    std::vector<Ref<SceneObject>> targetPointList;  // football: the goal's aim points, filled at start
    Ref<SceneObject> shootPoint;                    // not read
    Ref<SceneObject> shootPositionsForAi;           // child k - 1 is worker k's shooting spot
    Ref<PlatformTriggerSystem> shopCenter;
    Ref<PlatformTriggerSystem> upgradeCenter;
    Ref<PlatformTriggerSystem> ballSpawnCenter;
    Ref<BallThrowerDisplay> _ballThrower;  // written by the pitching machine itself
    // Unit cubes (a floor's mesh, scaled) whose tops the workers walk on; the area's navigation
    // tile is built from them when the area is built and removed when it goes.
    std::vector<Ref<SceneObject>> navFloors;

    void Start() override;
    void OnDestroy() override;

    // A floor's world box as it stands once the area has popped in to full size.
    static NavBox FullSizeBox(const SceneObject& floor, const SceneObject& areaRoot);

    // An area's record: by the area template contract it sits on the root's first child.
    static PlatformDisplay* Of(const SceneObject& area);

private:
    bool navTile_ = false;  // this area added its tile
};

}  // namespace sp::game
