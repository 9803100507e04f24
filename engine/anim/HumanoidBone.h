// The bones of the humanoid rig, in parent-before-child order, so a pose can be
// applied and walked front to back.
#pragma once

#include <cstddef>
#include <string_view>

namespace sp {

enum class HumanoidBone : int {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftUpperArm,
    LeftForearm,
    LeftHand,
    RightUpperArm,
    RightForearm,
    RightHand,
    LeftThigh,
    LeftShin,
    LeftFoot,
    RightThigh,
    RightShin,
    RightFoot,
};

inline constexpr size_t kHumanoidBoneCount = 17;

inline constexpr size_t BoneIndex(HumanoidBone b) {
    return static_cast<size_t>(b);
}

// The scene object name of each bone: "hips", "leftUpperArm", ...
inline constexpr std::string_view BoneName(HumanoidBone b) {
    constexpr std::string_view kNames[kHumanoidBoneCount] = {
        "hips",        "spine",    "chest",         "neck",         "head",      "leftUpperArm",
        "leftForearm", "leftHand", "rightUpperArm", "rightForearm", "rightHand", "leftThigh",
        "leftShin",    "leftFoot", "rightThigh",    "rightShin",    "rightFoot"};
    return kNames[BoneIndex(b)];
}

}  // namespace sp
