/*
 * Stores a clamped alpha for one group and works out the combined effect of nested groups by
 * climbing from an object to its canvas on each call, with nothing cached.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace sp {
namespace {

// Calls f(group) for each enabled group from `object` up to its canvas; stops when f returns false.
template <class F>
void ForEachGroupAbove(const SceneObject& object, F&& f) {
    for (const Transform* t = &object.transform; t; t = t->Parent()) {
        const SceneObject& o = *t->gameObject();
        if (const CanvasGroup* g = o.GetComponent<CanvasGroup>(); g && g->enabled())
            if (!f(*g)) return;
        // Tested after the group, so a group on the canvas object itself still counts.
        if (o.GetComponent<Canvas>()) return;
    }
}

}  // namespace

void CanvasGroup::SetAlpha(float alpha) {
    // std::clamp would pass NaN through, since its comparisons with NaN are false.
    alpha_ = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
}

float CanvasGroup::AlphaAt(const SceneObject& object) {
    float alpha = 1;
    ForEachGroupAbove(object, [&](const CanvasGroup& g) {
        // Two nested groups at 0.5 give 0.25.
        alpha *= g.alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::InteractableAt(const SceneObject& object) {
    bool result = true;
    ForEachGroupAbove(object, [&](const CanvasGroup& g) {
        // Stopping at the first false keeps an outer group from overwriting it with true.
        result = g.interactable;
        return result;
    });
    return result;
}

bool CanvasGroup::BlocksRaycastsAt(const SceneObject& object) {
    bool result = true;
    ForEachGroupAbove(object, [&](const CanvasGroup& g) {
        result = g.blocksRaycasts;
        return result;
    });
    return result;
}

}  // namespace sp
