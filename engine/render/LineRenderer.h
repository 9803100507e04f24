// A polyline drawn as a flat ribbon facing the camera, e.g. an aiming arc.
// Points are world positions, or local to the object when useWorldSpace is off.
#pragma once

#include <span>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/RenderComponent.h"

namespace sp {

class LineRenderer : public RenderComponent {
public:
    float width = 0.1f;            // world units, > 0
    glm::vec4 colour{1, 1, 1, 1};  // RGBA 0..1
    bool useWorldSpace = true;
    bool loop = false;  // joins the last point back to the first

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // New points start at the origin; existing ones keep their places. Storage is
    // kept when the count shrinks, so an arc redrawn every frame allocates once.
    void SetPositionCount(int count);
    // Index in [0, positionCount()).
    void SetPosition(int index, glm::vec3 position);
    glm::vec3 GetPosition(int index) const;
    void SetPositions(std::span<const glm::vec3> positions);
    std::span<const glm::vec3> positions() const { return positions_; }
    // A point in world space, whatever the line's space.
    glm::vec3 WorldPosition(int index) const;

private:
    std::vector<glm::vec3> positions_;
};

}  // namespace sp
