#include "engine/render/CameraFollow.h"

#include "engine/core/Scene.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/SceneObject.h"

namespace sp {

void CameraFollow::Step(float dt) {
    SceneObject* t = target.get();
    if (!t && !followTag.empty()) {
        // The followed object may be made later (the player is spawned at start): look for it
        // until it turns up, then jump there so the first view is not a long glide.
        scene().ForEachObject([&](SceneObject& o) {
            if (!t && o.activeInHierarchy() && o.CompareTag(followTag)) t = &o;
        });
        if (t) {
            target = t;
            SnapToTarget();
            return;
        }
    }
    if (!t) return;
    glm::vec3 goal = Goal();
    // Exponential easing: the same feel whatever the frame rate.
    float k = smoothing <= 0 ? 1.0f : 1.0f - std::exp(-smoothing * dt);
    glm::vec3 position = glm::mix(transform().Position(), goal, k);
    transform().SetPosition(position);
    if (aimAlongOffset && glm::dot(offset, offset) > 1e-12f) transform().LookAt(position - offset);
}

glm::vec3 CameraFollow::Goal() const {
    SceneObject* t = target.get();
    glm::vec3 followed = t ? t->transform.Position() : transform().Position() - offset;
    glm::vec3 framed = glm::mix(followed, focusPoint, std::clamp(focusWeight, 0.0f, 1.0f));
    return framed + lead + offset * (zoom > 0 ? zoom : 1.0f);
}

void CameraFollow::SnapToTarget() {
    if (!target.get()) return;
    glm::vec3 position = Goal();
    transform().SetPosition(position);
    if (aimAlongOffset && glm::dot(offset, offset) > 1e-12f) transform().LookAt(position - offset);
}

}  // namespace sp
