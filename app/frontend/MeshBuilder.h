// Collects low-poly triangles (position, normal, vertex colour) for a procedural
// mesh. Shapes go in through a current transform and colour, so props are
// composed from primitives the way a modeller would block them out.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace sp {

struct MeshVertex {
    glm::vec3 position{0};
    glm::vec3 normal{0, 1, 0};
    glm::vec3 colour{1};  // linear-ish RGB 0..1, multiplied by the material colour
    // Capsule primitive only: +1 / -1 for the upper / lower round end, 0 elsewhere. The
    // vertex shader keeps those ends round under a non-uniform scale.
    float capsuleSide = 0;
};

class MeshBuilder {
public:
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    bool markCapsuleEnds = false;  // AddCapsule tags its vertices with capsuleSide

    void SetTransform(const glm::mat4& transform);
    void SetColour(glm::vec3 colour) { colour_ = colour; }

    // Flat-shaded triangle, counter-clockwise seen from outside.
    void AddTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c);
    void AddQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d);
    void AddBox(glm::vec3 centre, glm::vec3 size);
    // Smooth-shaded UV sphere.
    void AddSphere(glm::vec3 centre, float radius, int segments = 16, int rings = 10);
    // Along +Y, centred; caps optional (a net is an open tube).
    void AddCylinder(glm::vec3 centre, float radius, float height, int segments = 12, bool caps = true,
                     float topRadius = -1);
    void AddCone(glm::vec3 baseCentre, float radius, float height, int segments = 12);
    // In the XZ plane around +Y.
    void AddTorus(glm::vec3 centre, float majorRadius, float minorRadius, int segments = 20, int sides = 8);
    // Along +Y; `height` is the whole length including the round ends.
    void AddCapsule(glm::vec3 centre, float radius, float height, int segments = 14, int rings = 4);
    // A rounded slab lying on XZ, top at y = height.
    void AddRoundedSlab(glm::vec3 centre, glm::vec2 size, float height, float cornerRadius,
                        int cornerSegments = 4);

    // Largest distance from the origin of any vertex (for culling spheres).
    float BoundingRadius() const;

private:
    uint32_t Emit(glm::vec3 localPosition, glm::vec3 localNormal);

    glm::mat4 transform_{1};
    glm::mat3 normalMatrix_{1};
    glm::vec3 colour_{1};
    float capsuleSide_ = 0;
};

}  // namespace sp
