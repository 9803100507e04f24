#include "engine/anim/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Transform.h"

namespace sp {

namespace {

constexpr float kTiny = 1e-6f;

glm::vec3 AnyPerpendicular(glm::vec3 axis) {
    glm::vec3 other = std::abs(axis.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    return glm::normalize(glm::cross(axis, other));
}

}  // namespace

glm::quat TwoBoneIK::FromTo(glm::vec3 from, glm::vec3 to) {
    float lf = glm::length(from);
    float lt = glm::length(to);
    if (lf < kTiny || lt < kTiny) return glm::quat(1, 0, 0, 0);
    from /= lf;
    to /= lt;
    float d = glm::dot(from, to);
    if (d > 1 - 1e-7f) return glm::quat(1, 0, 0, 0);
    if (d < -1 + 1e-6f) {
        glm::vec3 axis = AnyPerpendicular(from);
        return glm::quat(0, axis.x, axis.y, axis.z);
    }
    glm::vec3 c = glm::cross(from, to);
    return glm::normalize(glm::quat(1 + d, c.x, c.y, c.z));
}

void TwoBoneIK::Solve(Transform& upper, Transform& mid, Transform& end, glm::vec3 goal, glm::vec3 bendHint) {
    // Measure the animated limb.
    const glm::vec3 a = upper.Position();
    const glm::vec3 b = mid.Position();
    const glm::vec3 c = end.Position();
    const float l1 = glm::length(b - a);
    const float l2 = glm::length(c - b);
    if (l1 < kTiny || l2 < kTiny || !std::isfinite(goal.x + goal.y + goal.z)) return;

    // Axis from the root joint to the goal; a goal on the joint keeps the animated direction.
    glm::vec3 toGoal = goal - a;
    float d = glm::length(toGoal);
    glm::vec3 ac = c - a;
    float acLen = glm::length(ac);
    glm::vec3 axis = d > kTiny ? toGoal / d : (acLen > kTiny ? ac / acLen : glm::vec3(0, -1, 0));

    // Bend plane: where the animated middle joint sits off its own root-to-end
    // line, plus a little of the hint so a straight limb still picks a side.
    glm::vec3 animatedBend(0);
    if (acLen > kTiny) {
        glm::vec3 acDir = ac / acLen;
        animatedBend = (b - a) - glm::dot(b - a, acDir) * acDir;
    }
    float hintLen = glm::length(bendHint);
    glm::vec3 pole =
        animatedBend + (hintLen > kTiny ? bendHint / hintLen : glm::vec3(0)) * (0.05f * (l1 + l2));
    glm::vec3 bend = pole - glm::dot(pole, axis) * axis;
    float bendLen = glm::length(bend);
    bend = bendLen > kTiny ? bend / bendLen : AnyPerpendicular(axis);

    // Triangle: the reach clamped between fully folded and fully straight.
    const float reach = std::clamp(d, std::abs(l1 - l2) + 1e-4f * (l1 + l2), l1 + l2);
    float cosA = std::clamp((l1 * l1 + reach * reach - l2 * l2) / (2 * l1 * reach), -1.0f, 1.0f);
    float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
    const glm::vec3 midGoal = a + l1 * (cosA * axis + sinA * bend);
    const glm::vec3 endGoal = a + axis * reach;

    // Turn the upper bone onto the middle joint's place, then the middle bone onto the end's.
    upper.SetRotation(FromTo(b - a, midGoal - a) * upper.Rotation());
    const glm::vec3 b1 = mid.Position();
    const glm::vec3 c1 = end.Position();
    mid.SetRotation(FromTo(c1 - b1, endGoal - b1) * mid.Rotation());
}

}  // namespace sp
