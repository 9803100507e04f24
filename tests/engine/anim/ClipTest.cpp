// Clips: the smooth curve through keys, loops wrapping, held keys and event
// bookkeeping.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/anim/AnimTestSupport.h"

namespace sp {
namespace {

using test::PitchDegrees;
// The curve checks key this one bone and read it back through ArmAt, so a sample reduces to a
// single pitch in degrees that can be compared with the x angle given to AddKey.
constexpr HumanoidBone kArm = HumanoidBone::RightUpperArm;

float ArmAt(const AnimationClip& clip, float t) {
    HumanoidPose pose;
    clip.Sample(t, pose);
    return PitchDegrees(pose[kArm]);
}

TEST(ClipTest, CurvePassesThroughKeysAndHoldsPastTheEnds) {
    AnimationClip clip("c", 1.0f, false);
    clip.AddKey(kArm, 0.0f, glm::vec3(0, 0, 0));
    clip.AddKey(kArm, 0.5f, glm::vec3(-60, 0, 0));
    clip.AddKey(kArm, 1.0f, glm::vec3(-20, 0, 0));
    clip.AddHipsKey(0.5f, {0, -0.1f, 0});
    // Times -1 and 2 lie outside the one-second clip and must give the first key's 0 and the last
    // key's -20. Spelling out std::pair once fixes the element type for the bare braces after it.
    for (auto [t, pitch] :
         {std::pair{0.0f, 0.0f}, {0.5f, -60.0f}, {1.0f, -20.0f}, {-1.0f, 0.0f}, {2.0f, -20.0f}})
        EXPECT_NEAR(ArmAt(clip, t), pitch, 0.01f) << "t=" << t;
    // Only bounds are checked between the keys, since the exact value depends on the shape of the
    // curve. It must have clearly left 0 without reaching -60.
    float quarter = ArmAt(clip, 0.25f);
    EXPECT_LT(quarter, -5);
    EXPECT_GT(quarter, -60);
    HumanoidPose pose;
    clip.Sample(0.8f, pose);
    EXPECT_FLOAT_EQ(pose.hipsOffset.y, -0.1f) << "a single key holds";
    EXPECT_EQ(pose[HumanoidBone::Head], glm::quat(1, 0, 0, 0)) << "bones without keys rest";
}

TEST(ClipTest, LoopWrapsSmoothlyFromTheLastKeyToTheFirst) {
    AnimationClip clip("c", 1.0f, true);
    clip.AddKey(kArm, 0.0f, glm::vec3(-30, 0, 0));
    clip.AddKey(kArm, 0.3f, glm::vec3(-60, 0, 0));
    clip.AddKey(kArm, 0.7f, glm::vec3(0, 0, 0));
    EXPECT_NEAR(ArmAt(clip, 1.0f), ArmAt(clip, 0.0f), 1e-3f);
    EXPECT_NEAR(ArmAt(clip, 1.25f), ArmAt(clip, 0.25f), 1e-3f);
    // A negative time wraps upward: -0.25 must match 0.75, which lies past the last key at 0.7, in
    // the span leading back to the first.
    EXPECT_NEAR(ArmAt(clip, -0.25f), ArmAt(clip, 0.75f), 1e-3f);
    // No kink at the seam, which the arm passes on its way down: equal steps
    // either side of it move the arm alike.
    float before = ArmAt(clip, 0.0f) - ArmAt(clip, 0.99f);
    float after = ArmAt(clip, 0.01f) - ArmAt(clip, 0.0f);
    // From 0 at 0.7 to -30 at the seam the arm averages -100 degrees per second, about -1 per 0.01
    // step. This bound proves it is moving there; without it, two steps of zero would match as
    // well.
    EXPECT_LT(after, -0.3f);
    EXPECT_NEAR(before, after, 0.05f);
}

TEST(ClipTest, HeldKeyComesToRestWhereASmoothKeyFlowsThrough) {
    // The keys lie on a straight line of -90 degrees per second and only the middle key's ease
    // varies, so a difference just after 0.5 comes from the ease alone.
    auto make = [](KeyEase ease) {
        AnimationClip c("c", 1.0f, false);
        c.AddKey(kArm, 0.0f, glm::vec3(0, 0, 0));
        c.AddKey(kArm, 0.5f, glm::vec3(-45, 0, 0), ease);
        c.AddKey(kArm, 1.0f, glm::vec3(-90, 0, 0));
        return c;
    };
    const AnimationClip smooth = make(KeyEase::Smooth);
    const AnimationClip held = make(KeyEase::Hold);
    float smoothStep = std::abs(ArmAt(smooth, 0.52f) - ArmAt(smooth, 0.5f));
    float heldStep = std::abs(ArmAt(held, 0.52f) - ArmAt(held, 0.5f));
    // At the line's pace, 0.02 s is about 1.8 degrees, so a smooth key must move more than 1. The
    // held key must cover less than a fifth of that.
    EXPECT_GT(smoothStep, 1.0f);
    EXPECT_LT(heldStep, smoothStep / 5);
}

TEST(ClipTest, SamplingTheSameTimeAgainSeesEditsAndTheLoopSwitch) {
    AnimationClip clip("c", 1.0f, false);
    clip.AddKey(kArm, 0.0f, glm::vec3(0, 0, 0));
    clip.AddKey(kArm, 0.5f, glm::vec3(-60, 0, 0));
    // Sampled before the edit so that the next reading asks for the same time again; a result kept
    // from this call would still say -60.
    EXPECT_NEAR(ArmAt(clip, 0.5f), -60.0f, 0.01f);
    clip.AddKey(kArm, 0.5f, glm::vec3(-30, 0, 0));
    EXPECT_NEAR(ArmAt(clip, 0.5f), -30.0f, 0.01f) << "a replaced key shows at once";
    // Past the last key an open clip holds it, a looping one comes round to the first.
    HumanoidPose open, looped;
    // The loop argument overrides the clip's own setting for this call. Time and keys are the same
    // in both calls, so only the flag can make the results differ.
    clip.Sample(0.9f, false, open);
    clip.Sample(0.9f, true, looped);
    EXPECT_NEAR(PitchDegrees(open[kArm]), -30.0f, 0.01f);
    EXPECT_GT(PitchDegrees(looped[kArm]), -29.0f);
}

TEST(ClipTest, EventsStaySortedAndRemoveByName) {
    AnimationClip clip("c", 1.0f, false);
    clip.AddEvent(0.7f, "b");
    clip.AddEvent(0.2f, "a");
    clip.AddEvent(0.7f, "c");
    clip.AddEvent(0.9f, "a");
    // Stops the test on a wrong count, before the indexing below could run past the end.
    ASSERT_EQ(clip.events().size(), 4u);
    EXPECT_EQ(clip.events()[0].name, "a");
    EXPECT_EQ(clip.events()[1].name, "b");
    EXPECT_EQ(clip.events()[2].name, "c") << "equal times keep the order they were added";
    // The return value is the number removed: both "a" events go, at 0.2 and 0.9, leaving "b" and
    // "c".
    EXPECT_EQ(clip.RemoveEvents("a"), 2u);
    EXPECT_EQ(clip.events().size(), 2u);
}

}  // namespace
}  // namespace sp
