#include "engine/ui/UiButton.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace sp {

bool UiButton::Press() {
    if (binding.empty()) return false;
    // A copy: the operation may rebind or destroy this button while its name is still being matched.
    const std::string name = binding;
    SceneObject& object = *gameObject();
    if (object.SendMessage(name)) return true;
    if (Canvas* c = canvas(); c && c->bindings().Invoke(name)) return true;
    if (UiSystem* system = engine().GetSystem<UiSystem>(); system && system->bindings().Invoke(name))
        return true;
    engine().log().Warning("Button '" + object.name + "' is bound to '" + name + "', which nothing defines");
    return false;
}

bool UiButton::Tap() {
    return IsInteractable() && Press();
}

ButtonState UiButton::VisualState() const {
    if (!IsInteractable()) return ButtonState::Disabled;
    return pressed_ ? ButtonState::Pressed : ButtonState::Normal;
}

}  // namespace sp
