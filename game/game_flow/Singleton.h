// The managers' shared set-up: one live copy reached through T::instance, and
// any later copy removes its own scene object.
//
// Use it as the manager's base and claim the place first thing in OnCreate:
//
//     class VersusManager : public Singleton<VersusManager> {
//         void OnCreate() override {
//             ClaimInstance();   // false for a second copy, already on its way out
//             ...                // what even a second copy does before it goes
//         }
//     };
//
// A copy that lost the claim is destroyed at the end of the frame and never
// runs Start, so a manager that builds things in Start builds them once.
// `instance` is cleared when the live copy is destroyed.
#pragma once

#include "engine/core/Scene.h"
#include "engine/core/Script.h"

namespace sp::game {

template <class T>
class Singleton : public Script {
public:
    static inline T* instance = nullptr;  // the live copy; empty before the first and after it goes

protected:
    Singleton() = default;
    ~Singleton() override {
        if (owner_ == this) {
            instance = nullptr;
            owner_ = nullptr;
        }
    }

    // Makes this copy the live one if there is none; a later copy destroys its own
    // scene object and returns false.
    bool ClaimInstance() {
        if (!instance) {
            instance = static_cast<T*>(this);
            owner_ = this;
            return true;
        }
        if (owner_ != this) scene().Destroy(gameObject());
        return owner_ == this;
    }

private:
    // The base part of the live copy, compared in the destructor, where T is already gone.
    static inline const Singleton* owner_ = nullptr;
};

}  // namespace sp::game
