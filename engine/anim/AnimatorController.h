// The state machine an Animator plays: states (a clip, looping or not, its
// speed, where a one-shot returns to), trigger transitions with cross-fades,
// and float parameters. Shared by every animator that plays it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace sp {

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;  // shared, so scene data can edit its events in one place
    bool loop = true;                     // starts as the clip's own flag
    float speed = 1;                      // clip seconds per second, >= 0
    std::string speedParameter;           // float parameter multiplying speed; empty for none
    std::string exitState;                // one-shots: played at the clip's end; empty holds the last pose
    float exitFade = 0.2f;                // seconds of cross-fade into exitState, >= 0
};

// SetTrigger(trigger) switches to `target` from whatever state is playing.
struct AnimatorTransition {
    std::string trigger;
    std::string target;
    float fade = 0.15f;    // seconds of cross-fade, >= 0; 0 switches at once
    bool restart = false;  // when already in target: true plays it again from the start, false does nothing
};

class AnimatorController {
public:
    // The first state added is the entry state until SetEntryState says otherwise.
    // The reference is good until the next AddState.
    AnimatorState& AddState(std::string name, std::shared_ptr<AnimationClip> clip);
    void AddTransition(AnimatorTransition transition);
    void SetEntryState(std::string_view name);
    // A float parameter every animator starts with.
    void AddFloat(std::string name, float initialValue);

    // Edits a state in place (nullptr if none has that name); playing animators follow.
    AnimatorState* EditState(std::string_view name);
    const AnimatorState* FindState(std::string_view name) const;
    int StateIndex(std::string_view name) const;  // -1 when none has that name
    int entryState() const { return entry_; }

    const std::vector<AnimatorState>& states() const { return states_; }
    const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
    const std::vector<std::pair<std::string, float>>& floats() const { return floats_; }

    // What SetTrigger(name) does: the first transition on that trigger, else a
    // switch to the state of that name with defaultFade (restarting one-shots,
    // leaving a playing loop alone). False when the trigger leads nowhere.
    struct Route {
        int target = -1;
        float fade = 0;
        bool restart = false;
    };
    bool RouteTrigger(std::string_view trigger, Route& out) const;

    // Seconds of cross-fade for triggers routed by state name, >= 0.
    void SetDefaultFade(float seconds);
    float defaultFade() const { return defaultFade_; }

    // Changes with every edit, so animators know to re-read the controller.
    uint32_t version() const { return version_; }

private:
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> transitions_;
    std::vector<std::pair<std::string, float>> floats_;
    int entry_ = -1;
    float defaultFade_ = 0.15f;
    uint32_t version_ = 1;
};

}  // namespace sp
