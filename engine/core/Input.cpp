/*
 * Feed calls such as PressKey set held flags and one-frame edges that the read side sees until
 * EndFrame clears the edges. Held flags, the pointer position and axis values carry over into the
 * next frame. Keys are stored by enum index, while axes are found by exact name in a small fixed
 * table.
 */
#include "engine/core/Input.h"

#include <cctype>

namespace sp {

namespace {
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

bool KeyFromName(std::string_view name, Key& out) {
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
        // Relies on Key listing A to Z first and in order: "m" gives 'M' - 'A' = 12, which is
        // Key::M.
        out = static_cast<Key>(std::toupper(static_cast<unsigned char>(name[0])) - 'A');
        return true;
    }
    static constexpr std::pair<std::string_view, Key> kNamed[] = {
        {"Escape", Key::Escape}, {"Space", Key::Space}, {"Up", Key::Up},         {"Down", Key::Down},
        {"Left", Key::Left},     {"Right", Key::Right}, {"Return", Key::Return}, {"F11", Key::F11},
    };
    for (const auto& [keyName, key] : kNamed)
        if (EqualsIgnoreCase(name, keyName)) {
            out = key;
            return true;
        }
    return false;
}

float Input::Axis(std::string_view name) const {
    for (const auto& axis : axes_)
        if (axis.name == name) return axis.value;
    return 0;
}

void Input::PressPointer(glm::vec2 position) {
    pointerPosition_ = position;
    pointerDown_ = true;
    pointerHeld_ = true;
}

void Input::ReleasePointer() {
    // A release without a press raises no up edge.
    if (!pointerHeld_) return;
    pointerHeld_ = false;
    pointerUp_ = true;
}

void Input::PressKey(Key key) {
    auto& k = keys_[Index(key)];
    // A repeated press of a key already held raises no second down edge.
    if (!k.held) k.down = true;
    k.held = true;
}

void Input::ReleaseKey(Key key) {
    auto& k = keys_[Index(key)];
    if (k.held) k.up = true;
    k.held = false;
}

void Input::SetAxis(std::string_view name, float value) {
    for (auto& axis : axes_)
        if (axis.name == name) {
            axis.value = value;
            return;
        }
    // A new name claims the first unnamed slot; with all eight taken, the value is ignored.
    for (auto& axis : axes_)
        if (axis.name.empty()) {
            axis = {name, value};
            return;
        }
}

void Input::EndFrame() {
    pointerDown_ = pointerUp_ = false;
    for (auto& k : keys_) k.down = k.up = false;
}

}  // namespace sp
