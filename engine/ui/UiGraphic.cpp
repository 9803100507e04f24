/*
 * Works out an element's canvas and final alpha on each call and caches neither, so reparenting
 * needs no update here.
 */
#include "engine/ui/UiGraphic.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace sp {

Canvas* UiGraphic::canvas() const {
    return gameObject()->GetComponentInParent<Canvas>();
}

float UiGraphic::EffectiveAlpha() const {
    return colour.w * CanvasGroup::AlphaAt(*gameObject());
}

}  // namespace sp
