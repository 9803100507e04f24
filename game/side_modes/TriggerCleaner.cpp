/*
 * Registers itself for each listed state of its own object's animator, then turns the entry and
 * exit calls into changes on the linked AnimationSystem.
 */
#include "game/side_modes/TriggerCleaner.h"

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "game/side_modes/AnimationSystem.h"

namespace sp::game {

void TriggerCleaner::Start() {
    if (auto* animator = gameObject()->GetComponent<Animator>())
        for (const std::string& state : states) animator->AddStateListener(state, *this);
}

// The state's name is ignored, so each listed state has the same effect; canDoAction is set even
// without an animator for the blends.
void TriggerCleaner::OnAnimationStateEnter(std::string_view) {
    if (!_AnimationSystem) return;
    _AnimationSystem->canDoAction = true;
    if (Animator* animator = _AnimationSystem->animator())
        for (const char* blend : {"AttackFloat", "JumpFloat", "SlideFloat"})
            animator->SetFloat(blend, random().Range(0.0f, 1.0f));
}

void TriggerCleaner::OnAnimationStateExit(std::string_view) {
    if (_AnimationSystem) _AnimationSystem->canDoAction = false;
}

}  // namespace sp::game
