// The humanoid rig: its bones and names, proportions standing on the ground
// facing +Z, attachment points, the decorate callback and applying a pose.
#include <gtest/gtest.h>

#include <set>

#include "tests/engine/anim/AnimTestSupport.h"

namespace sp {
namespace {

// Builds a complete rig under a fresh "hero" object for each test, then checks it through world
// positions, parent links and names. The callback given to Build logs the bones it is handed,
// which lets a test compare the order of the calls with the enum. Pose tests write through
// ApplyPose and read back through CapturePose and the bone transforms.
class HumanoidRigTest : public ::testing::Test {
protected:
    Engine engine;
    SceneObject* root = engine.scene().CreateObject("hero");
    // Declared before rig because members are initialised in declaration order, and the callback
    // handed to Build appends to this list.
    std::vector<std::pair<std::string, HumanoidBone>> decorated;
    HumanoidRig* rig = HumanoidRig::Build(
        *root, [this](SceneObject& bone, HumanoidBone which) { decorated.emplace_back(bone.name, which); });
};

TEST_F(HumanoidRigTest, BuildsSeventeenNamedBonesUnderTheRoot) {
    std::set<std::string> names;
    for (size_t i = 0; i < kHumanoidBoneCount; ++i) {
        auto b = static_cast<HumanoidBone>(i);
        Transform* t = rig->Bone(b);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->gameObject()->name, BoneName(b));
        EXPECT_TRUE(t->IsChildOf(root->transform));
        // The hips are the top bone, so they have no parent bone to compare with; for them the
        // check above, that they lie under the root, has to do.
        if (b != HumanoidBone::Hips) {
            EXPECT_EQ(t->Parent(), rig->Bone(HumanoidRig::ParentBone(b)));
        }
        names.insert(t->gameObject()->name);
    }
    // A set drops duplicates, so two bones sharing a name would bring the count below 17.
    EXPECT_EQ(names.size(), 17u);
    ASSERT_EQ(decorated.size(), 17u) << "decorate runs once per bone";
    for (size_t i = 0; i < decorated.size(); ++i)
        EXPECT_EQ(decorated[i].second, static_cast<HumanoidBone>(i));
    // The path spells out the chain from the hips up to the head, so a renamed or re-linked bone
    // along it breaks the lookup.
    EXPECT_EQ(root->transform.Find("hips/spine/chest/neck/head"), rig->Bone(HumanoidBone::Head));
}

TEST_F(HumanoidRigTest, StandsAboutOnePointEightTallOnTheGroundFacingForward) {
    // Moved off the origin in x and z so that local coordinates mistaken for world ones show up.
    // Keeping y at 0 lets heights be read straight from the ground.
    root->transform.SetPosition({5, 0, 60});
    // BoneTip is given in the bone's own space, so it has to go through the bone's transform to
    // become a world point.
    auto tip = [&](HumanoidBone b) { return rig->Bone(b)->TransformPoint(HumanoidRig::BoneTip(b)); };
    EXPECT_NEAR(tip(HumanoidBone::Head).y, HumanoidRig::kHeight, 0.02f);
    for (HumanoidBone foot : {HumanoidBone::LeftFoot, HumanoidBone::RightFoot}) {
        glm::vec3 ankle = rig->Bone(foot)->Position();
        EXPECT_GT(ankle.y, 0.04f);
        EXPECT_LT(ankle.y, 0.12f);
        EXPECT_GT(tip(foot).z, ankle.z + 0.1f) << "toes point +Z";
    }
    EXPECT_LT(rig->LeftHand()->Position().x, 5) << "left is -X";
    EXPECT_GT(rig->RightHand()->Position().x, 5);
    // Hands hang to about mid-thigh.
    EXPECT_NEAR(tip(HumanoidBone::RightHand).y, 0.75f, 0.05f);
}

TEST_F(HumanoidRigTest, NamedAttachmentPoints) {
    EXPECT_EQ(rig->Attachment("leftHand"), rig->Bone(HumanoidBone::LeftHand));
    EXPECT_EQ(rig->Attachment("rightHand"), rig->Bone(HumanoidBone::RightHand));
    Transform* stack = rig->Attachment("stackRoot");
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->Parent(), rig->Bone(HumanoidBone::Spine));
    EXPECT_EQ(stack->gameObject()->name, "stackRoot");
    EXPECT_LT(stack->Position().z, rig->Bone(HumanoidBone::Spine)->Position().z - 0.1f) << "on the back";
    // An unknown name gives null, not some default bone.
    EXPECT_EQ(rig->Attachment("tail"), nullptr);
}

TEST_F(HumanoidRigTest, ApplyAndCapturePoseRoundTrip) {
    HumanoidPose pose;
    // Only two bones are turned; the rest keep the pose's defaults, so the round trip also shows
    // that they stay unaffected.
    pose[HumanoidBone::LeftShin] = QuatFromEuler({40, 0, 0});
    pose[HumanoidBone::Head] = QuatFromEuler({0, 25, 0});
    pose.hipsOffset = {0, -0.2f, 0.05f};
    rig->ApplyPose(pose);
    HumanoidPose back;
    rig->CapturePose(back);
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
    // above 0.99999 means the two agree to within about half a degree.
    for (size_t i = 0; i < kHumanoidBoneCount; ++i)
        EXPECT_GT(std::abs(glm::dot(back.rotation[i], pose.rotation[i])), 0.99999f);
    EXPECT_NEAR(back.hipsOffset.y, -0.2f, 1e-5f);
    // The offset is added to the resting height and does not replace it: hips resting at 0.95 and
    // lowered by 0.2 stand at 0.75.
    EXPECT_NEAR(rig->Bone(HumanoidBone::Hips)->Position().y, 0.75f, 1e-5f);
}

}  // namespace
}  // namespace sp
