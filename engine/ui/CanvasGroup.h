// Fades, locks or makes tap-through a whole branch of the UI: its alpha
// multiplies every element below, and its flags apply to every control below.
#pragma once

#include "engine/core/Component.h"

namespace sp {

class SceneObject;

class CanvasGroup : public Component {
public:
    bool interactable = true;    // false locks every control below
    bool blocksRaycasts = true;  // false lets taps fall through everything below

    float alpha() const { return alpha_; }
    // Clamped to [0, 1]; NaN reads as 0.
    void SetAlpha(float alpha);

    // Products and conjunctions of the enabled groups on `object` and its parents,
    // up to and including the object holding the Canvas.
    static float AlphaAt(const SceneObject& object);
    static bool InteractableAt(const SceneObject& object);
    static bool BlocksRaycastsAt(const SceneObject& object);

private:
    float alpha_ = 1;  // 0..1
};

}  // namespace sp
