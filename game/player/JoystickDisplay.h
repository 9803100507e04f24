// The floating joystick the player steers with, made visible: a ring where the
// finger went down and a knob that follows the drag within the ring's radius.
// Shown only while a drag steers the player.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Script.h"

namespace sp {
class Canvas;
class UiRect;
}  // namespace sp

namespace sp::game {

class JoystickDisplay : public Script {
public:
    Ref<SceneObject> ring;  // UI element shown at the press point
    Ref<SceneObject> knob;  // UI element that follows the finger
    float radius = 0;       // reference pixels the knob may travel from the centre, > 0

    void Update() override;
    bool shown() const { return shown_; }
    // Screen pixels, (0, 0) bottom-left: where the finger went down and where the knob stands.
    glm::vec2 centre() const { return centre_; }
    glm::vec2 knobAt() const { return knobAt_; }

private:
    void Show(bool on);
    glm::vec2 centre_{0};  // screen pixels of the press, (0, 0) bottom-left
    glm::vec2 knobAt_{0};  // screen pixels of the knob's centre
    bool shown_ = false;
};

}  // namespace sp::game
