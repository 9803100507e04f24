// A smooth path through control points (Catmull-Rom), measured by arc length so
// that equal steps of distance are equal steps along the ground, as the runner
// mode needs. Control points are world positions; the object's transform does not move them.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace sp {

// A point on the path. `right` is horizontal, to the right of travel.
struct SplineSample {
    glm::vec3 position{0};
    glm::vec3 tangent{0, 0, 1};  // unit, direction of travel
    glm::vec3 right{1, 0, 0};    // unit, cross(up, tangent); +X when travel is vertical
    float distance = 0;          // world units from the start, after clamping or wrapping
};

class SplinePath : public Component {
public:
    // Rebuilds the length table; not for every frame.
    void SetPoints(std::vector<glm::vec3> points);
    void AddPoint(glm::vec3 point);
    const std::vector<glm::vec3>& points() const { return points_; }
    // A closed path runs from the last point back to the first.
    void SetClosed(bool closed);
    bool closed() const { return closed_; }

    // World units along the whole path.
    float length() const { return length_; }
    // The point `distance` along the path: clamped to [0, length()] on an open
    // path, wrapped on a closed one. No points gives the origin; one gives that point.
    SplineSample Evaluate(float distance) const;

private:
    static constexpr int kSamplesPerSegment = 32;  // length table resolution

    int SegmentCount() const;
    // Catmull-Rom position and derivative on `segment` at t in [0, 1].
    void EvaluateSegment(int segment, float t, glm::vec3& position, glm::vec3& derivative) const;
    glm::vec3 ControlPoint(int index) const;
    void Rebuild();

    std::vector<glm::vec3> points_;
    bool closed_ = false;
    // cumulative_[k]: arc length at parameter k / kSamplesPerSegment.
    std::vector<float> cumulative_;
    float length_ = 0;
};

}  // namespace sp
