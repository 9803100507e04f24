/*
 * Fades a group by giving the tweens a callback that sets its alpha.
 */
#include "engine/ui/FadeTween.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace sp {

Tween FadeTween(Tweens& tweens, CanvasGroup& group, float to, float duration) {
    Ref<CanvasGroup> target = &group;
    return tweens.Float(*group.gameObject(), group.alpha(), std::clamp(to, 0.0f, 1.0f), duration,
                        [target](float alpha) {
                            // The callback holds a Ref and checks it on each step, not a bare
                            // reference that could dangle.
                            if (CanvasGroup* g = target.get()) g->SetAlpha(alpha);
                        });
}

}  // namespace sp
