/*
 * Bakes the walkable surface of triangles with Recast, holds it as a one-tile Detour mesh and
 * answers path, nearest-point and ray queries on it. Build runs the Recast stages in order, each
 * fed by the one before, while FromData starts from saved bytes; both finish in Init, which hands
 * the buffer to Detour and prepares the query object. LoadOrBuildNavMesh reuses a cache file as
 * long as the hash of geometry and settings matches. The path and ray queries are const but write
 * to shared query and scratch memory, so two threads must not share one NavMesh.
 */
#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/core/ConfinedPath.h"
#include "engine/core/Log.h"

namespace tiptoe {

namespace {

// The one polygon flag: walkable. Polygons without flags are invisible to Detour's queries.
constexpr unsigned short kWalkable = 1;
// Size of the polygon buffer and the limit given to Detour. A longer path is cut here, so its last
// polygon is not the goal and CalculatePath reports it as Partial.
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
// Nodes the path search may open. When they run out, Detour returns the best path so far, which
// also ends up Partial.
constexpr int kQueryNodes = 4096;

// Collects Recast's error lines so a failed bake can say why.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string errors;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) return;
        if (!errors.empty()) errors += "; ";
        errors.append(msg, static_cast<size_t>(len));
    }
};

// Lets unique_ptr release Recast objects with Recast's own free functions, so each early return in
// Build cleans up what was made so far.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactHeightfield =
    std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourSet = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using PolyMeshDetail = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string Failed(const char* step, const BuildContext& ctx) {
    return std::string("navigation bake failed while ") + step +
           (ctx.errors.empty() ? "" : " (" + ctx.errors + ")");
}

}  // namespace

// Buffers kept between queries, so a query need not allocate them. Their contents mean nothing
// once it returns.
struct NavMesh::Scratch {
    std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(kMaxPathPolys);
    std::vector<float> corners = std::vector<float>(kMaxCorners * 3);
};

float NavMeshPath::Length() const {
    float length = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
    return length;
}

// The filter lets through polygons carrying kWalkable and excludes none by flag. Queries need a
// successful Init first.
NavMesh::NavMesh() : filter_(std::make_unique<dtQueryFilter>()), scratch_(std::make_unique<Scratch>()) {
    filter_->setIncludeFlags(kWalkable);
    filter_->setExcludeFlags(0);
}

// The query refers to the mesh and goes first. Detour's free functions accept null, which covers
// an Init that could not allocate one of them.
NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

// DT_TILE_FREE_DATA has Detour release the buffer with dtFree, so `data` must come from Detour's
// allocator, as it does in both callers. The caller gives the buffer up with this call.
bool NavMesh::Init(uint8_t* data, int size, std::string& error) {
    mesh_ = dtAllocNavMesh();
    query_ = dtAllocNavMeshQuery();
    if (!mesh_ || !query_) {
        dtFree(data);
        error = "out of memory for the navigation mesh";
        return false;
    }
    // The mesh owns the data from here, even when init fails.
    dtStatus status = mesh_->init(data, size, DT_TILE_FREE_DATA);
    if (dtStatusFailed(status)) {
        if (dtStatusDetail(status, DT_WRONG_MAGIC) || dtStatusDetail(status, DT_WRONG_VERSION)) {
            error = "the data is not a navigation mesh of this version";
        } else {
            error = "the navigation mesh data is damaged";
        }
        return false;
    }
    if (dtStatusFailed(query_->init(mesh_, kQueryNodes))) {
        error = "cannot set up navigation queries";
        return false;
    }
    data_ = data;
    dataSize_ = size;
    return true;
}

std::unique_ptr<NavMesh> NavMesh::Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& s,
                                        std::string& error) {
    const int nverts = static_cast<int>(geometry.vertices.size());
    const int ntris = static_cast<int>(geometry.indices.size() / 3);
    if (ntris == 0 || geometry.indices.size() % 3 != 0) {
        error = "navigation bake: no triangles to bake from";
        return nullptr;
    }
    // Recast does not check the indices and would read outside the vertices on a bad one.
    for (int i : geometry.indices) {
        if (i < 0 || i >= nverts) {
            error = "navigation bake: triangle index " + std::to_string(i) + " is outside the " +
                    std::to_string(nverts) + " vertices";
            return nullptr;
        }
    }
    // Written as !(x > 0) so that NaN fails as well; cellSize and cellHeight are divisors below.
    if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f) || !(s.agentHeight > 0.0f) || s.agentRadius < 0.0f) {
        error =
            "navigation bake: cellSize, cellHeight and agentHeight must be above 0, agentRadius at least 0";
        return nullptr;
    }
    // Recast wants flat floats, so Vec3 must be three floats without padding. The index check has
    // proved there is at least one vertex.
    const float* verts = &geometry.vertices[0].x;
    const int* tris = geometry.indices.data();

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // World sizes become whole cells. Height and radius round up and climb rounds down, which errs
    // towards more room and a lower step. With 0.3 cells, height 2.0 is 6.67 and becomes 7, climb
    // 0.4 is 1.33 and becomes 1, radius 0.5 is 1.67 and becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    // The setting is a side length in cells, while Recast wants an area: 8 becomes 64.
    cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
    cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
    cfg.maxVertsPerPoly = std::clamp(s.vertsPerPoly, 3, DT_VERTS_PER_POLYGON);
    // Below 0.9 the distance becomes 0, which turns off Recast's height sampling; otherwise cells
    // become world units, 6 cells of 0.3 giving 1.8.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    BuildContext ctx;
    Heightfield solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = Failed("making the height field", ctx);
        return nullptr;
    }
    // 0 means not walkable. The marking call changes just the triangles within the slope limit, so
    // steep ones still fill the grid as obstacles.
    std::vector<unsigned char> areas(ntris, 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris, ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nverts, tris, areas.data(), ntris, *solid, cfg.walkableClimb)) {
        error = Failed("rasterizing triangles", ctx);
        return nullptr;
    }
    // This filter can make spans walkable again, so it runs before the two that rule out ledges
    // and low ceilings and have the last word.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    CompactHeightfield chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        error = Failed("compacting the height field", ctx);
        return nullptr;
    }
    solid.reset();
    // Each call needs the one before it: eroding by the radius lets the agent be treated as a
    // point, and regions grow from the distance field of the eroded area. The first failure skips
    // the rest.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = Failed("building regions", ctx);
        return nullptr;
    }
    ContourSet contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        error = Failed("tracing contours", ctx);
        return nullptr;
    }
    PolyMesh pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) {
        error = Failed("building polygons", ctx);
        return nullptr;
    }
    // The polygons only roughly follow the floor; the detail mesh adds heights sampled from the
    // compact field, so chf has to live until here.
    PolyMeshDetail dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        error = Failed("adding height detail", ctx);
        return nullptr;
    }
    // An empty result is no error to Recast, so it is caught here and explained by the settings
    // that could cause it.
    if (pmesh->npolys == 0) {
        error = "navigation bake: no walkable surface (floors flatter than " + Number(s.agentMaxSlope) +
                "° with " + Number(s.agentHeight) + " m of headroom, wider than twice the agent radius " +
                Number(s.agentRadius) + " m)";
        return nullptr;
    }
    // Vertex indices are 16 bits wide and 0xffff marks an empty slot. dtCreateNavMeshData would
    // refuse such a mesh without giving a reason.
    if (pmesh->nverts >= 0xffff) {
        error = "navigation bake: the mesh has " + std::to_string(pmesh->nverts) +
                " vertices, more than one tile holds; use a larger cellSize";
        return nullptr;
    }
    // Recast leaves the flags at 0, and filter_ would then reject each polygon.
    for (int i = 0; i < pmesh->npolys; ++i) {
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkable : 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Unlike in cfg, these are world units. Detour stores them in the tile header, where FromData
    // reads them back.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = "navigation bake failed while writing the Detour mesh";
        return nullptr;
    }
    std::unique_ptr<NavMesh> mesh(new NavMesh());
    if (!mesh->Init(data, size, error)) return nullptr;
    // Half sizes of the box in which a query point may be snapped to the mesh: radius 0.4 gives
    // the minimum of 1, radius 0.8 gives 1.6.
    mesh->searchExtents =
        Vec3(std::max(1.0f, s.agentRadius * 2.0f), s.agentHeight, std::max(1.0f, s.agentRadius * 2.0f));
    return mesh;
}

std::unique_ptr<NavMesh> NavMesh::FromData(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.size() < sizeof(dtMeshHeader)) {
        error = "the navigation data is too short";
        return nullptr;
    }
    // Detour will own and free its buffer, so the bytes are copied; the caller's span may go away
    // after the call.
    auto* data = static_cast<uint8_t*>(dtAlloc(static_cast<int>(bytes.size()), DT_ALLOC_PERM));
    if (!data) {
        error = "out of memory for the navigation mesh";
        return nullptr;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    std::unique_ptr<NavMesh> mesh(new NavMesh());
    if (!mesh->Init(data, static_cast<int>(bytes.size()), error)) return nullptr;
    // The cast picks the const getTile, the public one. A mesh made from one data block has its
    // tile at index 0.
    const dtMeshHeader* header = static_cast<const dtNavMesh*>(mesh->mesh_)->getTile(0)->header;
    float r = std::max(1.0f, header->walkableRadius * 2.0f);
    mesh->searchExtents = Vec3(r, std::max(1.0f, header->walkableHeight), r);
    return mesh;
}

// The span points into Detour's buffer and lives as long as this NavMesh. These are the bytes that
// FromData takes and the cache stores.
std::span<const uint8_t> NavMesh::Data() const {
    return {data_, static_cast<size_t>(dataSize_)};
}

int NavMesh::PolygonCount() const {
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(0);
    return tile && tile->header ? tile->header->polyCount : 0;
}

Vec3 NavMesh::BoundsMin() const {
    // Needs a mesh whose Init succeeded, which holds for those returned by Build and FromData.
    const dtMeshHeader* h = static_cast<const dtNavMesh*>(mesh_)->getTile(0)->header;
    return Vec3(h->bmin[0], h->bmin[1], h->bmin[2]);
}

Vec3 NavMesh::BoundsMax() const {
    const dtMeshHeader* h = static_cast<const dtNavMesh*>(mesh_)->getTile(0)->header;
    return Vec3(h->bmax[0], h->bmax[1], h->bmax[2]);
}

NavMeshPathStatus NavMesh::CalculatePath(const Vec3& from, const Vec3& to, NavMeshPath& path) const {
    // Cleared first, so that each early return leaves an empty, Invalid path whatever the caller
    // passed in.
    path.corners.clear();
    path.status = NavMeshPathStatus::Invalid;
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    query_->findNearestPoly(&from.x, &searchExtents.x, filter_.get(), &startRef, start);
    query_->findNearestPoly(&to.x, &searchExtents.x, filter_.get(), &endRef, end);
    // A ref of 0 means no walkable polygon was found within searchExtents of that end.
    if (!startRef || !endRef) return path.status;

    int count = 0;
    dtStatus status = query_->findPath(startRef, endRef, start, end, filter_.get(), scratch_->polys.data(),
                                       &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return path.status;
    // Partial when Detour says so, or when the list ends before the goal polygon.
    const bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || scratch_->polys[count - 1] != endRef;
    if (partial) {
        // The path stops short: end at the nearest point of its last polygon.
        query_->closestPointOnPoly(scratch_->polys[count - 1], end, end, nullptr);
    }
    int corners = 0;
    status = query_->findStraightPath(start, end, scratch_->polys.data(), count, scratch_->corners.data(),
                                      nullptr, nullptr, &corners, kMaxCorners);
    if (dtStatusFailed(status) || corners == 0) return path.status;
    path.corners.reserve(corners);
    for (int i = 0; i < corners; ++i) {
        const float* c = &scratch_->corners[i * 3];
        path.corners.emplace_back(c[0], c[1], c[2]);
    }
    path.status = partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
    return path.status;
}

bool NavMesh::SamplePosition(const Vec3& point, float maxDistance, Vec3& hit) const {
    // Refuses zero, negative and NaN distances; hit is written on success alone.
    if (!(maxDistance > 0.0f)) return false;
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    query_->findNearestPoly(&point.x, extents, filter_.get(), &ref, nearest);
    if (!ref) return false;
    Vec3 found(nearest[0], nearest[1], nearest[2]);
    // The search box reaches beyond the sphere at its corners: with maxDistance 1, an offset of
    // 0.9 on each axis is inside the box but 1.56 away.
    if (glm::distance(found, point) > maxDistance) return false;
    hit = found;
    return true;
}

bool NavMesh::Raycast(const Vec3& from, const Vec3& to, Vec3& hit) const {
    dtPolyRef startRef = 0;
    float start[3];
    query_->findNearestPoly(&from.x, &searchExtents.x, filter_.get(), &startRef, start);
    // True means blocked: a start off the mesh counts as blocked right where it is.
    if (!startRef) {
        hit = from;
        return true;
    }
    float t = 0.0f;
    float normal[3];
    int count = 0;
    query_->raycast(startRef, start, &to.x, filter_.get(), &t, normal, scratch_->polys.data(), &count,
                    kMaxPathPolys);
    if (t > 1.0f) return false;  // FLT_MAX: nothing in the way
    // t is the fraction of the way at which the ray meets a wall: from (0,0,0) to (8,0,0), t =
    // 0.25 gives (2,0,0). The height follows the straight line, not the surface.
    hit = Vec3(start[0], start[1], start[2]) + (to - Vec3(start[0], start[1], start[2])) * t;
    return true;
}

// ---------------------------------------------------------------- cache

namespace {

constexpr char kCacheMagic[4] = {'T', 'T', 'N', 'M'};
// Part of both the header and the hash; a new number makes existing cache files be baked again.
constexpr uint32_t kCacheVersion = 1;

// Written to disk as raw bytes: 4 + 4 + 8 + 8 = 24 with no padding, so changing a field changes
// the file format.
struct CacheHeader {
    char magic[4];
    uint32_t version;
    uint64_t inputHash;
    uint64_t dataSize;
};

struct Fnv {
    uint64_t h = 1469598103934665603ull;
    // Mixes in one byte at a time, so the order of the calls is part of the result.
    void Add(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(const T& v) {
        Add(&v, sizeof v);
    }
};

}  // namespace

uint64_t HashNavMeshInput(const NavMeshGeometry& geometry, const NavMeshBuildSettings& s) {
    Fnv f;
    f.Add(kCacheVersion);
    f.Add(DT_NAVMESH_VERSION);
    // A setting missing from this list could change without causing a new bake.
    for (float v : {s.cellSize, s.cellHeight, s.agentHeight, s.agentRadius, s.agentMaxClimb, s.agentMaxSlope,
                    s.regionMinSize, s.regionMergeSize, s.edgeMaxLength, s.edgeMaxError,
                    s.detailSampleDistance, s.detailSampleMaxError}) {
        f.Add(v);
    }
    f.Add(s.vertsPerPoly);
    // Counts go in ahead of the data, so the hash can tell where the vertices end and the indices
    // begin.
    f.Add(geometry.vertices.size());
    f.Add(geometry.vertices.data(), geometry.vertices.size() * sizeof(Vec3));
    f.Add(geometry.indices.size());
    f.Add(geometry.indices.data(), geometry.indices.size() * sizeof(int));
    return f.h;
}

// Returns null when the bake fails; a cache file that is unusable or cannot be written is logged
// and the baked mesh is still returned.
std::unique_ptr<NavMesh> LoadOrBuildNavMesh(const NavMeshGeometry& geometry,
                                            const NavMeshBuildSettings& settings,
                                            const std::filesystem::path& cacheFile,
                                            NavMeshBakeReport& report) {
    report = {};
    const uint64_t hash = HashNavMeshInput(geometry, settings);
    std::string why;
    // Reading a FIFO would wait for ever: only a regular file is read.
    if (std::string kind = cacheFile.empty() ? "" : NonRegularKind(cacheFile); !kind.empty()) {
        Log::Warning("navigation cache '" + cacheFile.string() + "' is " + kind + ", not a file; baking again");
    } else if (!cacheFile.empty() && std::filesystem::exists(cacheFile)) {
        std::ifstream in(cacheFile, std::ios::binary);
        CacheHeader header{};
        header.inputHash = 0;
        in.read(reinterpret_cast<char*>(&header), sizeof header);
        // A file shorter than the header fails the stream and lands here too. The hash is compared
        // once the format is known to match.
        if (!in || std::memcmp(header.magic, kCacheMagic, 4) != 0 || header.version != kCacheVersion) {
            why = "not a navigation cache of this version";
        } else if (header.inputHash != hash) {
            why = "made from other geometry or settings";
        } else if (header.dataSize > (64u << 20)) {
            // Checked before the vector is made: a size above 64 MiB (67108864 bytes) is not
            // believed, so a damaged field cannot ask for huge memory.
            why = "its size field is damaged";
        } else {
            std::vector<uint8_t> data(header.dataSize);
            in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
            if (!in) {
                why = "it is cut short";
            } else if (auto mesh = NavMesh::FromData(data, why)) {
                report.fromCache = true;
                return mesh;
            }
        }
        std::string line = "navigation cache '" + cacheFile.string() + "': " + why + "; baking again";
        // A matching hash means the file should have worked, which deserves a warning. The text
        // test matches the format message above, so rewording that changes the log level.
        if (header.inputHash == hash || why.starts_with("not a")) {
            Log::Warning(line);
        } else {
            Log::Info(line);  // the level changed: an ordinary re-bake
        }
    }
    std::string error;
    auto mesh = NavMesh::Build(geometry, settings, error);
    if (!mesh) {
        report.message = error;
        return nullptr;
    }
    if (cacheFile.empty()) return mesh;
    std::error_code ec;
    if (cacheFile.has_parent_path()) std::filesystem::create_directories(cacheFile.parent_path(), ec);
    // Written to a side file and renamed, so a crash never leaves half a cache behind.
    std::filesystem::path temporary = cacheFile;
    // The side file is in the same folder, so the rename stays within one file system.
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        CacheHeader header{};
        std::memcpy(header.magic, kCacheMagic, 4);
        header.version = kCacheVersion;
        header.inputHash = hash;
        header.dataSize = mesh->Data().size();
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(reinterpret_cast<const char*>(mesh->Data().data()),
                  static_cast<std::streamsize>(mesh->Data().size()));
        if (!out) ec = std::make_error_code(std::errc::io_error);
    }
    // A failed folder or write skips the rename, and the previous cache file stays.
    if (!ec) std::filesystem::rename(temporary, cacheFile, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        report.message = "navigation cache '" + cacheFile.string() +
                         "' could not be written; the mesh is baked "
                         "again next time";
        Log::Warning(report.message);
    }
    return mesh;
}

}  // namespace tiptoe
