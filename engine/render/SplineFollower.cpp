/*
 * Step advances the distance by speed, and Apply has the path turn it into a position, adds the
 * offsets and moves the object. The path's clamped or wrapped distance is written back, so the
 * next step starts in range.
 */
#include "engine/render/SplineFollower.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/SplinePath.h"

namespace sp {

void SplineFollower::Step(float dt) {
    if (!follow || !path) return;
    distance += speed * dt;
    Apply();
}

void SplineFollower::Apply() {
    SplinePath* p = path.get();
    if (!p) return;
    SplineSample sample = p->Evaluate(distance);
    // Keep the distance bounded like the path: a closed loop never grows it without end.
    distance = sample.distance;
    glm::vec3 position = sample.position + sample.right * lateralOffset + glm::vec3(0, heightOffset, 0);
    transform().SetPosition(position);
    if (faceAlongPath) transform().LookAt(position + sample.tangent);
}

bool SplineFollower::reachedEnd() const {
    const SplinePath* p = path.get();
    if (!p || p->closed()) return false;
    // Comparing with the exact length works because Apply stores the clamped distance: on a 10
    // unit open path, 9.8 + 0.5 becomes 10.
    return (distance >= p->length() && speed >= 0) || (distance <= 0 && speed < 0);
}

}  // namespace sp
