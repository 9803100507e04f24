// Checked handles to scene objects and their components. A Ref reads as empty
// once its target's object is destroyed, so holders never touch freed memory.
#pragma once

#include <cassert>
#include <cstdint>
#include <type_traits>

namespace sp {

class SceneObject;
class Component;

namespace detail {
// One slot per object ever created in a scene. Slots live as long as the scene
// (a deque keeps their addresses stable); the generation bumps when the object dies.
struct ObjectSlot {
    SceneObject* object = nullptr;
    uint32_t generation = 0;
};
ObjectSlot* SlotOf(const SceneObject* object);
ObjectSlot* SlotOf(const Component* component);
}  // namespace detail

// A handle must not outlive the Scene that made its target.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) {
            slot_ = detail::SlotOf(target);
            generation_ = slot_->generation;
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    bool alive() const { return slot_ && slot_->object && slot_->generation == generation_; }
    explicit operator bool() const { return alive(); }
    T* get() const { return alive() ? ptr_ : nullptr; }
    T* operator->() const {
        assert(alive() && "Ref dereferenced after its object was destroyed: test it first");
        return ptr_;
    }
    T& operator*() const { return *operator->(); }

    // Two refs are equal when they name the same live target (or are both empty).
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    detail::ObjectSlot* slot_ = nullptr;
    uint32_t generation_ = 0;
    T* ptr_ = nullptr;
};

}  // namespace sp
