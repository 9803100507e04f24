// A dropdown: a list of option labels and the index of the chosen one; reports changes.
// The front end draws the open list and calls SetValue with the option picked.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/UiSelectable.h"

namespace sp {

class UiDropdown : public UiSelectable {
public:
    // Called with the new index whenever SetValue changes it.
    std::function<void(int)> onChange;

    const std::vector<std::string>& options() const { return options_; }
    // The chosen index, or -1 while there are no options.
    int value() const { return value_; }
    // The chosen option's label; empty while there are no options.
    const std::string& selectedText() const;

    // Keeps the chosen index when it still exists, else the last option; does not notify.
    void SetOptions(std::vector<std::string> options);
    void AddOption(std::string option);
    // Clamped to the options; onChange runs if the choice moved.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    // The index of the option with this label, or -1.
    int IndexOf(std::string_view option) const;

private:
    int Constrain(int index) const;

    std::vector<std::string> options_;
    int value_ = -1;  // -1 or within options_
};

}  // namespace sp
