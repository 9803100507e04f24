// Draws the engine's 3D render data: a gradient sky, every live visible mesh
// (frustum-culled, instanced by mesh + material) lit by one sun and hemispheric
// ambient, the sun's shadows as soft decals on the floors and pads, fog toward the
// horizon, then line ribbons and particle billboards. Steady frames allocate nothing.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "app/frontend/GlProgram.h"
#include "app/frontend/MeshLibrary.h"
#include "app/frontend/ShadowDecals.h"

namespace sp {

class Camera;
class Engine;

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Compiles shaders and makes the buffers; false with a message on failure.
    bool Init(std::string& error);
    void SetLog(Log* log) { meshes_.SetLog(log); }
    // Draws into the bound framebuffer at this viewport size (pixels).
    void Draw(Engine& engine, glm::ivec2 viewport);

    // What the last Draw did, for frame statistics.
    struct Stats {
        int drawCalls = 0;
        int instances = 0;
        int culled = 0;
        int casters = 0;          // instances whose shadow was drawn
        int triangles = 0;        // in the camera's passes
        int shadowTriangles = 0;  // in the shadow decals
        bool sky = false;         // whether the sky was drawn
        // Milliseconds per phase, measured only with timePasses.
        double collectMs = 0, shadowMs = 0, opaqueMs = 0, skyMs = 0, transparentMs = 0, effectsMs = 0;
    };
    const Stats& stats() const { return stats_; }

    // Whether a floor covers the whole screen of a camera, seen from above: every corner ray passes
    // down through its top face (local y = `top`, |x|, |z| <= 0.5 in `worldToFloor`'s space) before
    // the far plane. The screen's footprint on the floor is the convex quad under the corners, so
    // the corners decide.
    static bool FloorCoversScreen(const glm::mat4& inverseViewProj, const glm::mat4& worldToFloor, float top);
    // The mesh the camera draws for `mesh` at this on-screen radius (pixels): the mesh itself, its
    // small version, or, smaller still, its tiny one; only meshes with a small version step
    // down at all.
    static const GpuMesh* DetailFor(const GpuMesh& mesh, float screenRadius);

    // Finishes the GL work after each phase and times it into stats(): for the frame benchmark only,
    // since it stalls the pipeline.
    bool timePasses = false;
    glm::vec3 sunDirection{-0.45f, 0.8f, -0.35f};  // toward the sun, normalised at draw time

private:
    struct BucketKey {
        const GpuMesh* mesh;
        int pattern;
        glm::vec4 colour;
        glm::vec3 emission;
        friend bool operator==(const BucketKey&, const BucketKey&) = default;
    };
    struct BucketHash {
        size_t operator()(const BucketKey& k) const;
    };
    struct Bucket {
        std::vector<glm::mat4> visible;  // instances in the camera's view
        size_t visibleOffset = 0;        // into the frame's instance buffer, in matrices
        int idleFrames = 0;              // frames without instances; dropped when stale
        float largest = 0;               // world radius of its biggest visible instance
    };

    // Frame phases.
    void CollectMeshes(Engine& engine, const glm::mat4& viewProj, glm::vec3 sun, glm::vec3 cameraPosition,
                       glm::vec3 cameraForward, float pixelsAtUnitDepth);
    void UploadInstances();
    // True when the ground seen this frame covers the whole screen, so no sky can show.
    bool GroundCoversScreen(const glm::mat4& viewProj) const;
    void DrawMeshes(const glm::mat4& viewProj, glm::vec3 cameraPosition, bool transparent);
    // The casters' outlines, as decals on the surfaces below them.
    void BuildShadows();
    void DrawShadows(const glm::mat4& viewProj);
    void DrawRibbonsAndParticles(Engine& engine, const glm::mat4& viewProj, glm::vec3 cameraPosition,
                                 glm::vec3 cameraRight, glm::vec3 cameraUp);
    void BindInstances(const GpuMesh& mesh, size_t offset);
    void SetFrameUniforms(const GlProgram& program, glm::vec3 cameraPosition);

    MeshLibrary meshes_;
    static constexpr int kPatternCount = static_cast<int>(PatternId::IconZone) + 1;
    GlProgram meshPrograms_[kPatternCount];  // one per pattern, indexed by PatternId
    GlProgram skyProgram_, unlitProgram_, shadowProgram_;
    GLuint instanceBuffer_ = 0;
    size_t instanceCapacity_ = 0;  // matrices the instance buffer holds
    GLuint emptyVao_ = 0;
    GLuint unlitVao_ = 0, unlitBuffer_ = 0;
    GLuint shadowVao_ = 0, shadowVertexBuffer_ = 0, shadowIndexBuffer_ = 0;
    size_t shadowVertexCapacity_ = 0, shadowIndexCapacity_ = 0;
    bool stencil_ = false;  // the framebuffer has stencil bits: overlapping shadows darken once
    ShadowDecals shadows_;
    size_t unlitCapacity_ = 0;  // vertices

    struct UnlitVertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 colour;
    };
    std::unordered_map<BucketKey, Bucket, BucketHash> buckets_;
    std::vector<glm::mat4> instanceData_;
    std::vector<std::pair<const BucketKey*, Bucket*>> drawOrder_;  // small things first, the ground last
    struct Caster {
        const GpuMesh* mesh;
        const glm::mat4* model;  // the renderer's world matrix, stable through the frame
    };
    std::vector<Caster> casters_;  // everything whose shadow may fall in view
    std::vector<UnlitVertex> unlitVertices_;
    struct Floor {
        glm::mat4 toLocal;  // world -> the unit plane's or box's own space
        float top;          // local height of its top face
    };
    std::vector<Floor> seenFloors_;
    std::vector<std::pair<float, size_t>> particleOrder_;
    glm::vec3 fogColour_{0.8f, 0.9f, 1.0f};
    glm::vec3 cameraForward_{0, 0, 1};
    glm::vec2 fogRange_{45, 140};
    Stats stats_;
};

}  // namespace sp
