// The start screen's hand that teaches the drag: the open hand at rest, the
// pressing hand while the pointer is held, sliding with the drag like the knob
// of a virtual stick within `offset` of its anchor.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Script.h"

namespace sp {
class UiRect;
}

namespace sp::game {

class TapTutorail : public Script {
public:
    Ref<UiRect> clickHandImage;  // the pressing hand
    Ref<UiRect> basicHandImage;  // the open hand
    Ref<UiRect> origin;          // rest point of the hand images
    bool alwaysFollow = false;   // keep the hand at the last drag offset after release
    bool resetMouse = false;     // put the hand back on origin at release
    // Largest length of the hand's displacement, 0..10000. The pointer's movement in screen
    // pixels is used directly as the displacement in the hands' reference pixels.
    float offset = 0;

    void Update() override;

    // Read by the automation.
    bool Pressed() const;
    glm::vec2 HandPosition() const;

private:
    void ShowPressed(bool pressed);
    void PlaceHands(glm::vec2 displacement);
    void PlaceHandsOnOrigin();

    glm::vec2 firstMousePos{0};  // pointer at the press, pixels
    glm::vec2 lastMousePos{0};   // pointer in the last held frame, pixels
};

}  // namespace sp::game
