/*
 * Keeps raw pointers to the registered animators and updates them by index. Unregistering during
 * that loop leaves a null instead of shifting the slots, and Animate compacts the list once the
 * loop ends.
 */
#include "engine/anim/AnimatorSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"

namespace sp {

void AnimatorSystem::Animate(float dt) {
    // By index: an event or IK callback may add animators (appended) or destroy some (left null).
    updating_ = true;
    // The size is re-read on each pass, so an animator registered mid-loop gets its turn this same
    // frame.
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i];
        if (a && a->isActiveAndEnabled()) a->Update(dt);
    }
    updating_ = false;
    if (holes_) {
        std::erase(animators_, nullptr);
        holes_ = false;
    }
}

void AnimatorSystem::Register(Animator& animator) {
    animators_.push_back(&animator);
}

void AnimatorSystem::Unregister(Animator& animator) {
    auto it = std::find(animators_.begin(), animators_.end(), &animator);
    if (it == animators_.end()) return;
    if (updating_) {
        *it = nullptr;
        holes_ = true;
    } else {
        animators_.erase(it);
    }
}

size_t AnimatorSystem::AnimatorCount() const {
    return static_cast<size_t>(
        std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a; }));
}

}  // namespace sp
