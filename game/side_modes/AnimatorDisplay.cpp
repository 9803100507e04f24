/*
 * Keeps the state flags and the Animator in step: the public calls clear the flags, set the
 * matching one, then go through Fire for the trigger and its blend value.
 */
#include "game/side_modes/AnimatorDisplay.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace sp::game {

void AnimatorDisplay::OnCreate() {
    _animator = gameObject()->GetComponent<Animator>();
}

void AnimatorDisplay::ClearFlags() {
    isIdle = isWalk = isRun = isJump = isAttack = isSlide = isDodge = isBlock = isFly = false;
}

void AnimatorDisplay::Fire(std::string_view trigger, std::string_view blendFloat, float value) {
    // Without an Animator the flags have already changed, but nothing plays.
    if (!_animator) return;
    _animator->SetTrigger(trigger);
    _animator->SetFloat(blendFloat, value);
}

void AnimatorDisplay::Act(bool& flag, std::string_view action, float i) {
    // `flag` refers to one of the members cleared here, so it must be set afterwards. StartJump(1)
    // leaves only isJump true, fires "Jump" and sets "JumpFloat" to 1.
    ClearFlags();
    flag = true;
    Fire(action, std::string(action) + "Float", i);
}

void AnimatorDisplay::ForwardMovement(float speed) {
    ClearFlags();
    // Idle, walk and run share the "Run" trigger; yDir tells them apart.
    Fire("Run", "yDir", speed);
    if (speed == 0)
        isIdle = true;
    else if (speed < kRunSpeed)
        isWalk = true;
    else if (speed == kRunSpeed)
        isRun = true;
}

void AnimatorDisplay::StartJump(float i) {
    Act(isJump, "Jump", i);
}

void AnimatorDisplay::StartAttack(float i) {
    Act(isAttack, "Attack", i);
}

void AnimatorDisplay::StartSlide(float i) {
    Act(isSlide, "Slide", i);
}

void AnimatorDisplay::StartDodge(float i) {
    Act(isDodge, "Dodge", i);
    log().Info(std::to_string(i));
}

void AnimatorDisplay::StartBlock(float i) {
    Act(isBlock, "Block", i);
}

void AnimatorDisplay::StartFly(float i) {
    Act(isFly, "Fly", i);
}

// A state started by name leaves all flags false.
void AnimatorDisplay::StartState(std::string_view name, float blendValue) {
    ClearFlags();
    Fire(name, std::string(name) + "Float", blendValue);
}

}  // namespace sp::game
