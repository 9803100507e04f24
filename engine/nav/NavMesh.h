// A tiled Detour navigation mesh, one tile per area: the world is cut along +Z
// into areas of equal length, all the same width, laid out as the caller's
// NavMeshSettings say. A tile is voxelised from box floors with box obstacles
// cut out, at run time, when its area appears.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include <glm/vec3.hpp>

class dtNavMesh;
class rcContext;

namespace sp {

// An axis-aligned box in world units. A floor is walked on its top face; an
// obstacle removes the floor under its footprint (and a margin of agentRadius).
struct NavBox {
    glm::vec3 min{0};  // world units, each component <= max
    glm::vec3 max{0};
};

struct NavMeshSettings {
    // The layout has no default: the world it covers is the caller's to say.
    float originX = 0;           // world x of every tile's left edge
    float originZ = 0;           // world z of area 0's near edge; area k starts tileSizeZ * k further
    float tileSizeX = 0;         // units across, > 0, a whole multiple of cellSize
    float tileSizeZ = 0;         // units along +Z per area, > 0, a whole multiple of cellSize
    float cellSize = 0.25f;      // units; horizontal voxel size, > 0
    float cellHeight = 0.1f;     // units; vertical voxel size, > 0
    float agentRadius = 0.5f;    // units kept clear of walls, edges and obstacles, > 0
    float agentHeight = 2.0f;    // units of headroom a floor needs, > 0
    float agentMaxClimb = 0.4f;  // units of step an agent walks up, >= 0
    float maxSlope = 45.0f;      // degrees, in [0, 90)
    int maxTiles = 256;          // tiles at once; with maxPolysPerTile, at most 22 bits of a polygon ref
    int maxPolysPerTile = 4096;  // polygons one tile may hold
};

class NavMesh {
public:
    static constexpr unsigned short kWalkFlag = 0x01;  // every polygon has it: Detour skips flagless ones

    explicit NavMesh(const NavMeshSettings& settings);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Builds (or rebuilds) the tile of `area` from its floors and obstacles, and
    // rebuilds the neighbouring tiles the new geometry reaches so their edges join.
    // Returns false, keeping nothing, when the floors leave no walkable ground or
    // the mesh is full.
    bool AddTile(int area, std::span<const NavBox> floors, std::span<const NavBox> obstacles = {});
    // Removes the area's tile and its geometry; neighbours are rebuilt without it.
    bool RemoveTile(int area);
    bool HasTile(int area) const;
    int TileCount() const;
    int PolygonCount(int area) const;

    // The area whose tile spans world z.
    int AreaAt(float z) const;

    const NavMeshSettings& settings() const { return settings_; }
    dtNavMesh* detour() const { return mesh_; }

private:
    struct Area {
        int index = 0;
        std::vector<NavBox> floors;
        std::vector<NavBox> obstacles;
        bool hasTile = false;
    };

    Area* FindArea(int area);
    const Area* FindArea(int area) const;
    // Voxelises everything that reaches the tile of `area` plus its border into a fresh tile.
    bool BuildTile(Area& area);
    void DropTile(Area& area);
    // Rebuilds every other area's tile whose border overlaps `bounds`.
    void RebuildNeighbours(int area, const NavBox& bounds);
    NavBox TileBounds(int area, float margin) const;

    NavMeshSettings settings_;
    dtNavMesh* mesh_ = nullptr;
    std::unique_ptr<rcContext> context_;
    std::vector<Area> areas_;
    int cellsX_ = 0;       // tile width in voxels
    int cellsZ_ = 0;       // tile depth in voxels
    int borderCells_ = 0;  // voxels voxelised past each tile edge so neighbours meet
    int walkableRadiusCells_ = 0;
    // Build scratch, kept so rebuilding a tile reuses its buffers.
    std::vector<float> verts_;
    std::vector<int> tris_;
    std::vector<unsigned char> triAreas_;
};

}  // namespace sp
