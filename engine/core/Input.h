// What the player did this frame. The front end and the automation runner feed
// it; scripts read it. Edges (pressed / released this frame) last one frame.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include <glm/vec2.hpp>

namespace sp {

enum class Key : uint8_t {
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Escape,
    Space,
    Up,
    Down,
    Left,
    Right,
    Return,
    F11,
    Count
};

// "M", "Escape", "space", "up" ... -> key; false when the name is unknown.
bool KeyFromName(std::string_view name, Key& out);

class Input {
public:
    // Read side. Screen positions are pixels with (0, 0) at the bottom-left, as the game's UI expects.
    bool PointerDown() const { return pointerDown_; }
    bool PointerHeld() const { return pointerHeld_; }
    bool PointerUp() const { return pointerUp_; }
    glm::vec2 PointerPosition() const { return pointerPosition_; }
    bool KeyDown(Key key) const { return keys_[Index(key)].down; }
    bool KeyHeld(Key key) const { return keys_[Index(key)].held; }
    bool KeyUp(Key key) const { return keys_[Index(key)].up; }
    // Named axes ("Horizontal", "Vertical"); unknown names read 0.
    float Axis(std::string_view name) const;

    glm::vec2 screenSize{1280, 720};

    // Feed side. A press and a release within one frame still show both edges.
    void PressPointer(glm::vec2 position);
    void MovePointer(glm::vec2 position) { pointerPosition_ = position; }
    void ReleasePointer();
    void PressKey(Key key);
    void ReleaseKey(Key key);
    void SetAxis(std::string_view name, float value);

    // Called by the loop once the frame is done: edges end.
    void EndFrame();

private:
    struct KeyState {
        bool held = false, down = false, up = false;
    };
    struct AxisValue {
        std::string_view name;  // names are literals of the game or the front end
        float value = 0;
    };
    static size_t Index(Key key) { return static_cast<size_t>(key); }

    bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false;
    glm::vec2 pointerPosition_{0, 0};
    std::array<KeyState, static_cast<size_t>(Key::Count)> keys_{};
    std::array<AxisValue, 8> axes_{};
};

}  // namespace sp
