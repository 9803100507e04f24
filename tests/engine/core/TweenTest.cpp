// Tweens: goals reached on time, eases, jump arcs, shortest-way rotation,
// delays, callbacks, and death with the target.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/Engine.h"

namespace sp {
namespace {

// Starts tweens on one scene object, runs a counted number of frames and compares the pose with
// values worked out by hand. With the usual 0.02 s frame, five frames are 0.1 s, so durations are
// picked to end on a whole frame and can be sampled at half or a quarter of their length.
// Completion callbacks add to a counter or set a flag, which shows whether and how often they ran.
// Handles are kept past the end of their tween to check that they turn inactive.
class TweenTest : public ::testing::Test {
protected:
    Engine engine;
    SceneObject* object = engine.scene().CreateObject("target");
    Transform& t = object->transform;
    void Run(int frames, float dt = 0.02f) {
        for (int i = 0; i < frames; ++i) engine.Frame(dt);
    }
};

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so OutBounce must stay the last ease; one added after it would not
    // be covered.
    for (int e = 0; e <= static_cast<int>(Ease::OutBounce); ++e) {
        EXPECT_NEAR(ApplyEase(static_cast<Ease>(e), 0), 0, 1e-5) << "ease " << e;
        EXPECT_NEAR(ApplyEase(static_cast<Ease>(e), 1), 1, 1e-5) << "ease " << e;
    }
    EXPECT_FLOAT_EQ(ApplyEase(Ease::Linear, 0.25f), 0.25f);
    // OutQuad is 1 - (1 - t)^2, so 0.5 gives 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(ApplyEase(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(ApplyEase(Ease::InOutSine, 0.5f), 0.5f);
    EXPECT_GT(ApplyEase(Ease::OutBack, 0.7f), 1.0f) << "OutBack overshoots";
}

TEST_F(TweenTest, MoveReachesItsGoalAtItsDurationWithTheDefaultEase) {
    t.SetPosition({0, 0, 0});
    // No ease is set, so half the time should cover 0.75 of the 10 units, which is 7.5.
    Tween move = engine.tweens().Move(t, {10, 0, 0}, 0.2f);
    Run(5);  // halfway in time
    EXPECT_NEAR(t.Position().x, 7.5f, 1e-3) << "OutQuad is the default";
    EXPECT_TRUE(move.IsActive());
    Run(5);
    ExpectNear(t.Position(), {10, 0, 0});
    EXPECT_FALSE(move.IsActive());
}

TEST_F(TweenTest, LocalMoveAndScaleWorkUnderAParent) {
    SceneObject* parent = engine.scene().CreateObject("parent");
    parent->transform.SetPosition({0, 0, 30});
    t.SetParent(&parent->transform, false);
    engine.tweens().LocalMove(t, {1, 2, 3}, 0.1f).SetEase(Ease::Linear);
    // Runs on the same transform as the move above; position and scale tweens must not cancel each
    // other.
    engine.tweens().Scale(t, {2, 2, 2}, 0.1f);
    Run(5);
    ExpectNear(t.LocalPosition(), {1, 2, 3});
    // The parent sits at z 30 and is not rotated, so local z 3 becomes world z 33.
    ExpectNear(t.Position(), {1, 2, 33});
    ExpectNear(t.LocalScale(), {2, 2, 2});
}

TEST_F(TweenTest, JumpHopsAndLands) {
    // Two hops of height 2 share 0.4 s, or 20 frames, so a hop takes ten. The ground movement is
    // linear: a quarter of the time gives x = 1.
    engine.tweens().Jump(t, {4, 0, 0}, 2.0f, 2, 0.4f).SetEase(Ease::Linear);
    Run(5);  // t = 0.25: top of the first hop
    EXPECT_NEAR(t.Position().y, 2.0f, 1e-3);
    EXPECT_NEAR(t.Position().x, 1.0f, 1e-3);
    Run(5);  // t = 0.5: between hops, on the ground
    EXPECT_NEAR(t.Position().y, 0.0f, 1e-3);
    Run(10);
    ExpectNear(t.Position(), {4, 0, 0});
}

TEST_F(TweenTest, RotationTakesTheShortestWay) {
    t.SetEulerAngles({0, 10, 0});
    // From 10 to 350 the short way is 20 degrees back, so halfway is 10 degrees back, at 0.
    engine.tweens().Rotate(t, glm::vec3(0, 350, 0), 0.2f).SetEase(Ease::Linear);
    Run(5);
    EXPECT_NEAR(t.EulerAngles().y, 0.0f, 0.01f) << "10 -> 350 goes back through 0, not forward through 180";
    Run(5);
    EXPECT_NEAR(t.EulerAngles().y, 350.0f, 0.01f);
}

TEST_F(TweenTest, DelayCallbackAndTheStartPoseTakenAfterTheDelay) {
    int completed = 0;
    engine.tweens().Move(t, {0, 0, 1}, 0.1f).SetDelay(0.1f).OnComplete([&] { ++completed; });
    // These five frames use up just the 0.1 s delay; the next five are the move itself.
    Run(5);
    t.SetPosition({0, 5, 0});  // moved during the delay: the tween starts from here
    Run(5);
    EXPECT_EQ(completed, 1);
    ExpectNear(t.Position(), {0, 0, 1});
    Run(5);
    EXPECT_EQ(completed, 1) << "the callback runs once";
}

TEST_F(TweenTest, DestroyingTheTargetKillsTheTweenWithoutItsCallback) {
    bool completed = false;
    Tween move = engine.tweens().Move(t, {1, 1, 1}, 1.0f).OnComplete([&] { completed = true; });
    Run(2);
    engine.scene().Destroy(object);
    // 60 frames are 1.2 s, past the tween's full second, so the callback would have run by now if
    // the tween had lived.
    Run(60);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(completed);
    EXPECT_EQ(engine.tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, KillStopsInPlaceOrCompletes) {
    int completed = 0;
    Tween a = engine.tweens().Move(t, {10, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
    Run(1);
    float x = t.Position().x;
    // Without an argument, Kill leaves the object where it is and skips the callback.
    a.Kill();
    Run(10);
    EXPECT_FLOAT_EQ(t.Position().x, x);
    EXPECT_EQ(completed, 0);
    Tween b = engine.tweens().Move(t, {0, 3, 0}, 1.0f).OnComplete([&] { ++completed; });
    // With true, the goal is applied and the callback runs inside the call; no frame is needed.
    b.Kill(true);
    ExpectNear(t.Position(), {0, 3, 0});
    EXPECT_EQ(completed, 1);
    a.Kill();  // stale handles are harmless
}

TEST_F(TweenTest, FloatTweenFeedsItsSetterAndAStaleHandleStaysInactive) {
    float alpha = 1;
    // The setter writes to a local by reference, so the tween has to end before the test returns;
    // its 0.1 s is over after the five frames below.
    Tween fade =
        engine.tweens().Float(*object, 1, 0, 0.1f, [&](float v) { alpha = v; }).SetEase(Ease::Linear);
    Run(5);
    EXPECT_FLOAT_EQ(alpha, 0);
    EXPECT_FALSE(fade.IsActive());
    // The freed slot is reused; the old handle must not see the new tween.
    Tween next = engine.tweens().Move(t, {1, 0, 0}, 1.0f);
    EXPECT_TRUE(next.IsActive());
    EXPECT_FALSE(fade.IsActive());
}

}  // namespace
}  // namespace sp
