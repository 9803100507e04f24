/*
 * Decides on each call whether a control may be worked; canvas groups are consulted only once its
 * own flag and live state pass.
 */
#include "engine/ui/UiSelectable.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"

namespace sp {

bool UiSelectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::InteractableAt(*gameObject());
}

Canvas* UiSelectable::canvas() const {
    return gameObject()->GetComponentInParent<Canvas>();
}

}  // namespace sp
