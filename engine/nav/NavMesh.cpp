#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <glm/common.hpp>

namespace sp {

namespace {

// Recast hands out its build stages through its own allocator.
struct RecastFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

constexpr int kVertsPerPoly = 6;                 // Detour's maximum: fewer, larger polygons
constexpr int kMinRegionCells = 8 * 8;           // islands smaller than this are dropped
constexpr float kMaxEdgeLength = 12.0f;          // units; long border edges are split for better paths
constexpr float kMaxSimplificationError = 1.3f;  // voxels a simplified contour may stray

bool OverlapsXZ(const NavBox& a, const NavBox& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.z < b.max.z && b.min.z < a.max.z;
}

void Grow(NavBox& bounds, const NavBox& box) {
    bounds.min = glm::min(bounds.min, box.min);
    bounds.max = glm::max(bounds.max, box.max);
}

NavBox EmptyBounds() {
    constexpr float kBig = std::numeric_limits<float>::max();
    return {glm::vec3(kBig), glm::vec3(-kBig)};
}

[[maybe_unused]] bool IsWholeMultiple(float size, float cell) {
    float cells = size / cell;
    return cells >= 1 && std::abs(cells - std::round(cells)) < 1e-3f;
}

}  // namespace

NavMesh::NavMesh(const NavMeshSettings& settings)
    : settings_(settings), context_(std::make_unique<rcContext>(false)) {
    const NavMeshSettings& s = settings_;
    assert(s.cellSize > 0 && s.cellHeight > 0 && "NavMeshSettings: cellSize and cellHeight must be > 0");
    assert(s.tileSizeX > 0 && s.tileSizeZ > 0 &&
           "NavMeshSettings: set the tile layout, tileSizeX and tileSizeZ > 0");
    assert(IsWholeMultiple(s.tileSizeX, s.cellSize) && IsWholeMultiple(s.tileSizeZ, s.cellSize) &&
           "NavMeshSettings: make tileSizeX and tileSizeZ whole multiples of cellSize");
    assert(s.agentRadius > 0 && s.agentHeight > 0 &&
           "NavMeshSettings: agentRadius and agentHeight must be > 0");
    cellsX_ = static_cast<int>(std::lround(s.tileSizeX / s.cellSize));
    cellsZ_ = static_cast<int>(std::lround(s.tileSizeZ / s.cellSize));
    walkableRadiusCells_ = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    // Erosion and contour tracing look a few voxels past the radius.
    borderCells_ = walkableRadiusCells_ + 3;

    dtNavMeshParams params{};
    params.orig[0] = s.originX;
    params.orig[1] = 0;
    params.orig[2] = s.originZ;
    params.tileWidth = s.tileSizeX;
    params.tileHeight = s.tileSizeZ;
    params.maxTiles = s.maxTiles;
    params.maxPolys = s.maxPolysPerTile;
    // 32-bit refs: Detour needs at least 10 bits of salt beside the tile and polygon bits.
    [[maybe_unused]] unsigned bits = dtIlog2(dtNextPow2(static_cast<unsigned>(s.maxTiles))) +
                                     dtIlog2(dtNextPow2(static_cast<unsigned>(s.maxPolysPerTile)));
    assert(s.maxTiles >= 1 && s.maxPolysPerTile >= 1 && bits <= 22 &&
           "NavMeshSettings: lower maxTiles or maxPolysPerTile (their bits together must be <= 22)");
    mesh_ = dtAllocNavMesh();
    [[maybe_unused]] dtStatus status = mesh_->init(&params);
    assert(dtStatusSucceed(status) && "dtNavMesh::init failed: check NavMeshSettings");
}

NavMesh::~NavMesh() {
    dtFreeNavMesh(mesh_);
}

NavMesh::Area* NavMesh::FindArea(int area) {
    for (Area& a : areas_)
        if (a.index == area) return &a;
    return nullptr;
}

const NavMesh::Area* NavMesh::FindArea(int area) const {
    return const_cast<NavMesh*>(this)->FindArea(area);
}

bool NavMesh::HasTile(int area) const {
    const Area* a = FindArea(area);
    return a && a->hasTile;
}

int NavMesh::TileCount() const {
    return static_cast<int>(
        std::count_if(areas_.begin(), areas_.end(), [](const Area& a) { return a.hasTile; }));
}

int NavMesh::PolygonCount(int area) const {
    const dtMeshTile* tile = HasTile(area) ? mesh_->getTileAt(0, area, 0) : nullptr;
    return tile && tile->header ? tile->header->polyCount : 0;
}

int NavMesh::AreaAt(float z) const {
    return static_cast<int>(std::floor((z - settings_.originZ) / settings_.tileSizeZ));
}

NavBox NavMesh::TileBounds(int area, float margin) const {
    float z0 = settings_.originZ + settings_.tileSizeZ * static_cast<float>(area);
    return {{settings_.originX - margin, 0, z0 - margin},
            {settings_.originX + settings_.tileSizeX + margin, 0, z0 + settings_.tileSizeZ + margin}};
}

bool NavMesh::AddTile(int area, std::span<const NavBox> floors, std::span<const NavBox> obstacles) {
    // Every tile the old or the new geometry reaches must be rebuilt around it.
    NavBox reach = EmptyBounds();
    for (const NavBox& b : floors) {
        assert(b.min.x <= b.max.x && b.min.y <= b.max.y && b.min.z <= b.max.z &&
               "NavBox min exceeds max: swap the corners");
        Grow(reach, b);
    }
    for (const NavBox& b : obstacles) {
        assert(b.min.x <= b.max.x && b.min.y <= b.max.y && b.min.z <= b.max.z &&
               "NavBox min exceeds max: swap the corners");
        Grow(reach, b);
    }
    Area* a = FindArea(area);
    bool existed = a != nullptr;
    if (a) {
        for (const NavBox& b : a->floors) Grow(reach, b);
        for (const NavBox& b : a->obstacles) Grow(reach, b);
    } else {
        areas_.push_back({});
        a = &areas_.back();
        a->index = area;
    }
    a->floors.assign(floors.begin(), floors.end());
    a->obstacles.assign(obstacles.begin(), obstacles.end());

    bool built = BuildTile(*a);
    if (!built) {
        DropTile(*a);
        areas_.erase(areas_.begin() + (a - areas_.data()));
        if (!existed) return false;
    }
    RebuildNeighbours(area, reach);
    return built;
}

bool NavMesh::RemoveTile(int area) {
    Area* a = FindArea(area);
    if (!a) return false;
    NavBox reach = EmptyBounds();
    for (const NavBox& b : a->floors) Grow(reach, b);
    for (const NavBox& b : a->obstacles) Grow(reach, b);
    DropTile(*a);
    areas_.erase(areas_.begin() + (a - areas_.data()));
    RebuildNeighbours(area, reach);
    return true;
}

void NavMesh::RebuildNeighbours(int area, const NavBox& bounds) {
    float margin = static_cast<float>(borderCells_) * settings_.cellSize;
    for (Area& other : areas_)
        if (other.index != area && OverlapsXZ(TileBounds(other.index, margin), bounds)) BuildTile(other);
}

void NavMesh::DropTile(Area& area) {
    if (!area.hasTile) return;
    mesh_->removeTile(mesh_->getTileRefAt(0, area.index, 0), nullptr, nullptr);
    area.hasTile = false;
}

bool NavMesh::BuildTile(Area& area) {
    const NavMeshSettings& s = settings_;
    DropTile(area);

    // Geometry: the top of every floor, of any area, that reaches this tile or its
    // border. Floors beyond the edge are what lets the polygons run up to it.
    const float margin = static_cast<float>(borderCells_) * s.cellSize;
    const NavBox reach = TileBounds(area.index, margin);
    verts_.clear();
    tris_.clear();
    float minY = std::numeric_limits<float>::max();
    float maxY = -minY;
    float minX = minY;
    float maxX = -minY;
    for (const Area& other : areas_)
        for (const NavBox& f : other.floors) {
            if (!OverlapsXZ(f, reach)) continue;
            int base = static_cast<int>(verts_.size() / 3);
            float y = f.max.y;
            verts_.insert(verts_.end(), {f.min.x, y, f.min.z, f.max.x, y, f.min.z, f.max.x, y, f.max.z,
                                         f.min.x, y, f.max.z});
            tris_.insert(tris_.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            minX = std::min(minX, f.min.x);
            maxX = std::max(maxX, f.max.x);
        }
    if (tris_.empty()) return false;
    const int triCount = static_cast<int>(tris_.size() / 3);
    triAreas_.assign(static_cast<size_t>(triCount), RC_WALKABLE_AREA);

    // Voxel grid: the tile plus its border, tall enough for every floor and an agent on it.
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = walkableRadiusCells_;
    cfg.maxEdgeLen = static_cast<int>(kMaxEdgeLength / s.cellSize);
    cfg.maxSimplificationError = kMaxSimplificationError;
    cfg.minRegionArea = kMinRegionCells;
    cfg.maxVertsPerPoly = kVertsPerPoly;
    cfg.tileSize = std::max(cellsX_, cellsZ_);
    cfg.borderSize = borderCells_;
    // Across the tile only the columns the floors reach (and a border) are
    // voxelised, on the tile's own lattice; along it, always the whole tile, whose
    // edges are where neighbours join.
    const int columns = cellsX_ + 2 * borderCells_;
    const int firstColumn =
        std::clamp(static_cast<int>(std::floor((minX - margin - reach.min.x) / s.cellSize)), 0, columns - 1);
    const int endColumn = std::clamp(static_cast<int>(std::ceil((maxX + margin - reach.min.x) / s.cellSize)),
                                     firstColumn + 1, columns);
    cfg.width = endColumn - firstColumn;
    cfg.height = cellsZ_ + 2 * borderCells_;
    cfg.bmin[0] = reach.min.x + static_cast<float>(firstColumn) * s.cellSize;
    cfg.bmin[1] = minY - 1.0f;
    cfg.bmin[2] = reach.min.z;
    cfg.bmax[0] = cfg.bmin[0] + static_cast<float>(cfg.width) * s.cellSize;
    cfg.bmax[1] = maxY + s.agentHeight + 1.0f;
    cfg.bmax[2] = reach.min.z + static_cast<float>(cfg.height) * s.cellSize;
    // Sparse height samples: floors are flat. (0, meant to skip sampling, makes
    // Debian's Recast grow a buffer until memory runs out, so it stays > 0.)
    cfg.detailSampleDist = s.cellSize * 6;
    cfg.detailSampleMaxError = s.cellHeight;

    rcContext* ctx = context_.get();

    // Solid voxels, then only the spans an agent can stand on.
    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return false;
    if (!rcRasterizeTriangles(ctx, verts_.data(), static_cast<int>(verts_.size() / 3), tris_.data(),
                              triAreas_.data(), triCount, *solid, cfg.walkableClimb))
        return false;
    rcFilterLowHangingWalkableObstacles(ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(ctx, cfg.walkableHeight, *solid);
    RecastPtr<rcCompactHeightfield> open(rcAllocCompactHeightfield());
    if (!open || !rcBuildCompactHeightfield(ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *open))
        return false;
    solid.reset();

    // Obstacles cut holes before erosion, so agents keep their radius from them too.
    // A box covers the floor it stands on (down to a climbable step below it).
    for (const Area& other : areas_)
        for (const NavBox& o : other.obstacles) {
            if (!OverlapsXZ(o, reach)) continue;
            // A box ending on a voxel edge does not claim the voxel beyond it.
            float bmin[3] = {o.min.x, o.min.y - s.agentMaxClimb - s.cellHeight, o.min.z};
            float bmax[3] = {o.max.x - 1e-3f, o.max.y + s.cellHeight, o.max.z - 1e-3f};
            rcMarkBoxArea(ctx, bmin, bmax, RC_NULL_AREA, *open);
        }
    if (!rcErodeWalkableArea(ctx, cfg.walkableRadius, *open)) return false;

    // Regions, contours, polygons. Layer regions need no distance field and give
    // fewer polygons than watershed on flat floors.
    if (!rcBuildLayerRegions(ctx, *open, cfg.borderSize, cfg.minRegionArea)) return false;
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(ctx, *open, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return false;
    RecastPtr<rcPolyMesh> polys(rcAllocPolyMesh());
    if (!polys || !rcBuildPolyMesh(ctx, *contours, cfg.maxVertsPerPoly, *polys)) return false;
    RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!detail ||
        !rcBuildPolyMeshDetail(ctx, *polys, *open, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
        return false;
    if (polys->npolys == 0 || polys->npolys > s.maxPolysPerTile) return false;
    for (int i = 0; i < polys->npolys; ++i) polys->flags[i] = kWalkFlag;

    // Detour tile data; the mesh frees it when the tile goes.
    dtNavMeshCreateParams params{};
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.userId = static_cast<unsigned>(area.index);
    params.tileX = 0;
    params.tileY = area.index;
    params.tileLayer = 0;
    std::copy(polys->bmin, polys->bmin + 3, params.bmin);
    std::copy(polys->bmax, polys->bmax + 3, params.bmax);
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return false;
    if (dtStatusFailed(mesh_->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        return false;
    }
    area.hasTile = true;
    return true;
}

}  // namespace sp
