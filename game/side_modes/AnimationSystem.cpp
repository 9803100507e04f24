/*
 * Turns key presses into animator triggers while canDoAction holds, and puts a character that has
 * run past kResetZ back at the origin.
 */
#include "game/side_modes/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"

namespace sp::game {

void AnimationSystem::Start() {
    _animator = gameObject()->GetComponent<Animator>();
}

void AnimationSystem::Update() {
    if (!canDoAction) return;
    // Without an Animator the keys do nothing, but the reset below still runs.
    if (_animator) {
        if (input().KeyDown(Key::Space)) _animator->SetTrigger("Attack");
        if (input().KeyDown(Key::Up)) _animator->SetTrigger("Jump");
        if (input().KeyDown(Key::Down)) _animator->SetTrigger("Slide");
    }
    if (transform().Position().z > kResetZ) transform().SetPosition({0, 0, 0});
}

}  // namespace sp::game
