/*
 * Stores a line's points and returns them as stored or in world space. Indices outside the list
 * assert; with asserts compiled out, writes are dropped and reads give zero.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Transform.h"

namespace sp {

void LineRenderer::SetPositionCount(int count) {
    // Growing keeps the existing points and adds zeros; a negative count empties the list.
    positions_.resize(static_cast<size_t>(std::max(count, 0)), glm::vec3(0));
}

void LineRenderer::SetPosition(int index, glm::vec3 position) {
    assert(index >= 0 && index < positionCount() &&
           "LineRenderer::SetPosition past the end: SetPositionCount first");
    if (index < 0 || index >= positionCount()) return;
    positions_[static_cast<size_t>(index)] = position;
}

glm::vec3 LineRenderer::GetPosition(int index) const {
    assert(index >= 0 && index < positionCount() &&
           "LineRenderer::GetPosition past the end: check positionCount()");
    if (index < 0 || index >= positionCount()) return glm::vec3(0);
    return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const glm::vec3> positions) {
    // Replaces the count as well as the points.
    positions_.assign(positions.begin(), positions.end());
}

glm::vec3 LineRenderer::WorldPosition(int index) const {
    glm::vec3 p = GetPosition(index);
    // Points are local to the object unless useWorldSpace is set.
    return useWorldSpace ? p : transform().TransformPoint(p);
}

}  // namespace sp
