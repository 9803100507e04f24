// Base of the UI controls a finger can work (buttons, sliders, dropdowns): they
// answer to taps only while live, interactable and not locked by a canvas group.
#pragma once

#include "engine/core/Component.h"

namespace sp {

class Canvas;

class UiSelectable : public Component {
public:
    bool interactable = true;

    // Live, interactable itself and under no canvas group that locks it.
    bool IsInteractable() const;
    Canvas* canvas() const;

protected:
    UiSelectable() = default;
};

}  // namespace sp
