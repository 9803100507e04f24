// What the world and the balls read of an area's record: its number in the row,
// which keys every per-area saved value, and the point its shots aim at. The
// area's own script (PlatformDisplay) is the record and adds the rest.
#pragma once

#include "engine/core/Script.h"

namespace sp::game {

class AreaRecord : public Script {
public:
    int platformNumber = 0;        // 0 for the first area; written by the level manager
    Ref<SceneObject> targetPoint;  // hoop, goal, hole or baseball target

    // An area's record: by the area template contract it sits on the root's first child.
    static AreaRecord* Of(const SceneObject& area);
};

}  // namespace sp::game
