/*
 * Builds a skeleton of scene objects from one constant layout table, then moves poses into and out
 * of it. OnAttached creates the objects and keeps Refs to them; ApplyPose, CapturePose and the
 * lookups go through those Refs and allow for bones that have been destroyed. A pose changes only
 * rotations and the hips' position, so limb lengths stay as the table gives them.
 */
#include "engine/anim/HumanoidRig.h"

#include <cassert>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace sp {

namespace {

using B = HumanoidBone;

struct BoneLayout {
    HumanoidBone parent;
    // Summed from the hips up, the rests and the head's tip give 0.95 + 0.02 + 0.22 + 0.26 + 0.06
    // + 0.29 = 1.80, which is kHeight: change one and the other must follow.
    glm::vec3 rest;  // pivot, local to the parent
    glm::vec3 tip;
    glm::vec2 thickness;
};

// Proportions of a chunky toy figure: a big head (1/6 of the height), short
// neck, long legs. Left is -X. Pivots sit at the joints, so rotations bend there.
constexpr BoneLayout kLayout[kHumanoidBoneCount] = {
    /* Hips          */ {B::Hips, {0, 0.95f, 0}, {0, -0.12f, 0}, {0.34f, 0.22f}},
    /* Spine         */ {B::Hips, {0, 0.02f, 0}, {0, 0.22f, 0}, {0.30f, 0.20f}},
    /* Chest         */ {B::Spine, {0, 0.22f, 0}, {0, 0.26f, 0}, {0.38f, 0.24f}},
    /* Neck          */ {B::Chest, {0, 0.26f, 0}, {0, 0.06f, 0}, {0.10f, 0.10f}},
    /* Head          */ {B::Neck, {0, 0.06f, 0}, {0, 0.29f, 0}, {0.27f, 0.28f}},
    /* LeftUpperArm  */ {B::Chest, {-0.23f, 0.20f, 0}, {0, -0.28f, 0}, {0.10f, 0.10f}},
    /* LeftForearm   */ {B::LeftUpperArm, {0, -0.28f, 0}, {0, -0.25f, 0}, {0.09f, 0.09f}},
    /* LeftHand      */ {B::LeftForearm, {0, -0.25f, 0}, {0, -0.12f, 0}, {0.08f, 0.10f}},
    /* RightUpperArm */ {B::Chest, {0.23f, 0.20f, 0}, {0, -0.28f, 0}, {0.10f, 0.10f}},
    /* RightForearm  */ {B::RightUpperArm, {0, -0.28f, 0}, {0, -0.25f, 0}, {0.09f, 0.09f}},
    /* RightHand     */ {B::RightForearm, {0, -0.25f, 0}, {0, -0.12f, 0}, {0.08f, 0.10f}},
    /* LeftThigh     */ {B::Hips, {-0.10f, -0.05f, 0}, {0, -0.42f, 0}, {0.14f, 0.15f}},
    /* LeftShin      */ {B::LeftThigh, {0, -0.42f, 0}, {0, -0.40f, 0}, {0.11f, 0.12f}},
    /* LeftFoot      */ {B::LeftShin, {0, -0.40f, 0}, {0, -0.05f, 0.16f}, {0.11f, 0.08f}},
    /* RightThigh    */ {B::Hips, {0.10f, -0.05f, 0}, {0, -0.42f, 0}, {0.14f, 0.15f}},
    /* RightShin     */ {B::RightThigh, {0, -0.42f, 0}, {0, -0.40f, 0}, {0.11f, 0.12f}},
    /* RightFoot     */ {B::RightShin, {0, -0.40f, 0}, {0, -0.05f, 0.16f}, {0.11f, 0.08f}},
};

constexpr glm::vec3 kStackRoot{0, 0.14f, -0.17f};  // on the spine, just behind the back

}  // namespace

HumanoidRig* HumanoidRig::Build(SceneObject& root, Decorate decorate) {
    // The bones are made in OnAttached and not in the constructor, where owner_ is still null and
    // there is no object to build under.
    return root.AddComponent<HumanoidRig>(std::move(decorate));
}

void HumanoidRig::OnAttached() {
    assert(!gameObject()->transform.Find("hips") &&
           "This object already has a humanoid skeleton: add one rig");
    Scene& s = scene();
    std::array<SceneObject*, kHumanoidBoneCount> made{};
    for (size_t i = 0; i < kHumanoidBoneCount; ++i) {
        const auto b = static_cast<HumanoidBone>(i);
        // A parent's index is lower than its child's, so made already holds it; only the hips hang
        // from the rig's own object.
        Transform* parent =
            i == 0 ? &gameObject()->transform : &made[BoneIndex(kLayout[i].parent)]->transform;
        SceneObject* bone = s.CreateObject(std::string(BoneName(b)), parent);
        bone->transform.SetLocalPosition(kLayout[i].rest);
        made[i] = bone;
        bones_[i] = bone;
    }
    SceneObject* stack = s.CreateObject("stackRoot", &made[BoneIndex(B::Spine)]->transform);
    stack->transform.SetLocalPosition(kStackRoot);
    stackRoot_ = stack;

    // A second loop, so bones_ and stackRoot_ are filled before the first callback runs.
    if (decorate_)
        for (size_t i = 0; i < kHumanoidBoneCount; ++i) decorate_(*made[i], static_cast<HumanoidBone>(i));
}

Transform* HumanoidRig::Bone(HumanoidBone b) const {
    SceneObject* o = bones_[BoneIndex(b)].get();
    return o ? &o->transform : nullptr;
}

Transform* HumanoidRig::StackRoot() const {
    SceneObject* o = stackRoot_.get();
    return o ? &o->transform : nullptr;
}

Transform* HumanoidRig::Attachment(std::string_view name) const {
    if (name == "leftHand") return LeftHand();
    if (name == "rightHand") return RightHand();
    if (name == "stackRoot") return StackRoot();
    return nullptr;
}

glm::vec3 HumanoidRig::RestPosition(HumanoidBone b) {
    return kLayout[BoneIndex(b)].rest;
}
glm::vec3 HumanoidRig::BoneTip(HumanoidBone b) {
    return kLayout[BoneIndex(b)].tip;
}
glm::vec2 HumanoidRig::BoneThickness(HumanoidBone b) {
    return kLayout[BoneIndex(b)].thickness;
}
HumanoidBone HumanoidRig::ParentBone(HumanoidBone b) {
    // The hips return themselves, so a walk towards the root has to stop there or it never ends.
    return kLayout[BoneIndex(b)].parent;
}

void HumanoidRig::ApplyPose(const HumanoidPose& pose) {
    // A bone already showing its value is left alone: setting it costs more than comparing.
    for (size_t i = 0; i < kHumanoidBoneCount; ++i)
        if (SceneObject* o = bones_[i].get())
            if (o->transform.LocalRotation() != pose.rotation[i])
                o->transform.SetLocalRotation(pose.rotation[i]);
    if (SceneObject* hips = bones_[0].get()) {
        // Counted from rest and not from the current position, so repeated poses don't add up: an
        // offset of -0.10 in y puts the hips at 0.85 however often it is applied.
        glm::vec3 p = kLayout[0].rest + pose.hipsOffset;
        if (hips->transform.LocalPosition() != p) hips->transform.SetLocalPosition(p);
    }
}

// The inverse of ApplyPose. A destroyed bone leaves its entry in out as it was, so pass in a pose
// that already holds usable values.
void HumanoidRig::CapturePose(HumanoidPose& out) const {
    for (size_t i = 0; i < kHumanoidBoneCount; ++i)
        if (SceneObject* o = bones_[i].get()) out.rotation[i] = o->transform.LocalRotation();
    if (SceneObject* hips = bones_[0].get())
        out.hipsOffset = hips->transform.LocalPosition() - kLayout[0].rest;
}

}  // namespace sp
