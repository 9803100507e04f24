// Analytic two-bone IK: turns an upper and a middle bone so the end bone's
// pivot lands on a goal (an arm's wrist, a leg's ankle).
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace sp {

class Transform;

class TwoBoneIK {
public:
    // Places `end` (a child of `mid`, itself a child of `upper`) at `goal` in
    // world space. The limb bends in the plane its animated bend already lies
    // in, or towards `bendHint` (a world direction) where the animated limb is
    // straight. A goal out of reach leaves the limb straight, pointing at it;
    // one too near folds it as far as it goes.
    static void Solve(Transform& upper, Transform& mid, Transform& end, glm::vec3 goal, glm::vec3 bendHint);

    // The shortest rotation taking direction `from` to direction `to` (any lengths > 0).
    static glm::quat FromTo(glm::vec3 from, glm::vec3 to);
};

}  // namespace sp
