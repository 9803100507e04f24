// One frame of humanoid animation: the local rotation of every bone and the
// hips' offset from their rest position. Plain data, cheap to copy.
#pragma once

#include <array>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/HumanoidBone.h"

namespace sp {

struct HumanoidPose {
    // Local rotation of each bone relative to its parent; identity is the rest
    // pose (standing straight, arms hanging, facing +Z).
    std::array<glm::quat, kHumanoidBoneCount> rotation;
    glm::vec3 hipsOffset{0};  // units, added to the hips' rest position in the rig root's frame

    HumanoidPose() { rotation.fill(glm::quat(1, 0, 0, 0)); }

    glm::quat& operator[](HumanoidBone b) { return rotation[BoneIndex(b)]; }
    const glm::quat& operator[](HumanoidBone b) const { return rotation[BoneIndex(b)]; }

    // out = a towards b by w (0 gives a, 1 gives b); out may alias a or b.
    static void Blend(const HumanoidPose& a, const HumanoidPose& b, float w, HumanoidPose& out);
};

}  // namespace sp
