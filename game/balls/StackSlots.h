// Reads of a carrier's stack slots, shared by the player and the workers: a slot
// is shown exactly while it stands for a carried ball. Heights are world Y; ties
// go to the earlier slot in the list.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace sp::game {

inline int ShownSlotCount(const std::vector<Ref<SceneObject>>& slots) {
    int shown = 0;
    for (const auto& slot : slots) shown += slot && slot->activeSelf();
    return shown;
}

// The shown slot with the greatest height; with `holdingBall`, only one that still holds its ball.
inline SceneObject* HighestShownSlot(const std::vector<Ref<SceneObject>>& slots, bool holdingBall) {
    SceneObject* best = nullptr;
    for (const auto& slot : slots) {
        if (!slot || !slot->activeSelf() || (holdingBall && slot->transform.ChildCount() == 0)) continue;
        if (!best || slot->transform.Position().y > best->transform.Position().y) best = slot.get();
    }
    return best;
}

// The hidden slot with the lowest height: where the next ball goes.
inline SceneObject* LowestHiddenSlot(const std::vector<Ref<SceneObject>>& slots) {
    SceneObject* best = nullptr;
    for (const auto& slot : slots) {
        if (!slot || slot->activeSelf()) continue;
        if (!best || slot->transform.Position().y < best->transform.Position().y) best = slot.get();
    }
    return best;
}

// The ball a picked slot holds, ready to launch; a slot that lost its ball is hidden and
// gives none, so a launch never reads a ball that is not there.
inline SceneObject* BallOfPickedSlot(SceneObject& slot) {
    if (slot.transform.ChildCount() == 0) {
        slot.SetActive(false);
        return nullptr;
    }
    return slot.transform.GetChild(0)->gameObject();
}

}  // namespace sp::game
