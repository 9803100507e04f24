/*
 * Decides whether two world-space spheres, capsules or boxes overlap. Overlap orders the pair by
 * kind and picks a test. Pairs with a sphere or capsule compare the squared distance from its
 * centre or core segment to the other shape with a squared radius or sum of radii, which avoids
 * square roots. Two boxes go through a separating-axis test instead. The box code needs
 * orthonormal axes, because it uses a transpose as the inverse rotation.
 */
#include "engine/physics/ShapeOverlap.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>

namespace sp {

namespace {

struct Segment {
    glm::vec3 p;
    glm::vec3 q;
};

// The core segment leaves out the round caps: with radius 0.5 and half.y 1 it is 2 long, while the
// capsule is 3 long.
Segment CapsuleSegment(const WorldShape& c) {
    glm::vec3 up = c.axes[1] * c.half.y;
    return {c.center - up, c.center + up};
}

float Dist2PointSegment(glm::vec3 x, const Segment& s) {
    glm::vec3 d = s.q - s.p;
    float len2 = glm::dot(d, d);
    // Clamping keeps the nearest point on the segment: from (0,0,0) to (0,2,0) with x = (1,3,0), t
    // = 6/4 becomes 1 and the squared distance is 2. A zero-length segment uses t = 0, so such a
    // capsule acts as a sphere.
    float t = len2 > 0 ? std::clamp(glm::dot(x - s.p, d) / len2, 0.0f, 1.0f) : 0.0f;
    glm::vec3 e = x - (s.p + t * d);
    return glm::dot(e, e);
}

// Closest points of two segments: minimise |(p1 + s d1) - (p2 + t d2)| over s, t in [0, 1].
float Dist2SegmentSegment(const Segment& a, const Segment& b) {
    glm::vec3 d1 = a.q - a.p, d2 = b.q - b.p, r = a.p - b.p;
    float aa = glm::dot(d1, d1), ee = glm::dot(d2, d2), f = glm::dot(d2, r);
    constexpr float kTiny = 1e-12f;
    float s = 0, t = 0;
    // Segments of almost no length are split off first, because the general case divides by both
    // squared lengths.
    if (aa <= kTiny && ee <= kTiny) {
        // Both are points.
    } else if (aa <= kTiny) {
        t = std::clamp(f / ee, 0.0f, 1.0f);
    } else {
        float c = glm::dot(d1, r);
        if (ee <= kTiny) {
            s = std::clamp(-c / aa, 0.0f, 1.0f);
        } else {
            float bb = glm::dot(d1, d2);
            float denom = aa * ee - bb * bb;
            // Parallel segments: any s works; start from 0 and let the clamps below settle t.
            s = denom > kTiny ? std::clamp((bb * f - c * ee) / denom, 0.0f, 1.0f) : 0.0f;
            // The best t for the s just chosen. If it falls outside 0 to 1, it is pinned to that
            // end and s is solved again for the pinned point, as the earlier s no longer fits.
            t = (bb * s + f) / ee;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / aa, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((bb - c) / aa, 0.0f, 1.0f);
            }
        }
    }
    glm::vec3 e = (a.p + s * d1) - (b.p + t * d2);
    return glm::dot(e, e);
}

glm::vec3 ToBoxSpace(const WorldShape& box, glm::vec3 x) {
    return glm::transpose(box.axes) * (x - box.center);
}

float Dist2PointBox(const WorldShape& box, glm::vec3 x) {
    glm::vec3 local = ToBoxSpace(box, x);
    // Clamping gives the nearest point of the box, so a point inside yields zero.
    glm::vec3 e = local - glm::clamp(local, -box.half, box.half);
    return glm::dot(e, e);
}

// Slab test in the box's space: does the segment pass through the box's inside?
bool SegmentCrossesBox(const WorldShape& box, const Segment& s) {
    glm::vec3 p = ToBoxSpace(box, s.p), d = ToBoxSpace(box, s.q) - p;
    // The part of the segment still inside each slab checked so far, as fractions of its length.
    float enter = 0, leave = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            // A segment parallel to this slab never crosses its faces, so it is either inside for
            // its whole length or misses; lying on a face counts as a miss.
            if (p[i] <= -box.half[i] || p[i] >= box.half[i]) return false;
            continue;
        }
        float t0 = (-box.half[i] - p[i]) / d[i], t1 = (box.half[i] - p[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        // Nothing is left inside all slabs. With half extent 1, x running from -3 to 1 gives 0.5
        // to 1; another axis that leaves at 0.4 would end the test here.
        if (enter >= leave) return false;
    }
    return true;
}

// Off the box, the nearest points are an end of the segment against the box, or the segment
// against one of the box's twelve edges.
float Dist2SegmentBox(const WorldShape& box, const Segment& s) {
    // Must come first: a segment piercing two opposite faces can have both ends outside and pass
    // far from every edge, so the distances below would be above zero.
    if (SegmentCrossesBox(box, s)) return 0;
    float best = std::min(Dist2PointBox(box, s.p), Dist2PointBox(box, s.q));
    for (int axis = 0; axis < 3; ++axis) {
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        // The two signs pick the four edges parallel to this axis.
        for (float su : {-1.0f, 1.0f})
            for (float sv : {-1.0f, 1.0f}) {
                glm::vec3 mid =
                    box.center + box.axes[u] * (su * box.half[u]) + box.axes[v] * (sv * box.half[v]);
                glm::vec3 along = box.axes[axis] * box.half[axis];
                best = std::min(best, Dist2SegmentSegment(s, {mid - along, mid + along}));
            }
    }
    return best;
}

// Separating axes: the 3 + 3 face normals and the 9 edge cross products.
bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
    glm::mat3 r, absR, padR;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::abs(r[i][j]);
            // Near-parallel edges give near-zero cross axes that rounding could call separating.
            padR[i][j] = absR[i][j] + 1e-6f;
        }
    glm::vec3 t = glm::transpose(a.axes) * (b.center - a.center);
    for (int i = 0; i < 3; ++i) {
        // Half the width of b projected onto a's face normal i; the boxes are apart when the
        // centre distance along it reaches the two half widths together.
        float rb = b.half[0] * absR[i][0] + b.half[1] * absR[i][1] + b.half[2] * absR[i][2];
        if (std::abs(t[i]) >= a.half[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = a.half[0] * absR[0][j] + a.half[1] * absR[1][j] + a.half[2] * absR[2][j];
        if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) >= ra + b.half[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The cross axis is not normalised, but both radii and the distance carry the same
            // scale, so the comparison holds. For exactly parallel edges all three would be 0
            // without the padding, and 0 >= 0 would report a gap.
            float ra = a.half[i1] * padR[i2][j] + a.half[i2] * padR[i1][j];
            float rb = b.half[j1] * padR[i][j2] + b.half[j2] * padR[i][j1];
            float dist = std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            if (dist >= ra + rb) return false;
        }
    }
    return true;
}

int Rank(ShapeKind k) {
    return k == ShapeKind::Sphere ? 0 : k == ShapeKind::Capsule ? 1 : 2;
}

}  // namespace

bool Overlap(const WorldShape& first, const WorldShape& second) {
    // Order the pair sphere < capsule < box so each combination has one case.
    bool swap = Rank(first.kind) > Rank(second.kind);
    const WorldShape& a = swap ? second : first;
    const WorldShape& b = swap ? first : second;
    switch (a.kind) {
        case ShapeKind::Sphere: {
            float r = a.half.x;
            if (b.kind == ShapeKind::Sphere) {
                glm::vec3 d = a.center - b.center;
                return glm::dot(d, d) < (r + b.half.x) * (r + b.half.x);
            }
            if (b.kind == ShapeKind::Capsule)
                return Dist2PointSegment(a.center, CapsuleSegment(b)) < (r + b.half.x) * (r + b.half.x);
            return Dist2PointBox(b, a.center) < r * r;
        }
        case ShapeKind::Capsule: {
            float r = a.half.x;
            if (b.kind == ShapeKind::Capsule)
                return Dist2SegmentSegment(CapsuleSegment(a), CapsuleSegment(b)) <
                       (r + b.half.x) * (r + b.half.x);
            return Dist2SegmentBox(b, CapsuleSegment(a)) < r * r;
        }
        // After the ordering, a box in first place means that the second is a box too.
        case ShapeKind::Box:
            return BoxesOverlap(a, b);
    }
    return false;
}

}  // namespace sp
