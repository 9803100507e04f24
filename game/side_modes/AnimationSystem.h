// The demo character's actions: Space attacks, Up jumps and Down slides, but
// only while it may act (its controller's idle state says when).
#pragma once

#include "engine/core/Script.h"

namespace sp {
class Animator;
}

namespace sp::game {

class AnimationSystem : public Script {
public:
    static constexpr float kResetZ = 50.0f;  // beyond this Z the character is put back at the origin

    bool canDoAction = false;

    void Start() override;
    void Update() override;

    Animator* animator() const { return _animator.get(); }

private:
    Ref<Animator> _animator;  // of the own scene object
};

}  // namespace sp::game
