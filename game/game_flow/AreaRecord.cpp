/*
 * Finds an area's record through the root's first child; a missing child gives null.
 */
#include "game/game_flow/AreaRecord.h"

#include "engine/core/SceneObject.h"

namespace sp::game {

AreaRecord* AreaRecord::Of(const SceneObject& area) {
    Transform* first = area.transform.GetChild(0);
    return first ? first->gameObject()->GetComponent<AreaRecord>() : nullptr;
}

}  // namespace sp::game
