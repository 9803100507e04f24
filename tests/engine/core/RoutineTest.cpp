// Routines: first step inside StartRoutine, every kind of wait resuming on the
// right frame, ownership (a routine never outlives its script) and awaiting
// another routine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Script.h"

namespace sp {
namespace {

// Steps an engine by hand and watches coroutines through what they leave behind: strings in a
// trace, flags, and a count of live guards. A bare script component starts a routine, which runs
// at once up to its first wait; after that, calls to Frame drive it on. Because frame times are
// passed in, waits can be checked to the exact frame. The guard count reaches zero when the
// coroutine frames holding the guards are destroyed, which is how the ownership tests tell a freed
// routine from one that is merely parked.
class Host : public Script {};

// Counts live instances, to prove a routine's locals are freed.
struct Guard {
    // The count rises when the body reaches its guard, not when the routine object is made. Since
    // the first step runs inside StartRoutine, the count is already up when that call returns.
    explicit Guard(int& live) : live_(live) { ++live_; }
    ~Guard() { --live_; }
    int& live_;
};

class RoutineTest : public ::testing::Test {
protected:
    Engine engine;
    SceneObject* object = engine.scene().CreateObject("host");
    Host* host = object->AddComponent<Host>();
    std::vector<std::string> trace;

    // Runs frames until `done` or the limit; returns the number of frames run.
    int FramesUntil(const bool& done, float dt, int limit = 1000) {
        // `done` is a reference that a routine sets during Frame, so the loop sees the change on
        // its next test. If it is never set, the result is the limit and the caller's frame count
        // fails instead of the test hanging.
        int n = 0;
        while (!done && n < limit) {
            engine.Frame(dt);
            ++n;
        }
        return n;
    }
};

// `seconds` is copied into the coroutine frame, but `done` stays a reference, so the caller's bool
// must outlive the wait.
Routine WaitSeconds(float seconds, bool& done) {
    co_await Seconds(seconds);
    done = true;
}

TEST_F(RoutineTest, FirstStepRunsInsideStartRoutine) {
    // A lambda's captures live in the closure object, not in the coroutine frame. Here the trace
    // comes in as a parameter; the tests that capture instead keep the closure in a named local
    // for as long as the routine may resume.
    auto body = [](std::vector<std::string>& t) -> Routine {
        t.push_back("first");
        co_await NextFrame();
        t.push_back("second");
    };
    host->StartRoutine(body(trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"first"}));
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
}

TEST_F(RoutineTest, SecondsResumesOnTheFirstFrameAtOrPastTheWait) {
    struct Case {
        float seconds, dt;
        int frames;
    };
    // The wait ends on the first frame whose summed time reaches it: 0.25 s at 0.1 s per frame
    // gives 0.1, 0.2, 0.3, so three frames. Zero and negative waits still take one frame.
    const Case cases[] = {
        {0.5f, 1 / 60.0f, 30}, {1.0f, 0.1f, 10},  {0.25f, 0.1f, 3}, {0.0f, 1 / 60.0f, 1},
        {-1.0f, 1 / 60.0f, 1}, {0.05f, 0.02f, 3}, {2.0f, 0.5f, 20},  // a 0.5 s stall is clamped to 0.1 s
    };
    for (const Case& c : cases) {
        bool done = false;
        host->StartRoutine(WaitSeconds(c.seconds, done));
        // Even a zero wait suspends, so nothing is done before a frame runs.
        EXPECT_FALSE(done);
        EXPECT_EQ(FramesUntil(done, c.dt), c.frames) << "Seconds(" << c.seconds << ") at dt " << c.dt;
    }
}

TEST_F(RoutineTest, NextFixedStepWaitsForAPhysicsStep) {
    // 1/60 s frames: fixed steps (0.02 s) land in frames 2, 3, 4, 6, ... not in frame 1.
    int resumedAtFrame = -1;
    auto body = [&]() -> Routine {
        co_await NextFixedStep();
        // Recording the frame number from inside the routine shows when it resumed, not just that
        // it did; -1 means not yet.
        resumedAtFrame = static_cast<int>(engine.time().frameCount);
    };
    host->StartRoutine(body());
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(resumedAtFrame, -1);
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(resumedAtFrame, 2) << "resumed inside the second frame's fixed step";
    // Two frames add up to 0.0333 s, which holds one 0.02 s step and leaves 0.0133 s over.
    EXPECT_EQ(engine.time().fixedStepCount, 1u);
}

TEST_F(RoutineTest, UntilTweenAndUntilPredicate) {
    Tween move = engine.tweens().Move(object->transform, glm::vec3(0, 0, 5), 0.1f);
    bool tweenDone = false, flagDone = false, flag = false;
    auto waitTween = [&]() -> Routine {
        co_await Until(move);
        tweenDone = true;
    };
    auto waitFlag = [&]() -> Routine {
        // The predicate is a named local, so it lives in the coroutine frame and stays valid
        // across the suspension.
        auto isSet = [&] { return flag; };
        co_await Until(isSet);
        flagDone = true;
    };
    host->StartRoutine(waitTween());
    host->StartRoutine(waitFlag());
    // 0.1 s at 0.02 s per frame is five frames. The flag routine is waiting through the same
    // frames and must not be woken by the tween's end.
    EXPECT_EQ(FramesUntil(tweenDone, 0.02f), 5);
    EXPECT_EQ(object->transform.Position(), glm::vec3(0, 0, 5)) << "resumed after the tween's last step";
    engine.Frame(0.02f);
    EXPECT_FALSE(flagDone);
    // Setting the flag resumes nothing by itself; the predicate is seen to hold during the next
    // frame.
    flag = true;
    engine.Frame(0.02f);
    EXPECT_TRUE(flagDone);
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEndThenContinues) {
    auto child = [&](int n) -> Routine {
        trace.push_back("child start " + std::to_string(n));
        co_await Seconds(0.1f);
        trace.push_back("child end " + std::to_string(n));
    };
    auto parent = [&]() -> Routine {
        trace.push_back("parent start");
        Routine first = child(1);  // named first: see the note on lambdas in co_await
        co_await std::move(first);
        trace.push_back("between");
        co_await child(2);
        trace.push_back("parent end");
    };
    host->StartRoutine(parent());
    EXPECT_EQ(trace, (std::vector<std::string>{"parent start", "child start 1"}));
    // Five frames make up the child's 0.1 s. Child 2 starts its own wait only in the fifth, so it
    // needs the next five frames to end.
    for (int i = 0; i < 5; ++i) engine.Frame(0.02f);
    EXPECT_EQ(trace, (std::vector<std::string>{"parent start", "child start 1", "child end 1", "between",
                                               "child start 2"}))
        << "the parent continues in the same frame its child ends";
    for (int i = 0; i < 5; ++i) engine.Frame(0.02f);
    EXPECT_EQ(trace.back(), "parent end");
    // Finished routines leave the live count, the awaited children included.
    EXPECT_EQ(engine.routines().LiveCount(), 0u);
}

TEST_F(RoutineTest, AChildThatEndsInItsFirstStepDoesNotSuspendTheParent) {
    auto quick = [&]() -> Routine {
        trace.push_back("quick");
        // With no co_await in the body, this co_return is what makes the lambda a coroutine.
        co_return;
    };
    auto parent = [&]() -> Routine {
        co_await quick();
        trace.push_back("after");
        co_await NextFrame();
    };
    host->StartRoutine(parent());
    // No frame has run yet: the child's end and the parent's next line both happened inside
    // StartRoutine.
    EXPECT_EQ(trace, (std::vector<std::string>{"quick", "after"}));
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheOwnerFreesTheRoutine) {
    int live = 0, resumed = 0;
    auto body = [&]() -> Routine {
        Guard g(live);
        // The loop never ends by itself, so the guard can only go when the coroutine frame is
        // destroyed.
        while (true) {
            co_await Seconds(0.05f);
            ++resumed;
        }
    };
    host->StartRoutine(body());
    EXPECT_EQ(live, 1);
    object->SetActive(false);
    EXPECT_EQ(live, 0) << "the frame and its locals are freed at deactivation";
    object->SetActive(true);
    // Ten frames cover 0.2 s, several times the 0.05 s wait, so a surviving routine would have
    // resumed.
    for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
    EXPECT_EQ(resumed, 0) << "reactivation does not bring it back";

    host->StartRoutine(body());
    EXPECT_EQ(live, 1);
    engine.scene().Destroy(object);
    engine.Frame(0.02f);
    EXPECT_EQ(live, 0);
}

TEST_F(RoutineTest, HidingAParentStopsAChildObjectsRoutines) {
    SceneObject* child = engine.scene().CreateObject("child", &object->transform);
    Host* childHost = child->AddComponent<Host>();
    int live = 0;
    auto body = [&]() -> Routine {
        Guard g(live);
        co_await Seconds(10);
    };
    childHost->StartRoutine(body());
    // Only the parent is switched off and no frame runs, so the child's routine must be freed
    // within this call.
    object->SetActive(false);
    EXPECT_EQ(live, 0);
}

TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
    int live = 0;
    bool afterDeactivate = false, resumedLater = false;
    auto body = [&]() -> Routine {
        Guard g(live);
        co_await NextFrame();
        // The routine is executing here, so its frame cannot be destroyed under it; the guard goes
        // once the step reaches its next wait.
        object->SetActive(false);
        afterDeactivate = true;  // the step runs to its wait
        co_await NextFrame();
        resumedLater = true;
    };
    host->StartRoutine(body());
    engine.Frame(0.02f);
    EXPECT_TRUE(afterDeactivate);
    EXPECT_EQ(live, 0);
    object->SetActive(true);
    engine.Frame(0.02f);
    EXPECT_FALSE(resumedLater);
}

TEST_F(RoutineTest, StoppingAParentStopsTheChildItAwaits) {
    int live = 0;
    auto child = [&]() -> Routine {
        Guard g(live);
        co_await Seconds(10);
    };
    auto parent = [&]() -> Routine {
        Guard g(live);
        co_await child();
    };
    RoutineId id = host->StartRoutine(parent());
    // One guard in the parent and one in the child, which has already started through the parent's
    // await.
    EXPECT_EQ(live, 2);
    host->StopRoutine(id);
    EXPECT_EQ(live, 0);
    EXPECT_EQ(engine.routines().LiveCount(), 0u);
}

TEST_F(RoutineTest, OnAnInactiveObjectItDoesNotRunAndSaysSo) {
    object->SetActive(false);
    bool ran = false;
    auto body = [&]() -> Routine {
        ran = true;
        co_return;
    };
    RoutineId id = host->StartRoutine(body());
    EXPECT_FALSE(ran);
    // A refused start returns an id that tests false.
    EXPECT_FALSE(id);
    EXPECT_TRUE(engine.log().Contains("object 'host' is inactive"));
}

TEST_F(RoutineTest, DestroyingTheEngineFreesSuspendedRoutines) {
    // Declared outside the block because the guard's destructor writes to it while the engine is
    // being destroyed. The guard refers to this int directly, so the closure being gone by then
    // does not matter.
    int live = 0;
    {
        Engine other;
        Host* h = other.scene().CreateObject("h")->AddComponent<Host>();
        auto body = [&]() -> Routine {
            Guard g(live);
            co_await Seconds(100);
        };
        h->StartRoutine(body());
        EXPECT_EQ(live, 1);
    }
    EXPECT_EQ(live, 0);
}

}  // namespace
}  // namespace sp
