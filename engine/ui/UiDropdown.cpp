/*
 * Holds the option labels and a chosen index. Constrain does the clamping for SetOptions and both
 * value setters, and only SetValue calls onChange.
 */
#include "engine/ui/UiDropdown.h"

#include <algorithm>

namespace sp {

const std::string& UiDropdown::selectedText() const {
    static const std::string kNone;
    return value_ >= 0 ? options_[static_cast<size_t>(value_)] : kNone;
}

int UiDropdown::Constrain(int index) const {
    if (options_.empty()) return -1;
    return std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
}

void UiDropdown::SetOptions(std::vector<std::string> options) {
    options_ = std::move(options);
    // With three new options an index of 5 becomes 2, and the -1 of an empty list becomes 0,
    // choosing the first.
    value_ = Constrain(std::max(value_, 0));
}

void UiDropdown::AddOption(std::string option) {
    options_.push_back(std::move(option));
    if (value_ < 0) value_ = 0;
}

void UiDropdown::SetValue(int index) {
    int constrained = Constrain(index);
    if (constrained == value_) return;
    // Stored before the callback, so code run by onChange already reads the new index.
    value_ = constrained;
    if (onChange) onChange(value_);
}

void UiDropdown::SetValueWithoutNotify(int index) {
    value_ = Constrain(index);
}

int UiDropdown::IndexOf(std::string_view option) const {
    auto it = std::find(options_.begin(), options_.end(), option);
    return it == options_.end() ? -1 : static_cast<int>(it - options_.begin());
}

}  // namespace sp
