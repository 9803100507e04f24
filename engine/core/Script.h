// Game behaviour attached to a scene object. The engine calls these in this order:
//
//  1. OnCreate when the script is added to an object active in the hierarchy, or
//     else at the object's first activation; OnEnable right after it and at every
//     later activation. OnDisable at once on every deactivation, also when a parent
//     is hidden (parent first, then children in order), and before OnDestroy.
//  2. Start once, before the script's first Update. A script that goes live during
//     a frame's Start phase starts in that phase; one that goes live later in the
//     frame (made by an Update) starts next frame and misses this frame's Update.
//     A script whose object (or a parent) is already destroyed when its turn
//     comes never starts: a copy that removes itself in OnCreate changes nothing.
//  3. Each frame, in this order:
//       input is read
//       fixed steps, 0.02 s each, as many as elapsed time needs; in each:
//           FixedUpdate -> physics step -> OnTriggerEnter / OnTriggerStay /
//           OnTriggerExit / OnCollisionEnter -> routines waiting for NextFixedStep
//       Start for scripts that have not started
//       Update
//       systems that follow Update (navigation agents, then UI presses)
//       routines waiting for a frame, for seconds or for a predicate
//       Repeat operations that are due
//       tweens advance, then routines waiting for a tween
//       animation: state updates, animation events, OnAnimationStateEnter/Exit,
//           then the IK pass with OnAnimatorIK
//       LateUpdate
//       deferred destroys: OnDisable (if live) and OnDestroy, children first
//  4. OnApplicationPause(true/false) and OnApplicationQuit when the application says so.
//
// Systems (Engine::AddSystem) run their hooks in the order they were added: the
// game adds physics (fixed step), navigation and UI (after Update), animation
// (after the tweens) and render data, in that order, so a UI press is seen after
// the agents have moved and before any routine of the frame resumes.
//
// Repeat(operation, delay, interval): the first call comes in the first frame
// whose clock has reached now + delay, in the Repeat phase above; later calls
// keep to the schedule start + delay + k * interval, one call per frame at
// most (a frame longer than the interval catches up over the next frames
// rather than calling twice). An interval of 0 calls once per frame. Repeats
// run whether or not the object is active, stop when the script is destroyed
// or calls CancelRepeats.
//
// UI elements: a button's press (a pointer released over the button it went
// down on, or UiButton::Press) runs in the UI phase after Update, calling the
// named operation of the scripts on the button's own object, else a callback
// of its Canvas, else one of the UiSystem (see UiButton.h). Changes scripts make
// to UI elements (texts, fills, images, activating screens) take effect at once
// and are drawn with the rest of the frame.
//
// Within one phase scripts run in the order they were added. Destroying an
// object during a frame removes it at the end of that frame; until then it keeps
// running. Deactivating an object inside one of its own callbacks takes effect at
// once: OnDisable runs inside the SetActive call, its routines are destroyed as
// soon as they are suspended, and it receives no further callbacks this frame.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace sp {

class Collider;
struct Collision;
class Input;
class Log;
class Random;
struct Time;

class Script : public Component {
public:
    // Lifecycle, in the order above. All optional.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Contacts, delivered after each physics step to the scripts of both objects.
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}

    // Animation: the IK pass (once per animation update, after the pose) and the
    // states of this object's controller being entered and left.
    virtual void OnAnimatorIK(int /*layer*/) {}
    virtual void OnAnimationStateEnter(std::string_view /*state*/) {}
    virtual void OnAnimationStateExit(std::string_view /*state*/) {}

    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Starts a routine owned by this script; its first step runs inside the call.
    // On an inactive object the routine does not run and the log says so.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Calls `operation` after `delay` seconds and then every `interval` seconds,
    // whether or not the object is active, until the script is destroyed.
    void Repeat(std::function<void()> operation, float delay, float interval);
    void CancelRepeats();

    // Named operations, reached by UI buttons and animation events.
    void DefineOperation(std::string name, std::function<void()> operation);
    bool InvokeOperation(std::string_view name);
    bool DefinesOperation(std::string_view name) const;

    // Shorthands for the engine's services.
    const Time& time() const;
    float deltaTime() const;
    Input& input() const;
    Log& log() const;
    Random& random() const;
    Tweens& tweens() const;

    bool started() const { return started_; }
    bool created() const { return created_; }

protected:
    Script() = default;

private:
    friend class Scene;
    void BecameLive() override;
    void BecameDormant() override;
    void BeforeDestroy() override;

    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    std::vector<std::pair<std::string, std::function<void()>>> operations_;
};

}  // namespace sp
