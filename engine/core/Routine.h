// Timed routines: C++20 coroutines that a script starts and owns.
//
//   Routine Spawner::Cycle() {
//       while (true) {
//           co_await Seconds(delay);
//           ...
//       }
//   }
//   StartRoutine(Cycle());
//
// - StartRoutine runs the first step inside the call.
// - Waits: Seconds(t) (t <= 0 resumes next frame), NextFrame(), NextFixedStep(),
//   Until(tween), Until(predicate), and co_await of another Routine, which runs
//   that routine to its end (it belongs to the same script).
// - A routine dies with its owner: deactivating or destroying the script's object
//   destroys the coroutine frame, locals included.
// - The scheduler resumes routines from the main loop, never from inside another
//   routine's await_suspend.
// - A routine belongs to the script whose StartRoutine ran it, not to the object
//   its code is a member of. When one script runs another's member routine (a
//   ball running the level manager's CallSound, say), the routine lives as long
//   as the starter, and the member's `this` may be gone after any wait. Such a
//   routine guards itself: it touches its own object only before its first
//   wait, or it holds a Ref to itself (and to every other object it uses) and
//   returns when the Ref reads empty after a wait:
//
//       Routine LevelManager::FadeOut(Ref<UiImage> image) {
//           Ref<LevelManager> self(this);
//           co_await Seconds(0.5f);
//           if (!self || !image) co_return;  // either may have gone meanwhile
//           ...
//       }
//
//   Work that must outlive the starter goes on the owner's own routine:
//   StartRoutine(...) called on the member's script, as CallSound does for its gate.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Tween.h"

namespace sp {

class Script;
class Routines;

struct ChildAwaiter;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind : uint8_t { None, Frame, Seconds, FixedStep, Tween, Predicate, Child };

    struct promise_type {
        Routines* scheduler = nullptr;
        Script* owner = nullptr;
        WaitKind wait = WaitKind::None;
        double wakeTime = 0;      // Seconds: game time to resume at
        uint64_t afterCount = 0;  // Frame / FixedStep: resume once the counter passes this
        Tween tween;              // Tween: resume once it is no longer active
        const std::function<bool()>* predicate = nullptr;  // Predicate: lives in the awaiter
        promise_type* child = nullptr;                     // Child: the routine being awaited
        promise_type* waiter = nullptr;                    // the routine awaiting this one
        bool running = false;
        bool cancelled = false;
        bool done = false;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();

        // Awaiting a routine starts it here, in the awaiting body, so the child's
        // first step runs at once without resuming it from inside await_suspend.
        ChildAwaiter await_transform(Routine child);
        template <class Awaitable>
        Awaitable&& await_transform(Awaitable&& awaitable) {
            return static_cast<Awaitable&&>(awaitable);
        }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    friend class Routines;
    explicit Routine(Handle h) : handle_(h) {}
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }
    Handle handle_ = nullptr;
};

struct ChildAwaiter {
    Routine::promise_type* child;  // null when the child already ended
    Routine::promise_type* parent;
    bool await_ready() const noexcept { return !child && !parent->cancelled; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Identifies a started routine so its owner can stop it; 0 is none.
struct RoutineId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
};

// Awaitables.
struct Seconds {
    explicit Seconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct UntilTween {
    Tween tween;
    bool await_ready() const { return !tween.IsActive(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Checked when awaited (true goes straight on), then once per frame after Update.
struct UntilPredicate {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline UntilTween Until(Tween tween) {
    return {tween};
}
inline UntilPredicate Until(std::function<bool()> predicate) {
    return {std::move(predicate)};
}

// The scheduler. The Engine owns one and runs its phases in the frame order.
class Routines {
public:
    Routines(const double& time, const uint64_t& frameCount, const uint64_t& fixedStepCount)
        : time_(time), frameCount_(frameCount), fixedStepCount_(fixedStepCount) {}
    ~Routines();

    // Takes ownership and runs the first step now. The caller has checked the owner is live.
    RoutineId Start(Script& owner, Routine routine);
    void Stop(RoutineId id);
    void StopAll(const Script& owner);
    // Destroys every routine frame, without resuming any.
    void Clear();
    size_t LiveCount() const { return liveCount_; }

    // Loop phases.
    void RunFixedStepWaits();
    void RunFrameWaits();
    void RunTweenWaits();
    void Compact();

    double now() const { return time_; }
    uint64_t frameCount() const { return frameCount_; }
    uint64_t fixedStepCount() const { return fixedStepCount_; }

private:
    struct Entry {
        Routine::Handle handle;  // null once retired
        Script* owner;
        uint32_t id;  // 0 for awaited children, which stop with their parent
    };
    friend struct Routine::promise_type;
    // Registers a fresh routine and runs its first step; returns it if it is still alive.
    Routine::promise_type* Launch(Routine::Handle h, Script& owner, uint32_t id);
    // Resumes one step, then retires it if it ended or was cancelled meanwhile.
    // Returns whether it is still waiting.
    bool Step(Routine::Handle h);
    void Kill(size_t index);
    bool Ready(const Routine::promise_type& p) const;
    template <class Pred>
    void RunPhase(Pred inPhase);
    size_t IndexOf(const Routine::promise_type* p) const;

    const double& time_;
    const uint64_t& frameCount_;
    const uint64_t& fixedStepCount_;
    std::vector<Entry> entries_;  // start order; dead entries have a null handle until Compact
    size_t liveCount_ = 0;
    uint32_t nextId_ = 1;
};

}  // namespace sp
