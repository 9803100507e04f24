// The GPU copies of the procedural meshes, built on first use and shared by
// name. An unknown name gets a small magenta cube (logged once), never a crash.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>
#include <glm/vec3.hpp>

#include "app/frontend/ProceduralMeshes.h"

namespace sp {

class Log;

struct GpuMesh {
    GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
    GLsizei indexCount = 0;
    float boundingRadius = 1;  // local units around the origin
    PatternId defaultPattern = PatternId::None;
    const GpuMesh* coarse = nullptr;  // what the camera draws instead when it spans a few pixels, when set
    const GpuMesh* small = nullptr;   // what the camera draws instead when it covers few pixels, when set
    bool capsule = false;             // the capsule primitive, whose round ends the shader rebuilds
    bool round = false;               // a sphere around its origin: every vertex at the bounding radius
    std::vector<glm::vec3> outline;   // local points whose convex hull casts its shadow
};

// Vertex attribute slots shared with the mesh shaders.
enum MeshAttribute : GLuint {
    kAttrPosition = 0,
    kAttrNormal = 1,
    kAttrColour = 2,
    kAttrCapsule = 3,
    kAttrModel = 4  // 4..7: columns
};

class MeshLibrary {
public:
    MeshLibrary() = default;
    ~MeshLibrary();
    MeshLibrary(const MeshLibrary&) = delete;
    MeshLibrary& operator=(const MeshLibrary&) = delete;

    // Where unknown names are reported; without a log they go to stderr.
    void SetLog(Log* log) { log_ = log; }
    // Never null. Looking up an existing name allocates nothing.
    const GpuMesh* Find(std::string_view name);

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unique_ptr<GpuMesh> Upload(const MeshBuilder& builder, PatternId pattern);

    Log* log_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<GpuMesh>, NameHash, std::equal_to<>> meshes_;
    std::unique_ptr<GpuMesh> missing_;
    std::vector<std::unique_ptr<GpuMesh>> coarse_;  // owned here, pointed to by the full meshes
};

}  // namespace sp
