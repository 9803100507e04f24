// Plays an AnimatorController on a humanoid rig: states, triggers, float
// parameters, cross-fades, animation events, state enter/exit notifications and
// an IK pass for hands and feet. The AnimatorSystem updates it once per frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/HumanoidPose.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace sp {

class AnimatorSystem;
class HumanoidRig;
class Script;

enum class IKGoal : int { LeftHand, RightHand, LeftFoot, RightFoot };
inline constexpr size_t kIKGoalCount = 4;

// The animator component. Choices worth knowing:
// - A trigger stays set until a transition consumes it or ResetTrigger clears
//   it, so one that leads nowhere (no transition, no state of its name) stays
//   set. When several are set, the one set first acts this update; the
//   rest wait for the next. A trigger for the state already playing (or being
//   faded into) is consumed and does nothing, unless its transition restarts.
// - A state entered during an update starts at time 0 and advances from the
//   next update. Its events at time 0 fire as it is entered.
// - An event fires when the play head passes its time: once per pass, also
//   across a loop's wrap and when one large step jumps over it. A state being
//   faded out fires no more events.
// - Play, CrossFade and triggers act at the next update, never in the middle of one.
// - Disabling the animator pauses it where it is; enabling resumes.
// - The IK pass calls OnAnimatorIK(0) on this object's live, started scripts.
//   Goal weights drop to 0 before every pass: a goal acts only in passes where
//   a callback sets its weight.
// - Needs the AnimatorSystem in the engine before the first Animator is added.
class Animator : public Component {
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);
    ~Animator() override;

    // A new controller starts again from its entry state at the next update.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }

    // The rig it drives: by default the first HumanoidRig on this object or
    // below, looked up at the first update. Rebind looks again.
    void SetRig(HumanoidRig* rig);
    void Rebind();
    HumanoidRig* rig() const { return rig_.get(); }

    float speed = 1;  // multiplies every state's speed, >= 0

    // Triggers and parameters. Names are matched without allocating; only a
    // name never seen before costs a small allocation.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;  // 0 for a parameter never set nor declared

    // Switches at the next update, at once or with a cross-fade; false (and no
    // change) when the controller has no such state.
    bool Play(std::string_view state);
    bool CrossFade(std::string_view state, float fadeSeconds);

    // The state playing (the one being faded into, during a cross-fade).
    std::string_view CurrentState() const;
    float CurrentStateTime() const { return current_.time; }  // seconds into its clip
    float NormalizedTime() const;                             // 0..1 over the clip's length
    bool IsInTransition() const { return fading_; }
    // The pose last sampled, before IK.
    const HumanoidPose& pose() const { return pose_; }

    // `script` hears OnAnimationStateEnter/Exit(state) when that state of the
    // controller is entered or left. Held by Ref: a destroyed script drops out.
    void AddStateListener(std::string state, Script& script);

    // IK goals, set from OnAnimatorIK. World space; weights 0..1.
    void SetIKPosition(IKGoal goal, glm::vec3 worldPosition);
    void SetIKPositionWeight(IKGoal goal, float weight);
    void SetIKRotation(IKGoal goal, glm::quat worldRotation);
    void SetIKRotationWeight(IKGoal goal, float weight);
    glm::vec3 GetIKPosition(IKGoal goal) const { return ik_[Index(goal)].position; }
    float GetIKPositionWeight(IKGoal goal) const { return ik_[Index(goal)].positionWeight; }

    // One animation update of `dt` seconds, in this order: state time,
    // transitions, pose sampling and cross-fade, events, state exit/enter
    // notifications, the IK pass. The AnimatorSystem calls it every frame.
    void Update(float dt);

private:
    struct Playhead {
        int state = -1;
        float time = 0;  // seconds into the state's clip
    };
    struct TriggerSlot {
        std::string name;
        bool set = false;
        uint32_t order = 0;  // when it was set, for first-set-first-served
        AnimatorController::Route route;
        bool routed = false;
    };
    struct FloatSlot {
        std::string name;
        float value = 0;
    };
    // A stretch of a state's clip the play head crossed this update.
    struct EventSpan {
        int state = -1;
        float from = 0;
        float to = 0;
        int wraps = 0;             // loop passes completed inside the stretch
        bool includeFrom = false;  // entering: events at `from` fire too
    };
    struct Notice {
        int state;
        bool enter;
    };
    struct Listener {
        std::string state;
        int index = -1;
        Ref<Script> script;
    };
    struct Goal {
        glm::vec3 position{0};
        glm::quat rotation{1, 0, 0, 0};
        float positionWeight = 0;
        float rotationWeight = 0;
    };

    static size_t Index(IKGoal g) { return static_cast<size_t>(g); }

    void OnAttached() override;
    void BeforeDestroy() override;

    // Phases of Update.
    void Link();
    void AdvanceTime(float dt);
    void ChooseTransition();
    void SamplePose();
    bool FireEvents();
    bool Notify();
    void RunIK();

    void Enter(int state, float fade);
    float StateRate(int state) const;
    float Advance(Playhead& head, float dt, int* wraps, bool* finished) const;
    const AnimatorState& StateAt(int index) const {
        return controller_->states()[static_cast<size_t>(index)];
    }
    TriggerSlot* FindTrigger(std::string_view name);
    const TriggerSlot* FindTrigger(std::string_view name) const;
    bool StillRunning(uint32_t generation) const;
    void Solve(IKGoal goal);

    AnimatorSystem* system_ = nullptr;
    std::shared_ptr<const AnimatorController> controller_;
    uint32_t linkedVersion_ = 0;
    uint32_t generation_ = 0;  // bumps on SetController, so a callback that swaps it stops the update
    Ref<HumanoidRig> rig_;
    bool rigLookup_ = true;

    // Playback.
    Playhead current_;
    Playhead source_;  // the state being faded out, unless fading from a frozen pose
    bool fading_ = false;
    bool fadeFromFrozen_ = false;
    float fadeElapsed_ = 0;   // seconds
    float fadeDuration_ = 0;  // seconds, > 0 while fading
    int pendingState_ = -1;   // from Play/CrossFade
    float pendingFade_ = 0;

    // Parameters and links into the controller.
    std::vector<TriggerSlot> triggers_;
    uint32_t triggerClock_ = 0;
    std::vector<FloatSlot> floats_;
    std::vector<int> speedParameter_;  // per state: index into floats_, or -1
    std::vector<int> exitState_;       // per state: state index, or -1

    // Per-update scratch, sized once.
    HumanoidPose pose_;
    HumanoidPose sourcePose_;
    HumanoidPose frozenPose_;
    std::array<EventSpan, 3> spans_{};
    size_t spanCount_ = 0;
    std::array<Notice, 4> notices_{};
    size_t noticeCount_ = 0;
    std::string firing_;  // the event being fired, copied so edits to the clip cannot pull it away

    std::vector<Listener> listeners_;
    std::vector<Script*> scripts_;  // this object's scripts, for the IK pass
    size_t scriptsSeen_ = 0;        // component count when scripts_ was gathered
    std::array<Goal, kIKGoalCount> ik_{};
};

}  // namespace sp
