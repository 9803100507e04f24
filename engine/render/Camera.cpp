#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/render/RenderDataSystem.h"

namespace sp {

Camera* Camera::Main(Engine& engine) {
    auto isMain = [](const Camera& c) {
        return c.isActiveAndEnabled() && c.gameObject()->CompareTag(kMainCameraTag);
    };
    if (const RenderDataSystem* system = engine.GetSystem<RenderDataSystem>()) {
        for (Camera* c : system->cameras())
            if (isMain(*c)) return c;
        return nullptr;
    }
    Camera* found = nullptr;
    engine.scene().ForEachObject([&](SceneObject& o) {
        if (found) return;
        if (Camera* c = o.GetComponent<Camera>(); c && isMain(*c)) found = c;
    });
    return found;
}

float Camera::Yaw() const {
    return transform().EulerAngles().y;
}

glm::mat4 Camera::ViewMatrix() const {
    // The camera's pose without scale: a scaled parent must not squash the view.
    glm::mat4 pose =
        glm::translate(glm::mat4(1), transform().Position()) * glm::mat4_cast(transform().Rotation());
    return glm::inverse(pose);
}

glm::mat4 Camera::ProjectionMatrix(float widthOverHeight) const {
    float fov = glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f));
    float nearZ = std::max(nearClip, 1e-4f);
    float farZ = std::max(farClip, nearZ * 1.001f);
    float ratio = widthOverHeight > 0 ? widthOverHeight : 1.0f;
    float focal = 1.0f / std::tan(fov / 2);
    // Narrower than the kept aspect: widen the vertical view so the horizontal one does not shrink.
    if (keepWidthBelowAspect > 0 && ratio < keepWidthBelowAspect) focal *= ratio / keepWidthBelowAspect;
    // Left-handed, depth to [-1, 1]: view space looks along +Z, as the transform's forward does.
    glm::mat4 m(0.0f);
    m[0][0] = focal / ratio;
    m[1][1] = focal;
    m[2][2] = (farZ + nearZ) / (farZ - nearZ);
    m[2][3] = 1;
    m[3][2] = -2 * farZ * nearZ / (farZ - nearZ);
    return m;
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world, glm::vec2 screenSize) const {
    glm::vec4 view = ViewMatrix() * glm::vec4(world, 1);
    glm::vec4 clip = ProjectionMatrix(screenSize.y > 0 ? screenSize.x / screenSize.y : 1.0f) * view;
    if (std::abs(clip.w) < 1e-6f) return {0, 0, view.z};
    glm::vec2 ndc = glm::vec2(clip.x, clip.y) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (ndc.y * 0.5f + 0.5f) * screenSize.y, view.z};
}

}  // namespace sp
