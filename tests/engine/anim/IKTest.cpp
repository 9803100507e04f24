// The IK pass: hand and foot goals with weights, bend directions, goals out of
// reach or degenerate, rotation goals, and weights lasting one pass only.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "tests/engine/anim/AnimTestSupport.h"

namespace sp {
namespace {

// Sets one goal in every IK pass (or only the first, with once).
class Reacher : public Script {
public:
    Animator* animator = nullptr;
    IKGoal goal = IKGoal::RightHand;
    glm::vec3 position{0};
    float positionWeight = 0;
    glm::quat rotation{1, 0, 0, 0};
    float rotationWeight = 0;
    bool once = false;
    int passes = 0;

    void OnAnimatorIK(int) override {
        ++passes;
        if (once && passes > 1) return;
        animator->SetIKPosition(goal, position);
        animator->SetIKPositionWeight(goal, positionWeight);
        animator->SetIKRotation(goal, rotation);
        animator->SetIKRotationWeight(goal, rotationWeight);
    }
};

bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float DegreesBetween(glm::vec3 a, glm::vec3 b) {
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}

// Where the middle joint sits off the line from the root joint to the end.
glm::vec3 BendOffset(glm::vec3 root, glm::vec3 mid, glm::vec3 end) {
    glm::vec3 axis = glm::normalize(end - root);
    glm::vec3 m = mid - root;
    return m - glm::dot(m, axis) * axis;
}

class IKTest : public ::testing::Test, public test::AnimFixture {
protected:
    // Two identical characters, turned and moved off the origin so frame mix-ups
    // show: one reaches, its twin shows the animated pose untouched.
    std::shared_ptr<AnimatorController> controller = test::StanceController();
    glm::vec3 at{3, 0, 30};
    Character reacher = MakeCharacter(controller, at);
    Character twin = MakeCharacter(controller, at);
    Reacher* script = reacher.root->AddComponent<Reacher>();

    void SetUp() override {
        for (auto* ch : {&reacher, &twin}) ch->root->transform.SetEulerAngles({0, 30, 0});
        script->animator = reacher.animator;
        Frame();  // both enter Idle
    }
    glm::vec3 Pos(const Character& ch, HumanoidBone b) const { return ch.rig->Bone(b)->Position(); }
    glm::vec3 Forward() const { return reacher.root->transform.Forward(); }
};

TEST_F(IKTest, HandGoalWeightMovesTheHandThatFarToAReachableTarget) {
    const glm::vec3 goal = Pos(twin, HumanoidBone::RightUpperArm) +
                           reacher.root->transform.TransformDirection({0.1f, -0.15f, 0.35f});
    for (float weight : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(weight);
        script->position = goal;
        script->positionWeight = weight;
        Frame();
        const glm::vec3 animated = Pos(twin, HumanoidBone::RightHand);
        const glm::vec3 expected = animated + (goal - animated) * weight;
        EXPECT_LT(glm::distance(Pos(reacher, HumanoidBone::RightHand), expected), 0.01f);
        // The other hand is left alone.
        EXPECT_LT(glm::distance(Pos(reacher, HumanoidBone::LeftHand), Pos(twin, HumanoidBone::LeftHand)),
                  1e-4f);
    }
    // Elbow back, behind the shoulder-to-hand line.
    glm::vec3 bend =
        BendOffset(Pos(reacher, HumanoidBone::RightUpperArm), Pos(reacher, HumanoidBone::RightForearm),
                   Pos(reacher, HumanoidBone::RightHand));
    EXPECT_LT(glm::dot(bend, Forward()), 0);
}

TEST_F(IKTest, ArmFoldedStraightAheadPointsTheElbowOutAndDown) {
    // A goal close in front of the shoulder folds the arm hard; its elbow can
    // go neither back nor forward, so it must drop to the outside, never in or up.
    glm::vec3 shoulder = Pos(twin, HumanoidBone::RightUpperArm);
    script->position = shoulder + reacher.root->transform.TransformDirection({0.0f, 0.0f, 0.3f});
    script->positionWeight = 1;
    Frame();
    glm::vec3 bend =
        BendOffset(Pos(reacher, HumanoidBone::RightUpperArm), Pos(reacher, HumanoidBone::RightForearm),
                   Pos(reacher, HumanoidBone::RightHand));
    EXPECT_LT(glm::distance(Pos(reacher, HumanoidBone::RightHand), script->position), 0.01f);
    EXPECT_GT(glm::length(bend), 0.05f);
    EXPECT_GT(glm::dot(bend, reacher.root->transform.Right()), 0.05f);
    EXPECT_LT(bend.y, -0.05f);
}

TEST_F(IKTest, UnreachableOrDegenerateGoalsLeaveNoNaNs) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        glm::vec3 offset;  // from the shoulder, in the character's frame
        bool straight;     // out of reach: the arm must point straight at it
    };
    const Case cases[] = {
        {"far ahead", {0.5f, 0.2f, 3}, true},
        {"high overhead", {0, 4, 0}, true},
        {"on the shoulder itself", {0, 0, 0}, false},
        {"not a number", {nan, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        glm::vec3 shoulder = Pos(twin, HumanoidBone::RightUpperArm);
        script->position = shoulder + reacher.root->transform.TransformDirection(c.offset);
        script->positionWeight = 1;
        Frame();
        glm::vec3 s = Pos(reacher, HumanoidBone::RightUpperArm);
        glm::vec3 e = Pos(reacher, HumanoidBone::RightForearm);
        glm::vec3 h = Pos(reacher, HumanoidBone::RightHand);
        ASSERT_TRUE(Finite(s) && Finite(e) && Finite(h));
        if (c.straight) {
            EXPECT_LT(DegreesBetween(e - s, script->position - s), 1.0f);
            EXPECT_LT(DegreesBetween(h - e, script->position - s), 1.0f);
        }
    }
}

TEST_F(IKTest, FootGoalPlacesTheFootWithTheKneeForward) {
    script->goal = IKGoal::RightFoot;
    // Onto a step in front: up and forward of the animated ankle.
    script->position = Pos(twin, HumanoidBone::RightFoot) + Forward() * 0.25f + glm::vec3(0, 0.3f, 0);
    script->positionWeight = 1;
    Frame();
    EXPECT_LT(glm::distance(Pos(reacher, HumanoidBone::RightFoot), script->position), 0.01f);
    glm::vec3 bend = BendOffset(Pos(reacher, HumanoidBone::RightThigh), Pos(reacher, HumanoidBone::RightShin),
                                Pos(reacher, HumanoidBone::RightFoot));
    EXPECT_GT(glm::dot(bend, Forward()), 0.05f) << "the knee bends forward";
    EXPECT_LT(glm::distance(Pos(reacher, HumanoidBone::LeftFoot), Pos(twin, HumanoidBone::LeftFoot)), 1e-4f);
}

TEST_F(IKTest, RotationWeightTurnsTheHandToTheGoal) {
    const glm::quat goal = glm::angleAxis(glm::radians(70.0f), glm::normalize(glm::vec3(1, 2, 0.5f)));
    script->rotation = goal;
    script->rotationWeight = 1;
    Frame();
    glm::quat shown = reacher.rig->RightHand()->Rotation();
    EXPECT_GT(std::abs(glm::dot(shown, goal)), 0.99999f);
    EXPECT_LT(glm::distance(Pos(reacher, HumanoidBone::RightHand), Pos(twin, HumanoidBone::RightHand)), 1e-4f)
        << "a rotation goal alone moves no joint";
}

TEST_F(IKTest, GoalActsOnlyInPassesThatSetIt) {
    script->position = Pos(twin, HumanoidBone::RightUpperArm) + Forward() * 0.4f;
    script->positionWeight = 1;
    script->once = true;
    script->passes = 0;
    Frame();
    EXPECT_GT(glm::distance(Pos(reacher, HumanoidBone::RightHand), Pos(twin, HumanoidBone::RightHand)),
              0.05f);
    Frame();
    EXPECT_EQ(reacher.animator->GetIKPositionWeight(IKGoal::RightHand), 0);
    EXPECT_LT(glm::distance(Pos(reacher, HumanoidBone::RightHand), Pos(twin, HumanoidBone::RightHand)),
              1e-4f);
}

}  // namespace
}  // namespace sp
