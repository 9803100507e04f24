/*
 * Runs a state machine over animation clips and drives a rig with the result. Playback moves only
 * inside Update: calls such as SetTrigger and CrossFade record a request for the next one. While
 * advancing and choosing, Update collects spans of crossed clip time and notices of states left
 * and entered, and plays them out to scripts after the pose is applied. Those callbacks may swap
 * the controller or disable the animator, so each is followed by a StillRunning check that can end
 * the update early. Link turns names into indices again whenever the controller's version changes.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/anim/AnimatorSystem.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/anim/TwoBoneIK.h"
#include "engine/core/Engine.h"
#include "engine/core/Script.h"

namespace sp {

namespace {

constexpr int kMaxPassesPerUpdate = 16;  // a giant step counts no more loop passes than this

float Weight01(float w) {
    return w > 0 ? std::min(w, 1.0f) : 0.0f;
}  // NaN reads as 0

bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller)
    : controller_(std::move(controller)) {}

Animator::~Animator() {
    // BeforeDestroy clears system_, so this unregisters only an animator that did not go through
    // it.
    if (system_) system_->Unregister(*this);
}

void Animator::OnAttached() {
    system_ = engine().GetSystem<AnimatorSystem>();
    assert(system_ &&
           "Animator needs the AnimatorSystem: call engine.AddSystem<AnimatorSystem>(engine) first");
    if (system_) system_->Register(*this);
}

void Animator::BeforeDestroy() {
    if (system_) system_->Unregister(*this);
    system_ = nullptr;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    // Raising the generation ends an Update that is now inside a callback. The state indices
    // below, the pending request included, belong to the old controller and are dropped; triggers
    // and floats stay.
    ++generation_;
    linkedVersion_ = 0;
    current_ = {};
    source_ = {};
    fading_ = false;
    pendingState_ = -1;
}

void Animator::SetRig(HumanoidRig* rig) {
    rig_ = rig;
    // An explicit rig, null included, cancels the pending search, so the next Update does not
    // overwrite it.
    rigLookup_ = false;
}

void Animator::Rebind() {
    rig_ = nullptr;
    rigLookup_ = true;
}

// ---- Triggers, parameters, direct control --------------------------------------------------------

Animator::TriggerSlot* Animator::FindTrigger(std::string_view name) {
    for (auto& t : triggers_)
        if (t.name == name) return &t;
    return nullptr;
}

const Animator::TriggerSlot* Animator::FindTrigger(std::string_view name) const {
    for (const auto& t : triggers_)
        if (t.name == name) return &t;
    return nullptr;
}

void Animator::SetTrigger(std::string_view name) {
    TriggerSlot* slot = FindTrigger(name);
    if (!slot) {
        slot = &triggers_.emplace_back();
        slot->name = std::string(name);
        // Link reruns only when the controller's version changes, so a name first seen here must
        // find its route now.
        slot->routed = controller_ && controller_->RouteTrigger(name, slot->route);
    }
    if (slot->set) return;  // keeps its place in the queue
    slot->set = true;
    slot->order = ++triggerClock_;
}

void Animator::ResetTrigger(std::string_view name) {
    if (TriggerSlot* slot = FindTrigger(name)) slot->set = false;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const TriggerSlot* slot = FindTrigger(name);
    return slot && slot->set;
}

void Animator::SetFloat(std::string_view name, float value) {
    for (auto& f : floats_)
        if (f.name == name) {
            f.value = value;
            return;
        }
    floats_.push_back({std::string(name), value});
}

float Animator::GetFloat(std::string_view name) const {
    for (const auto& f : floats_)
        if (f.name == name) return f.value;
    if (controller_)
        for (const auto& [n, v] : controller_->floats())
            if (n == name) return v;
    return 0;
}

bool Animator::Play(std::string_view state) {
    return CrossFade(state, 0);
}

bool Animator::CrossFade(std::string_view state, float fadeSeconds) {
    int index = controller_ ? controller_->StateIndex(state) : -1;
    if (index < 0) return false;
    // A later call before the next Update replaces this request. The index is looked up now, so
    // the caller learns at once whether the state exists.
    pendingState_ = index;
    pendingFade_ = std::max(fadeSeconds, 0.0f);
    return true;
}

std::string_view Animator::CurrentState() const {
    if (!controller_ || current_.state < 0 ||
        current_.state >= static_cast<int>(controller_->states().size()))
        return {};
    return StateAt(current_.state).name;
}

float Animator::NormalizedTime() const {
    if (CurrentState().empty()) return 0;
    return current_.time / StateAt(current_.state).clip->length();
}

void Animator::AddStateListener(std::string state, Script& script) {
    // An index of -1 matches no entered state. Link looks the name up again, so a listener may be
    // added before the controller is set.
    int index = controller_ ? controller_->StateIndex(state) : -1;
    listeners_.push_back({std::move(state), index, Ref<Script>(&script)});
}

void Animator::SetIKPosition(IKGoal goal, glm::vec3 worldPosition) {
    ik_[Index(goal)].position = worldPosition;
}
void Animator::SetIKPositionWeight(IKGoal goal, float weight) {
    ik_[Index(goal)].positionWeight = Weight01(weight);
}
void Animator::SetIKRotation(IKGoal goal, glm::quat worldRotation) {
    ik_[Index(goal)].rotation = worldRotation;
}
void Animator::SetIKRotationWeight(IKGoal goal, float weight) {
    ik_[Index(goal)].rotationWeight = Weight01(weight);
}

// ---- The update ---------------------------------------------------------------------------------

void Animator::Update(float dt) {
    if (!controller_) return;
    // Callbacks below may swap the controller; this one stays alive until the update ends.
    std::shared_ptr<const AnimatorController> keep = controller_;
    if (linkedVersion_ != controller_->version()) Link();
    if (rigLookup_) {
        // The search runs once, even if it finds nothing; states and events then go on without a
        // rig until Rebind or SetRig.
        rig_ = gameObject()->GetComponentInChildren<HumanoidRig>();
        rigLookup_ = false;
    }
    spanCount_ = 0;
    noticeCount_ = 0;

    // State time: the playing state, the state fading out, the fade itself.
    AdvanceTime(dt);
    // Transitions: Play/CrossFade, then triggers, then a finished one-shot's exit.
    ChooseTransition();
    // Pose: sample, cross-fade, apply to the rig.
    SamplePose();
    // Events the play head passed; a callback may stop the rest.
    if (!FireEvents()) return;
    // State exit and enter notifications, in the order they happened.
    if (!Notify()) return;
    // IK: callbacks set goals, then the limbs are placed.
    RunIK();
}

void Animator::Link() {
    linkedVersion_ = controller_->version();
    // Triggers: one slot per trigger the controller knows; slots already set stay set.
    auto ensure = [this](const std::string& name) {
        if (!FindTrigger(name)) triggers_.emplace_back().name = name;
    };
    for (const auto& t : controller_->transitions()) ensure(t.trigger);
    for (const auto& s : controller_->states()) ensure(s.name);
    // Routes are looked up again for every slot, including names that only scripts have set, since
    // the new version may lead them elsewhere.
    for (auto& slot : triggers_) slot.routed = controller_->RouteTrigger(slot.name, slot.route);

    // Floats: the declared ones start at their initial value unless already set.
    for (const auto& declared : controller_->floats()) {
        const auto& name = declared.first;  // a plain reference: clang 14 cannot capture a structured binding
        if (std::none_of(floats_.begin(), floats_.end(), [&](const FloatSlot& f) { return f.name == name; }))
            floats_.push_back({name, declared.second});
    }

    // Per-state links.
    const auto& states = controller_->states();
    speedParameter_.assign(states.size(), -1);
    exitState_.assign(states.size(), -1);
    for (size_t i = 0; i < states.size(); ++i) {
        const AnimatorState& s = states[i];
        assert(s.speed >= 0 && "Animator state speed must be >= 0");
        if (!s.speedParameter.empty()) {
            auto it = std::find_if(floats_.begin(), floats_.end(),
                                   [&](const FloatSlot& f) { return f.name == s.speedParameter; });
            if (it == floats_.end()) {
                floats_.push_back({s.speedParameter, 1});  // an undeclared speed parameter starts at 1
                it = floats_.end() - 1;
            }
            // An index stays right when scripts set new names later, because floats_ only grows at
            // its end.
            speedParameter_[i] = static_cast<int>(it - floats_.begin());
        }
        if (!s.exitState.empty()) exitState_[i] = controller_->StateIndex(s.exitState);
    }
    for (auto& l : listeners_) l.index = controller_->StateIndex(l.state);
}

float Animator::StateRate(int state) const {
    // A state speed of 1.5, a parameter of 0.5 and an animator speed of 2 give 1.5 clip seconds
    // per second. A negative product gives 0, so states do not play backwards.
    float rate = StateAt(state).speed;
    int p = speedParameter_[static_cast<size_t>(state)];
    if (p >= 0) rate *= floats_[static_cast<size_t>(p)].value;
    rate *= speed;
    return rate > 0 ? rate : 0;  // NaN reads as a stop
}

float Animator::Advance(Playhead& head, float dt, int* wraps, bool* finished) const {
    const AnimatorState& s = StateAt(head.state);
    const float length = s.clip->length();
    float t = head.time + dt * StateRate(head.state);
    int w = 0;
    if (s.loop) {
        // Reaching 20.5 in a clip of length 1 takes off 16 passes and leaves 4.5, which fmod
        // brings to 0.5; the 4 passes dropped there fire no events.
        while (t >= length && w < kMaxPassesPerUpdate) {
            t -= length;
            ++w;
        }
        if (t >= length) t = std::fmod(t, length);
    } else if (t >= length) {
        t = length;
        if (finished) *finished = true;
    }
    if (wraps) *wraps = w;
    head.time = t;
    return t;
}

void Animator::AdvanceTime(float dt) {
    if (current_.state < 0) {
        if (controller_->entryState() >= 0) Enter(controller_->entryState(), 0);
        return;
    }
    dt = std::max(dt, 0.0f);
    const float from = current_.time;
    int wraps = 0;
    Advance(current_, dt, &wraps, nullptr);
    // A step of exactly one pass ends where it began, so wraps is tested too. A one-shot resting
    // at its end records nothing, so an event at its end does not fire again.
    if (current_.time != from || wraps > 0)
        spans_[spanCount_++] = {current_.state, from, current_.time, wraps, false};

    if (fading_) {
        if (!fadeFromFrozen_) Advance(source_, dt, nullptr, nullptr);
        // The fade follows dt and the animator's speed, not the rates of the states: at speed 2, a
        // 0.4 second fade takes 0.2 seconds.
        fadeElapsed_ += dt * std::max(speed, 0.0f);
        if (fadeElapsed_ >= fadeDuration_) fading_ = false;
    }
}

void Animator::ChooseTransition() {
    if (current_.state < 0) return;
    // Explicit requests win.
    if (pendingState_ >= 0) {
        int state = pendingState_;
        pendingState_ = -1;
        Enter(state, pendingFade_);
        return;
    }
    // Triggers, first set first served; one for the state already playing is used up doing nothing.
    while (true) {
        TriggerSlot* next = nullptr;
        for (auto& t : triggers_)
            if (t.set && t.routed && (!next || t.order < next->order)) next = &t;
        if (!next) break;
        next->set = false;
        // If the first trigger targets the playing state without restart and the second leads
        // elsewhere, both are used up in this update and the second one acts.
        if (next->route.target == current_.state && !next->route.restart) continue;
        Enter(next->route.target, next->route.fade);
        return;
    }
    // A finished one-shot moves on.
    const AnimatorState& s = StateAt(current_.state);
    int exit = exitState_[static_cast<size_t>(current_.state)];
    // Advance stops a one-shot exactly at its length, so the exit is taken in the same update.
    // Time left over is not carried into the next state.
    if (!s.loop && exit >= 0 && current_.time >= s.clip->length()) Enter(exit, s.exitFade);
}

void Animator::Enter(int state, float fade) {
    // One update enters at most twice: the entry state, then one transition. That makes at most 3
    // notices and 2 spans, which fit the fixed arrays; a further call to Enter would need those
    // sizes checked again.
    if (current_.state >= 0) notices_[noticeCount_++] = {current_.state, false};
    notices_[noticeCount_++] = {state, true};
    if (fade > 0 && current_.state >= 0) {
        // Interrupting a fade: fade on from whatever is showing now.
        if (fading_) {
            // SamplePose has not yet run in this update, so pose_ still holds the blend shown
            // last. Fading from a copy of it avoids a jump and keeps the blend to two poses.
            frozenPose_ = pose_;
            fadeFromFrozen_ = true;
        } else {
            // Must come before current_ is reset below, which would lose the outgoing state and
            // its time.
            source_ = current_;
            fadeFromFrozen_ = false;
        }
        fading_ = true;
        fadeElapsed_ = 0;
        fadeDuration_ = fade;
    } else {
        fading_ = false;
    }
    current_ = {state, 0};
    // A zero-length span, closed at its start, lets events at time 0 fire although the play head
    // has not moved.
    spans_[spanCount_++] = {state, 0, 0, 0, true};
}

void Animator::SamplePose() {
    if (current_.state < 0) return;
    const AnimatorState& s = StateAt(current_.state);
    s.clip->Sample(current_.time, s.loop, pose_);
    if (fading_) {
        // Enter sets fading_ only with a duration above 0, so the division holds. A quarter of the
        // way in, x = 0.25 gives w = 0.0625 * 2.5 = 0.156.
        float x = std::clamp(fadeElapsed_ / fadeDuration_, 0.0f, 1.0f);
        float w = x * x * (3 - 2 * x);  // eases in and out of the blend
        const HumanoidPose* from = &frozenPose_;
        if (!fadeFromFrozen_) {
            const AnimatorState& src = StateAt(source_.state);
            src.clip->Sample(source_.time, src.loop, sourcePose_);
            from = &sourcePose_;
        }
        HumanoidPose::Blend(*from, pose_, w, pose_);
    }
    if (HumanoidRig* rig = rig_.get()) rig->ApplyPose(pose_);
}

bool Animator::StillRunning(uint32_t generation) const {
    // The generation also catches a swap to the very same controller, which comparing pointers
    // would miss. On false, notices not yet delivered are dropped, as the next Update resets the
    // counts.
    return generation == generation_ && controller_ && isActiveAndEnabled();
}

bool Animator::FireEvents() {
    const uint32_t generation = generation_;
    for (size_t n = 0; n < spanCount_; ++n) {
        const EventSpan span = spans_[n];
        // Held here: a callback may edit the clip's events or drop the controller.
        std::shared_ptr<const AnimationClip> clip = StateAt(span.state).clip;
        const bool loop = StateAt(span.state).loop;
        const float length = clip->length();
        // Pass by pass: (from, length], whole passes (0, length], then (0, to].
        for (int pass = 0; pass <= span.wraps; ++pass) {
            // With length 1, from 0.9, to 0.2 and one wrap, pass 0 covers (0.9, 1] and pass 1
            // covers (0, 0.2]. The low end is open because the span before it already included
            // that time.
            const float lo = pass == 0 ? span.from : 0;
            const float hi = pass < span.wraps ? length : span.to;
            const bool closed = pass == 0 && span.includeFrom;
            for (size_t i = 0; i < clip->events().size(); ++i) {
                float e = clip->events()[i].time;
                if (!((closed ? e >= lo : e > lo) && e <= hi)) continue;
                firing_.assign(clip->events()[i].name);
                gameObject()->SendMessage(firing_);
                if (!StillRunning(generation)) return false;
            }
            // Crossing a loop's seam passes its time 0 as well.
            if (!loop || pass == span.wraps) continue;
            // Later passes are open at 0, so an event there would be missed without this scan.
            // Events are sorted by time, so it can stop at the first one past 0.
            for (size_t i = 0; i < clip->events().size() && clip->events()[i].time <= 0; ++i) {
                firing_.assign(clip->events()[i].name);
                gameObject()->SendMessage(firing_);
                if (!StillRunning(generation)) return false;
            }
        }
    }
    return true;
}

bool Animator::Notify() {
    const uint32_t generation = generation_;
    for (size_t n = 0; n < noticeCount_; ++n) {
        const Notice notice = notices_[n];
        firing_.assign(StateAt(notice.state).name);
        // By index: a callback may add listeners.
        for (size_t i = 0; i < listeners_.size(); ++i) {
            if (listeners_[i].index != notice.state) continue;
            Script* s = listeners_[i].script.get();
            if (!s || !s->isActiveAndEnabled()) continue;
            if (notice.enter)
                s->OnAnimationStateEnter(firing_);
            else
                s->OnAnimationStateExit(firing_);
            if (!StillRunning(generation)) return false;
        }
    }
    // Dead entries go after the loop, because erasing inside it would shift the indices in use.
    std::erase_if(listeners_, [](const Listener& l) { return !l.script; });
    return true;
}

void Animator::RunIK() {
    // Weights set earlier in this update, from an event or a state listener, are lost here; goal
    // positions and rotations carry over.
    for (auto& g : ik_) g.positionWeight = g.rotationWeight = 0;

    // Callbacks: this object's live, started scripts, in the order they were added.
    const auto& components = gameObject()->components();
    if (components.size() != scriptsSeen_) {
        scripts_.clear();
        for (const auto& c : components)
            if (auto* s = dynamic_cast<Script*>(c.get())) scripts_.push_back(s);
        scriptsSeen_ = components.size();
    }
    const uint32_t generation = generation_;
    for (size_t i = 0; i < scripts_.size(); ++i) {
        Script* s = scripts_[i];
        if (!s->isActiveAndEnabled() || !s->started()) continue;
        s->OnAnimatorIK(0);
        if (!StillRunning(generation)) return;
    }

    // Limbs: legs first, so hands reaching for the ground see where the body ends up.
    if (!rig_) return;
    Solve(IKGoal::LeftFoot);
    Solve(IKGoal::RightFoot);
    Solve(IKGoal::LeftHand);
    Solve(IKGoal::RightHand);
}

void Animator::Solve(IKGoal goal) {
    const Goal& g = ik_[Index(goal)];
    if (g.positionWeight <= 0 && g.rotationWeight <= 0) return;
    HumanoidRig* rig = rig_.get();
    using B = HumanoidBone;
    // Chain and the way its middle joint bends when the animated limb is straight
    // (in the rig's frame): elbows back and a little out and down, knees forward.
    struct Chain {
        B upper, mid, end;
        glm::vec3 hint;
    };
    // Rows follow the order of IKGoal, since the goal is the index; reordering one means
    // reordering the other.
    static constexpr Chain kChains[kIKGoalCount] = {
        {B::LeftUpperArm, B::LeftForearm, B::LeftHand, {-0.35f, -0.25f, -1}},
        {B::RightUpperArm, B::RightForearm, B::RightHand, {0.35f, -0.25f, -1}},
        {B::LeftThigh, B::LeftShin, B::LeftFoot, {0, 0, 1}},
        {B::RightThigh, B::RightShin, B::RightFoot, {0, 0, 1}},
    };
    const Chain& chain = kChains[Index(goal)];
    Transform* upper = rig->Bone(chain.upper);
    Transform* mid = rig->Bone(chain.mid);
    Transform* end = rig->Bone(chain.end);
    if (!upper || !mid || !end) return;

    if (g.positionWeight > 0 && Finite(g.position)) {
        glm::vec3 animated = end->Position();
        // With weight 0.25, a hand animated at height 1 and a goal at height 2, the target height
        // is 1.25.
        glm::vec3 target = animated + (g.position - animated) * g.positionWeight;
        TwoBoneIK::Solve(*upper, *mid, *end, target, rig->transform().Rotation() * chain.hint);
    }
    // Done after the limb is placed, since turning the upper joints carries the end bone with
    // them. The length test, about 1e-6 and up, keeps an all-zero quaternion from being
    // normalized.
    if (g.rotationWeight > 0) {
        glm::quat r = g.rotation;
        if (std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::isfinite(r.w) &&
            glm::dot(r, r) > 1e-12f)
            end->SetRotation(glm::slerp(end->Rotation(), glm::normalize(r), g.rotationWeight));
    }
}

}  // namespace sp
