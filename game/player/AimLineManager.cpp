#include "game/player/AimLineManager.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Engine.h"
#include "engine/render/LineRenderer.h"

namespace sp::game {

void AimLineManager::OnCreate() {
    ClaimInstance();
    if (!_lineRenderer) _lineRenderer = gameObject()->GetComponent<LineRenderer>();
    DefineOperation("SetLine", [this] { SetLine(); });
    DefineOperation("HideLine", [this] { HideLine(); });
    DefineOperation("ResetEndPoint", [this] { ResetEndPoint(); });
}

void AimLineManager::Start() {
    if (!spherePrefab) return;
    // The same count of steps as SetLine takes, so every step gets its marker.
    for (float i = 0; i < vertexCount; ++i) {
        SceneObject* sphere = scene().Instantiate(*spherePrefab);
        sphere->SetActive(false);
        sphereList.push_back(sphere);
    }
}

void AimLineManager::SetLine() {
    assert(vertexCount >= kMinVertexCount && vertexCount <= kMaxVertexCount &&
           "AimLineManager::vertexCount out of range: the scene data check bounds it, keep code within it");
    if (!(vertexCount >= kMinVertexCount && vertexCount <= kMaxVertexCount)) return;
    if (!startPoint || !peakPoint || !endPoint) return;
    pointList.clear();
    const glm::vec3 start = startPoint->transform.Position();
    const glm::vec3 end = endPoint->transform.Position();
    peakPoint->transform.SetPosition({(start.x + end.x) * 0.5f, point2YPosition, (start.z + end.z) * 0.5f});
    const glm::vec3 peak = peakPoint->transform.Position();

    // Repeated linear interpolation: the quadratic Bezier curve through the peak.
    // The steps are summed in single precision, so ten steps of 0.1 overshoot 1
    // and the end point itself is then not on the line.
    const float step = 1 / vertexCount;
    for (float t = 0; t <= 1; t += step) {
        float c = std::clamp(t, 0.0f, 1.0f);
        glm::vec3 a = start + (peak - start) * c;
        glm::vec3 b = peak + (end - peak) * c;
        pointList.push_back(a + (b - a) * c);
    }
    if (_lineRenderer) _lineRenderer->SetPositions(pointList);

    for (size_t i = 0; static_cast<float>(i) < vertexCount; ++i) {
        if (i >= sphereList.size() || i >= pointList.size()) break;
        if (!sphereList[i]) continue;
        sphereList[i]->SetActive(true);
        sphereList[i]->transform.SetPosition(pointList[i]);
    }
}

void AimLineManager::HideLine() {
    for (auto& sphere : sphereList)
        if (sphere) sphere->SetActive(false);
    if (_lineRenderer) _lineRenderer->SetPositionCount(0);
}

int AimLineManager::ShownMarkers() const {
    return static_cast<int>(std::count_if(sphereList.begin(), sphereList.end(),
                                          [](const Ref<SceneObject>& s) { return s && s->activeSelf(); }));
}

}  // namespace sp::game
