// Draws a throwing arc: a quadratic curve from a start point over a raised middle
// point to an end point, as a line and a row of small marker spheres. Nothing in
// the game's own code calls it; scene bindings (buttons, animation events) do.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Template.h"
#include "game/game_flow/Singleton.h"

namespace sp {
class LineRenderer;
}

namespace sp::game {

class AimLineManager : public Singleton<AimLineManager> {
public:
    static constexpr float kMinVertexCount = 1;     // below it the curve's steps never reach the end
    static constexpr float kMaxVertexCount = 1000;  // above it the steps vanish in single precision

    Ref<SceneObject> startPoint;
    Ref<SceneObject> peakPoint;  // moved by SetLine to the middle, at point2YPosition
    Ref<SceneObject> endPoint;
    Ref<LineRenderer> _lineRenderer;
    // Curve steps, and the number of marker spheres; kMinVertexCount..kMaxVertexCount.
    // Not changed once the markers exist.
    float vertexCount = kMinVertexCount;
    float point2YPosition = 0;         // world height of the middle control point, -1000..1000
    std::vector<glm::vec3> pointList;  // the curve's points, world positions
    const Template* spherePrefab = nullptr;
    std::vector<Ref<SceneObject>> sphereList;  // the markers, hidden until SetLine

    void OnCreate() override;
    void Start() override;

    // Rebuilds and shows the curve.
    void SetLine();
    // Hides the markers and empties the line.
    void HideLine();
    // Does nothing; kept for the bindings that name it.
    void ResetEndPoint() {}

    // Read by the automation: markers shown.
    int ShownMarkers() const;
};

}  // namespace sp::game
