// A stylised low-poly humanoid made of primitive parts: 17 bone objects under
// a root, 1.8 units tall, standing on the root's y = 0 and facing its +Z.
// Meshes come from a decorate callback, so this knows nothing of rendering.
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/HumanoidBone.h"
#include "engine/anim/HumanoidPose.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace sp {

class SceneObject;
class Transform;

class HumanoidRig : public Component {
public:
    // Called once per bone, in bone order, after the whole skeleton exists.
    using Decorate = std::function<void(SceneObject& bone, HumanoidBone which)>;

    static constexpr float kHeight = 1.8f;  // units, feet to the top of the head

    // Builds the bones under the object it is added to (see Build).
    explicit HumanoidRig(Decorate decorate = {}) : decorate_(std::move(decorate)) {}
    // Adds a rig to `root` and builds its bones there.
    static HumanoidRig* Build(SceneObject& root, Decorate decorate = {});

    // A bone's transform; nullptr only if someone destroyed that bone object.
    Transform* Bone(HumanoidBone b) const;
    Transform* LeftHand() const { return Bone(HumanoidBone::LeftHand); }
    Transform* RightHand() const { return Bone(HumanoidBone::RightHand); }
    // On the back, where a carried stack of balls starts; a child of the spine.
    Transform* StackRoot() const;
    // "leftHand", "rightHand" or "stackRoot"; nullptr for other names.
    Transform* Attachment(std::string_view name) const;

    // Rest layout, for meshes and tools. Positions are local to the parent bone
    // (the hips' to the rig root); every bone's rest rotation is identity.
    static glm::vec3 RestPosition(HumanoidBone b);
    // From the bone's pivot to its far end (the next joint, or the tip of a hand,
    // foot or head), in the bone's own frame.
    static glm::vec3 BoneTip(HumanoidBone b);
    // Suggested width (x) and depth (z) of a box drawn along the bone.
    static glm::vec2 BoneThickness(HumanoidBone b);
    static HumanoidBone ParentBone(HumanoidBone b);  // Hips for the hips themselves

    // Sets every bone's local rotation, and the hips' position, from a pose.
    void ApplyPose(const HumanoidPose& pose);
    // Reads the bones' local rotations (and the hips' offset) back into a pose.
    void CapturePose(HumanoidPose& out) const;

private:
    void OnAttached() override;

    Decorate decorate_;
    std::array<Ref<SceneObject>, kHumanoidBoneCount> bones_;
    Ref<SceneObject> stackRoot_;
};

}  // namespace sp
