/*
 * Turns simple shapes into one combined vertex and index list. Shape methods work in local space
 * and send positions and normals through Emit, which applies the current transform, colour and
 * capsule tag, so a changed transform or colour affects later shapes and not earlier ones. Flat
 * faces go through AddTriangle, which gives each triangle three vertices of its own. Curved
 * surfaces emit a grid of shared vertices with smooth normals, then index it from the vertex count
 * noted at the start, so nothing else may be emitted in between.
 */
#include "app/frontend/MeshBuilder.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>
#include <glm/vec2.hpp>

namespace sp {

void MeshBuilder::SetTransform(const glm::mat4& transform) {
    transform_ = transform;
    // The inverse transpose keeps normals perpendicular to the surface under a non-uniform scale:
    // scaling x by 2 halves a normal's x part before Emit normalises it. The matrix must be
    // invertible, so no axis may be scaled to zero.
    normalMatrix_ = glm::transpose(glm::inverse(glm::mat3(transform)));
}

uint32_t MeshBuilder::Emit(glm::vec3 p, glm::vec3 n) {
    MeshVertex v;
    v.position = glm::vec3(transform_ * glm::vec4(p, 1));
    v.normal = glm::normalize(normalMatrix_ * n);
    v.colour = colour_;
    v.capsuleSide = capsuleSide_;
    vertices.push_back(v);
    return static_cast<uint32_t>(vertices.size() - 1);
}

void MeshBuilder::AddTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    glm::vec3 n = glm::cross(b - a, c - a);
    float length = glm::length(n);
    // The cross product's length is twice the triangle's area. Slivers are dropped before the
    // division, so a caller may pass coinciding points, but it can't count on three vertices being
    // added per call.
    if (length < 1e-12f) return;
    n /= length;
    indices.push_back(Emit(a, n));
    indices.push_back(Emit(b, n));
    indices.push_back(Emit(c, n));
}

void MeshBuilder::AddQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

void MeshBuilder::AddBox(glm::vec3 c, glm::vec3 size) {
    glm::vec3 h = size * 0.5f;
    auto p = [&](float x, float y, float z) { return c + glm::vec3(x * h.x, y * h.y, z * h.z); };
    AddQuad(p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1));      // +Z
    AddQuad(p(1, -1, -1), p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1));  // -Z
    AddQuad(p(1, -1, 1), p(1, -1, -1), p(1, 1, -1), p(1, 1, 1));      // +X
    AddQuad(p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1));  // -X
    AddQuad(p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), p(-1, 1, -1));      // +Y
    AddQuad(p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1));  // -Y
}

void MeshBuilder::AddSphere(glm::vec3 c, float r, int segments, int rings) {
    // Rows run from the top pole to the bottom one, and each repeats its first column at the end
    // to close the circle. The defaults give 11 rows of 17, or 187 vertices.
    uint32_t base = static_cast<uint32_t>(vertices.size());
    for (int i = 0; i <= rings; ++i) {
        float v = static_cast<float>(i) / rings;
        float theta = v * glm::pi<float>();
        for (int j = 0; j <= segments; ++j) {
            float phi = static_cast<float>(j) / segments * glm::two_pi<float>();
            glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            Emit(c + n * r, n);
        }
    }
    uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            uint32_t a = base + i * stride + j, b = a + stride;
            // Winding outward: the ring below (b) then the next segment.
            if (i != 0) indices.insert(indices.end(), {a, a + 1, b});
            if (i != rings - 1) indices.insert(indices.end(), {a + 1, b + 1, b});
        }
}

void MeshBuilder::AddCylinder(glm::vec3 c, float r, float height, int segments, bool caps, float topRadius) {
    float rt = topRadius < 0 ? r : topRadius;
    float y0 = c.y - height / 2, y1 = c.y + height / 2;
    // Tilts the side normals to match the taper. With a bottom radius of 1, a top radius of 0 and
    // height 2 the slope is 0.5, and (1, 0.5) is perpendicular to the side's direction (-1, 2).
    // The floor on height avoids dividing by zero.
    float slope = (r - rt) / std::max(height, 1e-6f);
    uint32_t base = static_cast<uint32_t>(vertices.size());
    for (int j = 0; j <= segments; ++j) {
        float phi = static_cast<float>(j) / segments * glm::two_pi<float>();
        glm::vec3 d(std::cos(phi), 0, std::sin(phi));
        glm::vec3 n = glm::normalize(d + glm::vec3(0, slope, 0));
        Emit(glm::vec3(c.x, y0, c.z) + d * r, n);
        Emit(glm::vec3(c.x, y1, c.z) + d * rt, n);
    }
    for (int j = 0; j < segments; ++j) {
        uint32_t a = base + 2 * j;
        indices.insert(indices.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
    }
    if (!caps) return;
    // Caps get their own flat-shaded vertices instead of sharing the side's, which keeps the rim a
    // hard edge. A zero radius, such as a cone's tip, needs no cap.
    for (int j = 0; j < segments; ++j) {
        float p0 = static_cast<float>(j) / segments * glm::two_pi<float>();
        float p1 = static_cast<float>(j + 1) / segments * glm::two_pi<float>();
        glm::vec3 d0(std::cos(p0), 0, std::sin(p0)), d1(std::cos(p1), 0, std::sin(p1));
        glm::vec3 top(c.x, y1, c.z), bottom(c.x, y0, c.z);
        if (rt > 0) AddTriangle(top, top + d1 * rt, top + d0 * rt);
        if (r > 0) AddTriangle(bottom, bottom + d0 * r, bottom + d1 * r);
    }
}

void MeshBuilder::AddCone(glm::vec3 baseCentre, float r, float height, int segments) {
    // AddCylinder centres its shape on the given point, so the base is lifted by half the height.
    AddCylinder(baseCentre + glm::vec3(0, height / 2, 0), r, height, segments, true, 0.0f);
}

void MeshBuilder::AddTorus(glm::vec3 c, float major, float minor, int segments, int sides) {
    uint32_t base = static_cast<uint32_t>(vertices.size());
    for (int i = 0; i <= segments; ++i) {
        float u = static_cast<float>(i) / segments * glm::two_pi<float>();
        glm::vec3 d(std::cos(u), 0, std::sin(u));
        for (int j = 0; j <= sides; ++j) {
            float v = static_cast<float>(j) / sides * glm::two_pi<float>();
            // The normal turns from pointing away from the axis (v = 0) to straight up (a quarter
            // turn); the same direction, scaled by the minor radius, places the vertex on the
            // tube.
            glm::vec3 n = d * std::cos(v) + glm::vec3(0, std::sin(v), 0);
            Emit(c + d * major + n * minor, n);
        }
    }
    uint32_t stride = static_cast<uint32_t>(sides + 1);
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            uint32_t a = base + i * stride + j, b = a + stride;
            indices.insert(indices.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
}

void MeshBuilder::AddCapsule(glm::vec3 c, float r, float height, int segments, int rings) {
    // Half the length of the straight part: radius 0.5 and height 2 give 0.5, putting the poles at
    // 1 above and below the centre. A height under twice the radius gives 0, and the shape becomes
    // a full sphere of that radius.
    float half = std::max(height / 2 - r, 0.0f);
    uint32_t base = static_cast<uint32_t>(vertices.size());
    // Two hemispheres joined by the middle band: rows from the top pole to the bottom one.
    int rows = 2 * rings + 1;
    // With 4 rings, rows 0 to 4 cover the upper hemisphere and 5 to 9 the lower. Rows 4 and 5 are
    // both at the equator angle but offset up and down, so the quads between them form the
    // straight band.
    for (int i = 0; i <= rows; ++i) {
        bool upper = i <= rings;
        float theta =
            upper ? static_cast<float>(i) / rings * glm::half_pi<float>()
                  : glm::half_pi<float>() + static_cast<float>(i - rings - 1) / rings * glm::half_pi<float>();
        float yOffset = upper ? half : -half;
        capsuleSide_ = markCapsuleEnds ? (upper ? 1.0f : -1.0f) : 0.0f;
        for (int j = 0; j <= segments; ++j) {
            float phi = static_cast<float>(j) / segments * glm::two_pi<float>();
            glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            Emit(c + glm::vec3(0, yOffset, 0) + n * r, n);
        }
    }
    // Emit copies this into each vertex, so it must be cleared or later shapes would be tagged as
    // capsule ends too.
    capsuleSide_ = 0;
    uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < segments; ++j) {
            uint32_t a = base + i * stride + j, b = a + stride;
            indices.insert(indices.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
}

void MeshBuilder::AddRoundedSlab(glm::vec3 c, glm::vec2 size, float height, float radius,
                                 int cornerSegments) {
    // The outline: four quarter circles, counter-clockwise seen from above.
    std::vector<glm::vec2> outline;
    glm::vec2 h = size * 0.5f;
    // Keeps the corner circles inside the slab: a 2 by 1 slab asked for radius 0.8 gets 0.5,
    // making its short ends half circles. Outline points that then coincide yield empty triangles,
    // which AddTriangle drops.
    radius = std::min({radius, h.x, h.y});
    const glm::vec2 corners[4] = {{h.x - radius, h.y - radius},
                                  {-h.x + radius, h.y - radius},
                                  {-h.x + radius, -h.y + radius},
                                  {h.x - radius, -h.y + radius}};
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s <= cornerSegments; ++s) {
            float a = (k + static_cast<float>(s) / cornerSegments) * glm::half_pi<float>();
            outline.push_back(corners[k] + glm::vec2(std::cos(a), std::sin(a)) * radius);
        }
    glm::vec3 top = c + glm::vec3(0, height, 0);
    size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 a = outline[i], b = outline[(i + 1) % n];
        // The outline turns from +X towards +Z, so the next point comes before the current one to
        // make the top face up. The fan from the centre works because the outline is convex. No
        // underside is built.
        AddTriangle(top, top + glm::vec3(b.x, 0, b.y), top + glm::vec3(a.x, 0, a.y));
        glm::vec3 a0 = c + glm::vec3(a.x, 0, a.y), b0 = c + glm::vec3(b.x, 0, b.y);
        AddQuad(b0, a0, a0 + glm::vec3(0, height, 0), b0 + glm::vec3(0, height, 0));
    }
}

// Measures the transformed vertices from the origin, not from the mesh's own middle, so an
// off-centre shape gets a larger radius. Squared lengths are compared and one root taken at the
// end; an empty mesh gives 0.
float MeshBuilder::BoundingRadius() const {
    float r2 = 0;
    for (const MeshVertex& v : vertices) r2 = std::max(r2, glm::dot(v.position, v.position));
    return std::sqrt(r2);
}

}  // namespace sp
