// A button bound by name to an operation. Pressing it runs, in this order of
// preference: the named operation of the scripts on the button's own object,
// the callback bound under that name on its Canvas, or on the UiSystem.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/UiSelectable.h"

namespace sp {

enum class ButtonState : uint8_t { Normal, Pressed, Disabled };

class UiButton : public UiSelectable {
public:
    std::string binding;  // operation or callback name; empty does nothing

    // Runs the bound operation whatever the button's state; returns whether one ran.
    // A binding that reaches nothing is logged as a warning.
    bool Press();
    // A finger's tap: presses only a live, interactable button.
    bool Tap();

    // Held down by a pointer that has not been released yet.
    bool pressed() const { return pressed_; }
    void SetPressed(bool pressed) { pressed_ = pressed; }
    // What the front end tints the button for.
    ButtonState VisualState() const;

private:
    bool pressed_ = false;
};

}  // namespace sp
