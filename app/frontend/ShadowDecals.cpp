#include "app/frontend/ShadowDecals.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>

#include "app/frontend/MeshBuilder.h"

namespace sp {

namespace {

constexpr float kContactSlack = 0.02f;  // a caster resting on a surface may dip this far into it
constexpr float kMaxSoftHeight = 4.0f;  // the rim stops widening above this height

struct Point2 {
    float x, z;
};

float Cross(Point2 o, Point2 a, Point2 b) {
    return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
}

// Andrew's monotone chain: the hull counter-clockwise in (x, z), without collinear points. In place on
// `p` (sorted), the hull written to `hull`; returns its size.
size_t ConvexHull(std::span<Point2> p, std::span<Point2> hull) {
    std::sort(p.begin(), p.end(), [](Point2 a, Point2 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    size_t n = p.size(), k = 0;
    if (n < 3) return 0;
    for (size_t i = 0; i < n; ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    for (size_t i = n - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    return k - 1;  // the last point repeats the first
}

}  // namespace

ShadowDecals::ShadowDecals() {
    receivers_.reserve(128);
    vertices_.reserve(4096);
    indices_.reserve(8192);
    blobs_.reserve(2048);
    rims_.reserve(4096);
}

void ShadowDecals::Begin(glm::vec3 towardSun) {
    sun_ = glm::normalize(towardSun);
    // Below the horizon nothing would land; a grazing sun would throw shadows across the park.
    sun_.y = std::max(sun_.y, 0.1f);
    receivers_.clear();
    vertices_.clear();
    indices_.clear();
    blobs_.clear();
    rims_.clear();
    blobStart_ = rimEnd_ = 0;
}

void ShadowDecals::Finish() {
    blobStart_ = indices_.size();
    indices_.insert(indices_.end(), blobs_.begin(), blobs_.end());
    rimEnd_ = indices_.size();
    indices_.insert(indices_.end(), rims_.begin(), rims_.end());
    blobs_.clear();
    rims_.clear();
}

void ShadowDecals::AddReceiver(const glm::mat4& model, float localTop, float half, bool round) {
    glm::vec3 up = glm::normalize(glm::vec3(model[1]));
    if (!(up.y >= 0.999f)) return;  // tilted, or flattened to nothing
    float top = (model * glm::vec4(0, localTop, 0, 1)).y;
    receivers_.push_back({glm::inverse(model), top, half, round});
}

const ShadowDecals::Receiver* ShadowDecals::ReceiverBelow(glm::vec3 centre, float bottom) const {
    const Receiver* best = nullptr;
    for (const Receiver& r : receivers_) {
        if (r.top > bottom + kContactSlack || (best && r.top <= best->top)) continue;
        glm::vec3 drop = centre - sun_ * ((centre.y - r.top) / sun_.y);
        glm::vec3 local(r.toLocal * glm::vec4(drop, 1));
        bool inside = r.round ? local.x * local.x + local.z * local.z <= r.half * r.half
                              : std::abs(local.x) <= r.half && std::abs(local.z) <= r.half;
        if (inside) best = &r;
    }
    return best;
}

bool ShadowDecals::AddCaster(std::span<const glm::vec3> points) {
    points = points.first(std::min(points.size(), kMaxPoints));
    if (points.size() < 3) return false;
    glm::vec3 centre(0);
    float bottom = points[0].y;
    for (glm::vec3 p : points) {
        centre += p;
        bottom = std::min(bottom, p.y);
    }
    centre /= static_cast<float>(points.size());
    const Receiver* receiver = ReceiverBelow(centre, bottom);
    if (!receiver) return false;

    // Down the sun's rays onto the surface.
    const float h = receiver->top;
    std::array<Point2, kMaxPoints> projected;
    for (size_t i = 0; i < points.size(); ++i) {
        glm::vec3 q = points[i] - sun_ * ((points[i].y - h) / sun_.y);
        projected[i] = {q.x, q.z};
    }
    std::array<Point2, kMaxPoints + 1> hull;
    size_t n = ConvexHull(std::span(projected).first(points.size()), hull);
    if (n < 3) return false;

    // The core, then a rim fading out from each edge. Each hull corner moves out along the mean of
    // its two edge normals, stretched so both edges keep the rim's width (capped at sharp corners).
    float height = std::clamp(centre.y - h, 0.0f, kMaxSoftHeight);
    float width = rim + rimPerHeight * height;
    float y = h + kLift;
    auto base = static_cast<uint32_t>(vertices_.size());
    auto normal = [&](size_t from) {
        Point2 a = hull[from], b = hull[(from + 1) % n];
        glm::vec2 d(b.x - a.x, b.z - a.z);
        float length = glm::length(d);
        return length > 1e-7f ? glm::vec2(d.y, -d.x) / length : glm::vec2(0);
    };
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 before = normal((i + n - 1) % n), after = normal(i);
        glm::vec2 sum = before + after;
        float sumLength = glm::length(sum);
        glm::vec2 out = sumLength > 1e-7f ? sum / sumLength : after;
        float stretch = std::min(1.0f / std::max(glm::dot(out, after), 1e-3f), 2.0f);
        out *= width * stretch;
        vertices_.push_back({{hull[i].x, y, hull[i].z}, darkness, {0, 0}, {0, 0, 0}});
        vertices_.push_back({{hull[i].x + out.x, y, hull[i].z + out.y}, 0.0f, {0, 0}, {0, 0, 0}});
    }
    for (uint32_t i = 1; i + 1 < n; ++i)
        indices_.insert(indices_.end(), {base, base + 2 * i, base + 2 * i + 2});
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t inner = base + 2 * i, outer = inner + 1;
        uint32_t nextInner = base + 2 * static_cast<uint32_t>((i + 1) % n), nextOuter = nextInner + 1;
        rims_.insert(rims_.end(), {inner, outer, nextOuter, inner, nextOuter, nextInner});
    }
    return true;
}

bool ShadowDecals::AddBlob(glm::vec3 endA, glm::vec3 endB, float radius) {
    if (!(radius > 0)) return false;
    glm::vec3 centre = (endA + endB) * 0.5f;
    const Receiver* receiver = ReceiverBelow(centre, std::min(endA.y, endB.y) - radius);
    if (!receiver) return false;
    const float h = receiver->top;
    // Squeezed along the sun's bearing by its elevation, a sphere's shadow is round again and a
    // capsule's a stadium: the fragment measures the distance to a segment in that frame.
    glm::vec2 bearing(sun_.x, sun_.z);
    float flat = glm::length(bearing);
    bearing = flat > 1e-5f ? bearing / flat : glm::vec2(1, 0);
    glm::vec2 across(-bearing.y, bearing.x);
    float squeeze = sun_.y;
    auto toFrame = [&](glm::vec3 p) {
        glm::vec3 q = p - sun_ * ((p.y - h) / sun_.y);
        glm::vec2 g(q.x, q.z);
        return glm::vec2(glm::dot(g, bearing) * squeeze, glm::dot(g, across));
    };
    auto toWorld = [&](glm::vec2 f) {
        glm::vec2 g = bearing * (f.x / squeeze) + across * f.y;
        return glm::vec3(g.x, h + kLift, g.y);
    };
    glm::vec2 a = toFrame(endA), b = toFrame(endB);
    glm::vec2 middle = (a + b) * 0.5f;
    float halfLength = glm::length(b - a) * 0.5f;
    glm::vec2 along = halfLength > 1e-6f ? (b - a) / (2 * halfLength) : glm::vec2(1, 0);
    glm::vec2 side(-along.y, along.x);
    float width = blobRim;
    glm::vec2 extent(halfLength + radius + width, radius + width);
    glm::vec3 shape(halfLength, radius, width);
    auto base = static_cast<uint32_t>(vertices_.size());
    for (glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
        glm::vec2 local = corner * extent;
        vertices_.push_back({toWorld(middle + along * local.x + side * local.y), darkness, local, shape});
    }
    blobs_.insert(blobs_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    return true;
}

std::vector<glm::vec3> ShadowDecals::OutlinePoints(std::span<const MeshVertex> vertices) {
    std::vector<glm::vec3> points;
    if (vertices.empty()) return points;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z) {
                if (x == 0 && y == 0 && z == 0) continue;
                glm::vec3 direction(x, y, z);
                glm::vec3 best = vertices[0].position;
                for (const MeshVertex& v : vertices)
                    if (glm::dot(v.position, direction) > glm::dot(best, direction)) best = v.position;
                if (std::find(points.begin(), points.end(), best) == points.end()) points.push_back(best);
            }
    return points;
}

void ShadowDecals::CapsuleEnds(const glm::mat4& model, glm::vec3& endA, glm::vec3& endB, float& radius) {
    // The shader's capsule: radius half the smaller cross scale, ends as far apart as the length allows.
    glm::vec3 s(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                glm::length(glm::vec3(model[2])));
    radius = 0.5f * std::min(s.x, s.z);
    float halfLength = std::max(0.5f * s.y - radius, 0.0f);
    glm::vec3 axis = s.y > 1e-6f ? glm::vec3(model[1]) / s.y : glm::vec3(0, 1, 0), centre(model[3]);
    endA = centre + axis * halfLength;
    endB = centre - axis * halfLength;
}

}  // namespace sp
