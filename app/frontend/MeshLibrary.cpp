/*
 * Builds meshes by name on first request, uploads them to OpenGL buffers and caches them for later
 * calls. Find looks in the cache, then asks the named builders, and falls back to one shared
 * magenta cube for unknown names. Upload also derives the bounds and shape flags from the vertices
 * while they are still in memory. The library owns the meshes it hands out, and its destructor
 * needs the GL context still current to free their buffers.
 */
#include "app/frontend/MeshLibrary.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include <glm/geometric.hpp>

#include "app/frontend/ShadowDecals.h"
#include "engine/core/Log.h"

namespace sp {

MeshLibrary::~MeshLibrary() {
    auto release = [](GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertexBuffer);
        glDeleteBuffers(1, &m.indexBuffer);
    };
    for (auto& [name, mesh] : meshes_)
        if (mesh && mesh.get() != missing_.get()) release(*mesh);
    if (missing_) release(*missing_);
    for (auto& mesh : coarse_) release(*mesh);
}

std::unique_ptr<GpuMesh> MeshLibrary::Upload(const MeshBuilder& b, PatternId pattern) {
    auto mesh = std::make_unique<GpuMesh>();
    mesh->indexCount = static_cast<GLsizei>(b.indices.size());
    mesh->boundingRadius = b.BoundingRadius();
    mesh->defaultPattern = pattern;
    mesh->capsule = std::any_of(b.vertices.begin(), b.vertices.end(),
                                [](const MeshVertex& v) { return v.capsuleSide != 0; });
    // Round means that all vertices lie within 2% of the bounding radius from the origin: at
    // radius 0.5, none may be closer than 0.49. A sphere moved off the origin fails. The empty
    // check is needed because all_of is true for no vertices.
    mesh->round = !mesh->capsule && !b.vertices.empty() &&
                  std::all_of(b.vertices.begin(), b.vertices.end(), [&](const MeshVertex& v) {
                      return glm::length(v.position) >= mesh->boundingRadius * 0.98f;
                  });
    mesh->outline = ShadowDecals::OutlinePoints(b.vertices);
    glGenVertexArrays(1, &mesh->vao);
    glBindVertexArray(mesh->vao);
    glGenBuffers(1, &mesh->vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, mesh->vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertices.size() * sizeof(MeshVertex)),
                 b.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &mesh->indexBuffer);
    // The vertex array records this index binding and, in the calls below, the vertex buffer each
    // attribute reads from. It therefore has to stay bound until the setup is done.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.indices.size() * sizeof(uint32_t)),
                 b.indices.data(), GL_STATIC_DRAW);
    auto attribute = [](GLuint slot, GLint size, size_t offset) {
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offset));
    };
    attribute(kAttrPosition, 3, offsetof(MeshVertex, position));
    attribute(kAttrNormal, 3, offsetof(MeshVertex, normal));
    attribute(kAttrColour, 3, offsetof(MeshVertex, colour));
    attribute(kAttrCapsule, 1, offsetof(MeshVertex, capsuleSide));
    // The model-matrix columns come from the renderer's instance buffer at draw time.
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(kAttrModel + c);
        // A divisor of 1 advances these per instance instead of per vertex; a 4x4 matrix takes
        // four consecutive slots, one per column.
        glVertexAttribDivisor(kAttrModel + c, 1);
    }
    glBindVertexArray(0);
    return mesh;
}

const GpuMesh* MeshLibrary::Find(std::string_view name) {
    if (auto it = meshes_.find(name); it != meshes_.end())
        return it->second ? it->second.get() : missing_.get();
    MeshBuilder builder;
    PatternId pattern = PatternId::None;
    if (BuildNamedMesh(name, builder, pattern)) {
        auto [it, inserted] = meshes_.emplace(std::string(name), Upload(builder, pattern));
        GpuMesh& mesh = *it->second;
        MeshBuilder tiny, small;
        if (BuildCoarseMesh(name, Detail::Tiny, tiny)) {
            // The coarse versions are owned by coarse_, and the full mesh just points to them.
            // They aren't cached under a name, so Find doesn't return them directly.
            coarse_.push_back(Upload(tiny, pattern));
            mesh.coarse = coarse_.back().get();
        }
        if (BuildCoarseMesh(name, Detail::Small, small)) {
            coarse_.push_back(Upload(small, pattern));
            mesh.small = coarse_.back().get();
        }
        return &mesh;
    }
    if (!missing_) {
        MeshBuilder cube;
        cube.SetColour({1, 0, 1});
        cube.AddBox({0, 0.15f, 0}, {0.3f, 0.3f, 0.3f});
        missing_ = Upload(cube, PatternId::None);
    }
    std::string message = "front end: no mesh called '" + std::string(name) + "'; drawing a magenta cube";
    if (log_)
        log_->Warning(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
    // The null entry marks the name as unknown, so later calls return the cube at once, without
    // another build attempt or a repeated warning.
    meshes_.emplace(std::string(name), nullptr);
    return missing_.get();
}

}  // namespace sp
