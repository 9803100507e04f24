/*
 * Turns a distance along a curve into a position and directions. Each change to the points or to
 * closed_ reruns Rebuild, which samples the segments and stores the running length at every
 * sample. Evaluate searches that table for the interval holding the distance, converts it to a
 * segment and t, and evaluates the curve there.
 */
#include "engine/render/SplinePath.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace sp {

void SplinePath::SetPoints(std::vector<glm::vec3> points) {
    points_ = std::move(points);
    Rebuild();
}

void SplinePath::AddPoint(glm::vec3 point) {
    points_.push_back(point);
    Rebuild();
}

void SplinePath::SetClosed(bool closed) {
    closed_ = closed;
    Rebuild();
}

int SplinePath::SegmentCount() const {
    int n = static_cast<int>(points_.size());
    if (n < 2) return 0;
    return closed_ ? n : n - 1;
}

glm::vec3 SplinePath::ControlPoint(int index) const {
    int n = static_cast<int>(points_.size());
    // The second modulo brings negative indices into range: with n = 4, index -1 gives -1, then 3.
    if (closed_) return points_[static_cast<size_t>(((index % n) + n) % n)];
    // Past the ends, mirror the neighbour so the path leaves each end heading at the next point.
    if (index < 0) return 2.0f * points_[0] - points_[1];
    if (index >= n) return 2.0f * points_[static_cast<size_t>(n - 1)] - points_[static_cast<size_t>(n - 2)];
    return points_[static_cast<size_t>(index)];
}

void SplinePath::EvaluateSegment(int segment, float t, glm::vec3& position, glm::vec3& derivative) const {
    glm::vec3 p0 = ControlPoint(segment - 1), p1 = ControlPoint(segment);
    glm::vec3 p2 = ControlPoint(segment + 1), p3 = ControlPoint(segment + 2);
    glm::vec3 a = 2.0f * p1;
    glm::vec3 b = p2 - p0;
    glm::vec3 c = 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3;
    glm::vec3 d = -p0 + 3.0f * p1 - 3.0f * p2 + p3;
    // Gives p1 at t = 0 and p2 at t = 1, so segments meet at the control points.
    position = 0.5f * (a + t * (b + t * (c + t * d)));
    derivative = 0.5f * (b + t * (2.0f * c + t * 3.0f * d));
}

void SplinePath::Rebuild() {
    cumulative_.clear();
    length_ = 0;
    int segments = SegmentCount();
    if (segments == 0) return;
    // One entry per sample plus the leading 0: three open points make 2 segments and 65 entries.
    cumulative_.reserve(static_cast<size_t>(segments * kSamplesPerSegment + 1));
    glm::vec3 previous, derivative;
    EvaluateSegment(0, 0, previous, derivative);
    cumulative_.push_back(0);
    for (int s = 0; s < segments; ++s)
        for (int k = 1; k <= kSamplesPerSegment; ++k) {
            glm::vec3 p;
            EvaluateSegment(s, static_cast<float>(k) / kSamplesPerSegment, p, derivative);
            // Sums straight chords between samples, so the length is a close approximation of the
            // curve's.
            length_ += glm::distance(previous, p);
            cumulative_.push_back(length_);
            previous = p;
        }
}

SplineSample SplinePath::Evaluate(float distance) const {
    SplineSample sample;
    if (points_.empty()) return sample;
    // A single point, or points that all coincide, leave no length to wrap or divide by.
    if (SegmentCount() == 0 || length_ <= 0) {
        sample.position = points_[0];
        return sample;
    }

    // Distance -> sample interval -> curve parameter, linear within the interval.
    if (std::isnan(distance)) distance = 0;
    if (closed_) {
        distance = std::fmod(distance, length_);
        // fmod keeps the sign: with length 10, -3 stays -3 and becomes 7 here.
        if (distance < 0) distance += length_;
    } else {
        distance = std::clamp(distance, 0.0f, length_);
    }
    auto upper = std::upper_bound(cumulative_.begin(), cumulative_.end(), distance);
    size_t k = static_cast<size_t>(std::max<std::ptrdiff_t>(upper - cumulative_.begin() - 1, 0));
    // At the full length the search lands on the last entry, which has no k + 1; the cap steps
    // back to the last interval.
    k = std::min(k, cumulative_.size() - 2);
    float span = cumulative_[k + 1] - cumulative_[k];
    float frac = span > 0 ? std::clamp((distance - cumulative_[k]) / span, 0.0f, 1.0f) : 0.0f;
    // With k = 40 and frac = 0.5, u is 40.5 / 32 = 1.265625: segment 1, t = 0.265625.
    float u = (static_cast<float>(k) + frac) / kSamplesPerSegment;
    // At the very end u equals the segment count, so the cap gives the last segment with t = 1.
    int segment = std::min(static_cast<int>(u), SegmentCount() - 1);
    float t = std::clamp(u - static_cast<float>(segment), 0.0f, 1.0f);

    glm::vec3 derivative;
    EvaluateSegment(segment, t, sample.position, derivative);
    sample.distance = distance;
    // A near-zero derivative has no direction to normalise, so the default tangent stays.
    if (glm::dot(derivative, derivative) > 1e-12f) sample.tangent = glm::normalize(derivative);
    glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), sample.tangent);
    right.y = 0;
    if (glm::dot(right, right) > 1e-12f) sample.right = glm::normalize(right);
    return sample;
}

}  // namespace sp
