/*
 * Runs coroutines cooperatively from the main loop. Start runs a routine to its first wait;
 * await_suspend records in the promise what it waits for, and the Run phases later scan the
 * entries, test Ready and resume through Step. Step retires a routine that ended or was cancelled,
 * and a finished child resumes its waiter. The entries own the frames, and a retired one keeps its
 * place with a null handle until Compact, so indices stay valid during a scan.
 */
#include "engine/core/Routine.h"

#include <cstdio>
#include <exception>

#include "engine/core/Script.h"

namespace sp {

void Routine::promise_type::unhandled_exception() {
    std::fputs("fatal: a routine threw; game code reports errors without exceptions\n", stderr);
    std::terminate();
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

ChildAwaiter Routine::promise_type::await_transform(Routine child) {
    Handle h = child.Release();
    // Without a scheduler or owner the child is destroyed before it runs, and the null child lets
    // the parent carry straight on unless it was cancelled.
    if (!h || !scheduler || !owner) {
        if (h) h.destroy();
        return {nullptr, this};
    }
    return {scheduler->Launch(h, *owner, 0), this};
}

void ChildAwaiter::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::Child;
    p.child = child;
    // The child is null here when it ended at once but the parent was cancelled meanwhile;
    // suspending anyway lets Step destroy the parent's frame.
    if (child) child->waiter = &p;
}

void Seconds::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    // A zero or negative wait becomes a frame wait, so it cannot resume until the frame counter
    // moves on.
    if (seconds <= 0) {
        p.wait = Routine::WaitKind::Frame;
        p.afterCount = p.scheduler->frameCount();
    } else {
        p.wait = Routine::WaitKind::Seconds;
        p.wakeTime = p.scheduler->now() + seconds;
    }
}

void NextFrame::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::Frame;
    p.afterCount = p.scheduler->frameCount();
}

void NextFixedStep::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::FixedStep;
    p.afterCount = p.scheduler->fixedStepCount();
}

void UntilTween::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::Tween;
    p.tween = tween;
}

void UntilPredicate::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::Predicate;
    p.predicate = &predicate;
}

Routines::~Routines() {
    Clear();
}

void Routines::Clear() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
    entries_.clear();
    liveCount_ = 0;
}

RoutineId Routines::Start(Script& owner, Routine routine) {
    uint32_t id = nextId_++;
    // On wrap-around 0 is skipped, because it means no routine.
    if (nextId_ == 0) nextId_ = 1;
    Launch(routine.Release(), owner, id);
    return RoutineId{id};
}

Routine::promise_type* Routines::Launch(Routine::Handle h, Script& owner, uint32_t id) {
    auto& p = h.promise();
    // Must be set before Step: the body may await at once, and the awaitables read the scheduler
    // from the promise.
    p.scheduler = this;
    p.owner = &owner;
    entries_.push_back({h, &owner, id});
    ++liveCount_;
    // Step may destroy the frame that holds p, so its address is passed on only when the routine
    // is still waiting.
    return Step(h) ? &p : nullptr;
}

size_t Routines::IndexOf(const Routine::promise_type* p) const {
    for (size_t i = entries_.size(); i-- > 0;)
        if (entries_[i].handle && &entries_[i].handle.promise() == p) return i;
    return entries_.size();
}

bool Routines::Step(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = Routine::WaitKind::None;
    p.running = true;
    h.resume();
    p.running = false;
    if (!p.cancelled && !p.done) return true;

    // Read before Kill, which destroys the frame holding p. A cancelled routine does not resume
    // its waiter.
    Routine::promise_type* waiter = p.cancelled ? nullptr : p.waiter;
    size_t index = IndexOf(&p);
    if (index < entries_.size()) Kill(index);
    // A finished child hands control straight back to the routine awaiting it.
    if (waiter && !waiter->cancelled && waiter->wait == Routine::WaitKind::Child) {
        waiter->child = nullptr;
        // If this waiter finishes too, its own waiter resumes in the same call, so a chain of
        // awaits unwinds without waiting a frame.
        Step(Routine::Handle::from_promise(*waiter));
    }
    return false;
}

void Routines::Kill(size_t index) {
    Entry& e = entries_[index];
    if (!e.handle) return;
    auto& p = e.handle.promise();
    if (p.running) {
        // Destroying a frame that is executing is undefined: finish it when it suspends.
        p.cancelled = true;
        return;
    }
    Routine::Handle h = e.handle;
    // Marked dead before the frame is destroyed, so a Stop called from a local's destructor cannot
    // kill it twice.
    e.handle = nullptr;
    --liveCount_;
    if (p.waiter) p.waiter->child = nullptr;
    if (p.child) {
        size_t childIndex = IndexOf(p.child);
        // A running child is only marked cancelled below and retired after this frame is gone, so
        // its link back must be cleared now.
        p.child->waiter = nullptr;
        if (childIndex < entries_.size()) Kill(childIndex);
    }
    h.destroy();
}

void Routines::Stop(RoutineId id) {
    if (!id) return;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].handle && entries_[i].id == id.value) {
            Kill(i);
            return;
        }
}

void Routines::StopAll(const Script& owner) {
    // Awaited children share the owner; those already killed with their parent have a null handle
    // and are skipped.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].handle && entries_[i].owner == &owner) Kill(i);
}

bool Routines::Ready(const Routine::promise_type& p) const {
    switch (p.wait) {
        case Routine::WaitKind::Frame:
            // Strictly greater: a wait recorded at count 10 is ready from count 11.
            return frameCount_ > p.afterCount;
        case Routine::WaitKind::Seconds:
            // The tolerance absorbs rounding: a wake time of 2.0 is met at 1.9999995.
            return time_ + 1e-6 >= p.wakeTime;
        case Routine::WaitKind::FixedStep:
            return fixedStepCount_ > p.afterCount;
        case Routine::WaitKind::Tween:
            return !p.tween.IsActive();
        case Routine::WaitKind::Predicate:
            return (*p.predicate)();
        case Routine::WaitKind::Child:
        case Routine::WaitKind::None:
            // Not polled: Step resumes the parent when its child finishes.
            return false;
    }
    return false;
}

template <class Pred>
void Routines::RunPhase(Pred inPhase) {
    // By index: resumed routines may start others, which are appended.
    for (size_t i = 0; i < entries_.size(); ++i) {
        // Copied out because a resumed routine may start others and so reallocate entries_.
        Routine::Handle h = entries_[i].handle;
        if (!h) continue;
        auto& p = h.promise();
        // The phase test comes before Ready, so predicates are called only in the frame phase.
        if (p.running || p.cancelled || !inPhase(p.wait) || !Ready(p)) continue;
        Step(h);
    }
}

void Routines::RunFixedStepWaits() {
    RunPhase([](Routine::WaitKind k) { return k == Routine::WaitKind::FixedStep; });
}

void Routines::RunFrameWaits() {
    RunPhase([](Routine::WaitKind k) {
        return k == Routine::WaitKind::Frame || k == Routine::WaitKind::Seconds ||
               k == Routine::WaitKind::Predicate;
    });
}

void Routines::RunTweenWaits() {
    RunPhase([](Routine::WaitKind k) { return k == Routine::WaitKind::Tween; });
}

void Routines::Compact() {
    if (liveCount_ == entries_.size()) return;
    // Shifts later entries down while keeping start order, so it must not run while a scan, Step
    // or Kill is using an index.
    std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

}  // namespace sp
