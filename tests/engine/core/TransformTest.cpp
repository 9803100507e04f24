// Transforms: world and local poses through parents, re-parenting with and
// without keeping the world pose, look-at, local translation, Euler angles.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

namespace sp {
namespace {

// Sets poses on a parent and child and reads them back in world and local terms, with a tolerance
// because rotations go through floating-point quaternions. The fixture's pair starts with the
// child attached to a parent at the origin, and the tests build on that state. The expected
// vectors can be worked out by hand, since yaw is in quarter or half turns. The last test leaves
// the scene aside and checks the Euler conversion alone.
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
protected:
    Engine engine;
    SceneObject* parent = engine.scene().CreateObject("parent");
    SceneObject* child = engine.scene().CreateObject("child", &parent->transform);
};

TEST_F(TransformTest, WorldPoseComposesThroughParents) {
    parent->transform.SetPosition({0, 0, 30});
    parent->transform.SetEulerAngles({0, 90, 0});
    parent->transform.SetLocalScale({2, 2, 2});
    child->transform.SetLocalPosition({0, 0, 1});
    // Yaw 90 turns +Z into +X; scale 2 doubles the offset.
    ExpectNear(child->transform.Position(), {2, 0, 30});
    ExpectNear(child->transform.Forward(), {1, 0, 0});
    ExpectNear(child->transform.LossyScale(), {2, 2, 2});
    child->transform.SetPosition({0, 0, 30});
    // The child was placed in world space at the parent's own position, so its local offset comes
    // out as zero.
    ExpectNear(child->transform.LocalPosition(), {0, 0, 0});
    // Moving the parent later moves the (cached) child.
    parent->transform.SetPosition({5, 0, 0});
    ExpectNear(child->transform.Position(), {5, 0, 0});
}

TEST_F(TransformTest, ReparentKeepsOrResetsTheWorldPose) {
    SceneObject* other = engine.scene().CreateObject("other");
    other->transform.SetPosition({10, 0, 0});
    other->transform.SetEulerAngles({0, 180, 0});
    child->transform.SetPosition({1, 2, 3});

    // Keeping the world pose means a new local one: the offset from the new parent is (-9, 2, 3),
    // and undoing its 180 degree yaw flips x and z to (9, 2, -3).
    child->transform.SetParent(&other->transform, true);
    ExpectNear(child->transform.Position(), {1, 2, 3});
    ExpectNear(child->transform.LocalPosition(), {9, 2, -3});

    // Here the local numbers are kept. This parent is at the origin and unrotated, so the world
    // position becomes the same (9, 2, -3).
    child->transform.SetParent(&parent->transform, false);
    ExpectNear(child->transform.LocalPosition(), {9, 2, -3});
    ExpectNear(child->transform.Position(), {9, 2, -3});
    EXPECT_EQ(parent->transform.GetChild(0), &child->transform);
    EXPECT_EQ(other->transform.ChildCount(), 0);
}

TEST_F(TransformTest, ReparentingRefusesCycles) {
    // The new parent is its own child, which would close a loop. The call must leave both links as
    // they were.
    parent->transform.SetParent(&child->transform);
    EXPECT_EQ(parent->transform.Parent(), nullptr);
    EXPECT_EQ(child->transform.Parent(), &parent->transform);
}

TEST_F(TransformTest, ChildrenKeepTheirOrder) {
    SceneObject* second = engine.scene().CreateObject("second", &parent->transform);
    SceneObject* third = engine.scene().CreateObject("third", &parent->transform);
    EXPECT_EQ(parent->transform.ChildCount(), 3);
    EXPECT_EQ(second->transform.SiblingIndex(), 1);
    // Indices count from zero in creation order, so this moves the last of three children to the
    // front.
    third->transform.SetSiblingIndex(0);
    EXPECT_EQ(parent->transform.GetChild(0), &third->transform);
    // With three children, index 3 is one past the end and gives null.
    EXPECT_EQ(parent->transform.GetChild(3), nullptr);
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
    parent->transform.SetPosition({1, 0, 1});
    parent->transform.LookAt({1, 0, 5});
    ExpectNear(parent->transform.Forward(), {0, 0, 1});
    parent->transform.LookAt({-3, 0, 1});
    ExpectNear(parent->transform.Forward(), {-1, 0, 0});
    ExpectNear(parent->transform.Up(), {0, 1, 0});
    glm::vec3 before = parent->transform.Forward();
    // A target at its own position gives no direction, so the rotation must stay as it was.
    parent->transform.LookAt(parent->transform.Position());
    ExpectNear(parent->transform.Forward(), before);
    parent->transform.LookAt({1, 10, 1});  // straight up: still a valid rotation
    // Looking along the up axis is the special case: a cross product of the two directions would
    // be zero.
    ExpectNear(parent->transform.Forward(), {0, 1, 0});
}

TEST_F(TransformTest, TranslateInLocalOrWorldSpace) {
    parent->transform.SetEulerAngles({0, 90, 0});
    // Local is the default space. After a 90 degree yaw the local +Z step of 2 moves it along
    // world +X.
    parent->transform.Translate({0, 0, 2});
    ExpectNear(parent->transform.Position(), {2, 0, 0});
    parent->transform.Translate({0, 0, 2}, Space::World);
    ExpectNear(parent->transform.Position(), {2, 0, 2});
}

TEST(EulerTest, RoundTripsThroughQuaternions) {
    const glm::vec3 cases[] = {{0, 0, 0}, {0, 90, 0}, {30, 45, 60}, {180, 0, 0}, {0, 270, 10}, {350, 10, 5}};
    for (glm::vec3 e : cases) {
        glm::quat q = QuatFromEuler(e);
        glm::quat back = QuatFromEuler(EulerFromQuat(q));
        // Different angles can describe one rotation, so the quaternions are compared. The
        // absolute value is needed because q and -q are the same rotation.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5) << e.x << "," << e.y << "," << e.z;
    }
    glm::vec3 yawOnly = EulerFromQuat(QuatFromEuler({0, 270, 0}));
    // The yaw comes back as 270, not as the equal -90.
    EXPECT_NEAR(yawOnly.y, 270, 1e-3);
}

}  // namespace
}  // namespace sp
