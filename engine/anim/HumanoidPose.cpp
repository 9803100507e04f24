#include "engine/anim/HumanoidPose.h"

#include <glm/geometric.hpp>

namespace sp {

void HumanoidPose::Blend(const HumanoidPose& a, const HumanoidPose& b, float w, HumanoidPose& out) {
    // Normalised lerp: poses a fade apart are close, and it costs a fraction of slerp.
    for (size_t i = 0; i < kHumanoidBoneCount; ++i) {
        glm::quat qa = a.rotation[i];
        glm::quat qb = b.rotation[i];
        if (glm::dot(qa, qb) < 0) qb = -qb;
        out.rotation[i] = glm::normalize(qa * (1 - w) + qb * w);
    }
    out.hipsOffset = a.hipsOffset + (b.hipsOffset - a.hipsOffset) * w;
}

}  // namespace sp
