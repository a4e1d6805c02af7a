#pragma once
// A navigation mesh baked with Recast from triangles (a level's floors, stairs, walls and furniture)
// and queried with Detour: paths as corner points, and the nearest point on the mesh.
//
// Every polygon carries the walkable flag and queries include it (Detour finds nothing over
// polygons whose flags are 0). One tile covers the whole level, which suits a house; the bake limit
// is Detour's 65535 vertices per tile.
// Queries reuse buffers inside the mesh: use one mesh from one thread at a time.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace tiptoe {

/// How a navigation mesh is baked. Lengths in metres, slope in degrees.
struct NavMeshBuildSettings {
    float cellSize = 0.15f;         ///< horizontal voxel size; smaller is finer and slower
    float cellHeight = 0.05f;       ///< vertical voxel size; the mesh lies up to this much above floors
    float agentHeight = 2.0f;       ///< clearance the agent needs under ceilings
    float agentRadius = 0.4f;       ///< how far the mesh keeps from walls
    float agentMaxClimb = 0.4f;     ///< highest step the agent walks up
    float agentMaxSlope = 45.0f;    ///< steepest walkable ramp
    float regionMinSize = 8.0f;     ///< islands smaller than this (in cells, squared) are dropped
    float regionMergeSize = 20.0f;  ///< regions smaller than this are merged into neighbours
    float edgeMaxLength = 12.0f;    ///< longest polygon edge along walls
    float edgeMaxError = 1.3f;      ///< how far simplified walls may stray (in cells)
    int vertsPerPoly = 6;
    float detailSampleDistance = 6.0f;  ///< height detail sampling (in cells; below 0.9: none)
    float detailSampleMaxError = 1.0f;  ///< height detail error (in cell heights)
};

/// Triangles in world space to bake from.
struct NavMeshGeometry {
    std::vector<Vec3> vertices;
    std::vector<int> indices;  // three per triangle
};

enum class NavMeshPathStatus {
    Complete,  ///< the path reaches the destination
    Partial,   ///< the destination cannot be reached; the path ends at the nearest reachable point
    Invalid    ///< start or destination is not near the mesh
};

struct NavMeshPath {
    NavMeshPathStatus status = NavMeshPathStatus::Invalid;
    /// Start, the turning points, and the (reached) end.
    std::vector<Vec3> corners;
    /// Length along the corners.
    float Length() const;
};

class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    /// Bakes a mesh; nullptr with `error` set when the input gives no walkable surface or Recast fails.
    static std::unique_ptr<NavMesh> Build(const NavMeshGeometry& geometry,
                                          const NavMeshBuildSettings& settings, std::string& error);
    /// A mesh from data written by Data(); nullptr with `error` set when the data is not a mesh.
    static std::unique_ptr<NavMesh> FromData(std::span<const uint8_t> data, std::string& error);
    /// The baked mesh as bytes, for a cache file.
    std::span<const uint8_t> Data() const;

    /// A path from one point to another, both within `searchExtents` of the mesh.
    NavMeshPathStatus CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path) const;
    /// The nearest point on the mesh within maxDistance of `point`; false when there is none.
    bool SamplePosition(const Vec3& point, float maxDistance, Vec3& hit) const;
    /// Walks the mesh surface from `from` towards `to`; false when the way is clear, else true with
    /// the point where the mesh's edge stops it.
    bool Raycast(const Vec3& from, const Vec3& to, Vec3& hit) const;

    int PolygonCount() const;
    /// World-space bounds of the mesh.
    Vec3 BoundsMin() const;
    Vec3 BoundsMax() const;

    /// How far from the mesh a path's ends may be (half extents of the search box).
    Vec3 searchExtents{1.0f, 2.0f, 1.0f};

private:
    NavMesh();
    bool Init(uint8_t* data, int size, std::string& error);

    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    const uint8_t* data_ = nullptr;  // owned by mesh_
    int dataSize_ = 0;
    struct Scratch;  // query buffers, kept between calls
    std::unique_ptr<Scratch> scratch_;
};

/// A digest of the bake input; a cache file made from other input is stale.
uint64_t HashNavMeshInput(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);

/// What LoadOrBuildNavMesh did.
struct NavMeshBakeReport {
    bool fromCache = false;
    /// Why there is no mesh, or why the cache was not used or not written (empty when all went well).
    std::string message;
};

/// The mesh for this input: read from `cacheFile` when that file was made from the same input, else
/// baked and written there (an empty path: no cache). A stale, damaged or unwritable cache is reported
/// in the log and the mesh is baked anyway. nullptr only when baking fails.
std::unique_ptr<NavMesh> LoadOrBuildNavMesh(const NavMeshGeometry& geometry,
                                            const NavMeshBuildSettings& settings,
                                            const std::filesystem::path& cacheFile,
                                            NavMeshBakeReport& report);

}  // namespace tiptoe
