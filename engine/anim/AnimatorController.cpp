/*
 * Holds a graph of named states and resolves triggers against it. Transitions store their target
 * by name, and RouteTrigger looks it up only when asked, so they may be added before their states.
 * Each successful edit bumps version_, the signal for animators to read the controller again.
 */
#include "engine/anim/AnimatorController.h"

#include <cassert>

namespace sp {

AnimatorState& AnimatorController::AddState(std::string name, std::shared_ptr<AnimationClip> clip) {
    assert(clip && "AnimatorController::AddState needs a clip: give every state a clip");
    assert(StateIndex(name) < 0 && "Two animator states with one name: give each state its own");
    ++version_;
    AnimatorState& s = states_.emplace_back();
    s.name = std::move(name);
    // Read before the move below, which leaves clip null.
    s.loop = clip->loop();
    s.clip = std::move(clip);
    if (entry_ < 0) entry_ = 0;
    return s;
}

void AnimatorController::AddTransition(AnimatorTransition transition) {
    assert(transition.fade >= 0 && "Transition fade must be >= 0 seconds");
    ++version_;
    transitions_.push_back(std::move(transition));
}

void AnimatorController::SetEntryState(std::string_view name) {
    int index = StateIndex(name);
    assert(index >= 0 && "SetEntryState names no state: add the state first");
    if (index < 0) return;
    ++version_;
    entry_ = index;
}

void AnimatorController::AddFloat(std::string name, float initialValue) {
    ++version_;
    for (auto& [n, v] : floats_)
        if (n == name) {
            v = initialValue;
            return;
        }
    floats_.emplace_back(std::move(name), initialValue);
}

void AnimatorController::SetDefaultFade(float seconds) {
    assert(seconds >= 0 && "Default fade must be >= 0 seconds");
    ++version_;
    defaultFade_ = seconds;
}

AnimatorState* AnimatorController::EditState(std::string_view name) {
    int index = StateIndex(name);
    if (index < 0) return nullptr;
    // Counted before the caller writes, so fetch the pointer afresh for each round of edits. The
    // next AddState may also move the states it points into.
    ++version_;
    return &states_[static_cast<size_t>(index)];
}

const AnimatorState* AnimatorController::FindState(std::string_view name) const {
    int index = StateIndex(name);
    return index < 0 ? nullptr : &states_[static_cast<size_t>(index)];
}

int AnimatorController::StateIndex(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool AnimatorController::RouteTrigger(std::string_view trigger, Route& out) const {
    for (const auto& t : transitions_)
        if (t.trigger == trigger) {
            int target = StateIndex(t.target);
            // A transition to a state that doesn't exist is passed over, so a later one on the
            // same trigger, or the state-name fallback, can still answer.
            if (target < 0) continue;
            out = {target, t.fade, t.restart};
            return true;
        }
    int target = StateIndex(trigger);
    if (target < 0) return false;
    // A state "Jump" with loop false yields restart true and, with the initial default, a fade of
    // 0.15.
    out = {target, defaultFade_, !states_[static_cast<size_t>(target)].loop};
    return true;
}

}  // namespace sp
