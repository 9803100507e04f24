// The sun's shadows as flat decals: each caster's outline, projected down-sun onto
// the highest floor or pad below it, becomes a dark convex polygon with a soft rim
// that widens with the caster's height; balls, heads and limbs become soft blobs
// of two triangles each. A software rasteriser draws these few small triangles far
// cheaper than a shadow map's extra pass and per-pixel lookups. Geometry only: the
// renderer draws it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace sp {

struct MeshVertex;

class ShadowDecals {
public:
    struct Vertex {
        glm::vec3 position;
        float darkness;  // 0 lit .. 1 black: the share of the surface's light the shadow takes
        // Blobs only: where the pixel lies in the blob's own frame, and the stadium there (half
        // length of its segment, radius, soft width); a zero radius marks an outline's vertex.
        glm::vec2 local;
        glm::vec3 shape;
    };
    // A surface shadows land on: the top face of a plane, box, disc or pad, lying level.
    struct Receiver {
        glm::mat4 toLocal;  // world -> the mesh's own space
        float top;          // world height of the top face
        float half;         // local half extent of the face in x and z
        bool round;         // a disc of radius `half` rather than a square
    };
    // Height of a decal over its surface: with the depth offset, so the decal wins; and above the thin
    // layers (paths, greens) a few millimetres over a floor, which would otherwise cut a shadow
    // falling across them.
    static constexpr float kLift = 0.02f;
    // Most points a caster's outline may have; extra points are ignored.
    static constexpr size_t kMaxPoints = 48;
    float darkness = 0.45f;      // of a shadow's core
    float rim = 0.06f;           // width of the soft rim on the surface, world units, >= 0
    float rimPerHeight = 0.06f;  // extra rim per unit of height above the surface
    // A blob's rim only smooths its edge: wider rims of overlapping limbs would each take pixels the
    // next one would darken more, leaving light seams inside a character's shadow.
    float blobRim = 0.04f;

    // Room for a busy park's frame up front, so that steady frames allocate nothing.
    ShadowDecals();

    // Starts a frame's decals; `towardSun` points up toward the sun.
    void Begin(glm::vec3 towardSun);
    // A level top face at local height `localTop` of `model`, |x|, |z| <= half (or within radius half).
    // Tilted faces are left out: the decals lie level.
    void AddReceiver(const glm::mat4& model, float localTop, float half, bool round);
    // The shadow of the convex hull of these world points, on the highest receiver at or below their
    // lowest point under their centre. False when no receiver is below, which is so for points that
    // are not finite.
    bool AddCaster(std::span<const glm::vec3> points);
    // The soft shadow of a sphere (both ends equal) or a capsule: two triangles whose pixels measure
    // their own distance to the shape. False when no receiver is below, which is so for ends that are
    // not finite.
    bool AddBlob(glm::vec3 endA, glm::vec3 endB, float radius);
    // Orders indices() for two draws under a stencil that lets each pixel darken once, so that no
    // fading rim takes a pixel some core covers: first the outlines' cores and the blobs as hard
    // shapes (indices [0, cores())), then the blobs' soft rims and the outlines' rims (indices
    // [blobStart(), end)).
    void Finish();
    size_t cores() const { return rimEnd_; }
    size_t blobStart() const { return blobStart_; }

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<Receiver>& receivers() const { return receivers_; }

    // Points whose convex hull stands for a mesh's shape: its furthest vertex in each of 26 directions
    // (the faces, edges and corners of a cube), without repeats.
    static std::vector<glm::vec3> OutlinePoints(std::span<const MeshVertex> vertices);
    // The end-sphere centres and radius of the capsule primitive under `model`, as the mesh shader
    // draws it: round ends kept round under a non-uniform scale.
    static void CapsuleEnds(const glm::mat4& model, glm::vec3& endA, glm::vec3& endB, float& radius);

private:
    const Receiver* ReceiverBelow(glm::vec3 centre, float bottom) const;

    glm::vec3 sun_{0, 1, 0};
    std::vector<Receiver> receivers_;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;  // the outlines' cores, then after Finish the blobs and the rims
    std::vector<uint32_t> blobs_, rims_;
    size_t blobStart_ = 0, rimEnd_ = 0;
};

}  // namespace sp
