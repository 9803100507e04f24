// A runner character's animation calls: each sets one state flag and fires the
// matching trigger with its blend value, so at most one flag is true at a time.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Script.h"

namespace sp {
class Animator;
}

namespace sp::game {

class AnimatorDisplay : public Script {
public:
    static constexpr float kRunSpeed = 2.0f;  // ForwardMovement's speed that counts as running

    float blendShapness = 0;  // scene data; not read
    bool isIdle = false, isWalk = false, isRun = false, isJump = false, isAttack = false, isSlide = false,
         isDodge = false, isBlock = false, isFly = false;

    void OnCreate() override;

    // Idle at 0, walking below 2, running at exactly 2; faster leaves every flag false.
    void ForwardMovement(float speed);
    void StartJump(float i);
    void StartAttack(float i);
    void StartSlide(float i);
    void StartDodge(float i);
    void StartBlock(float i);
    void StartFly(float i);
    void StartState(std::string_view name, float blendValue);

    Animator* animator() const { return _animator.get(); }

private:
    void ClearFlags();
    void Fire(std::string_view trigger, std::string_view blendFloat, float value);
    // One action: only its flag set, its trigger fired, "<action>Float" set to `i`.
    void Act(bool& flag, std::string_view action, float i);

    Ref<Animator> _animator;  // of the own scene object
};

}  // namespace sp::game
