#pragma once
// The one bare Recast and Detour bake of the benchmarks: the same steps and settings as
// NavMesh::Build, written against the libraries directly, so tools/bench_physics and tools/house_sim
// compare the engine with the same bare work.
#include "engine/nav/NavMesh.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace tiptoe::bare {

/// A navigation mesh and a query over it, freed together.
struct BareNavMesh {
    BareNavMesh() = default;
    BareNavMesh(const BareNavMesh&) = delete;
    BareNavMesh& operator=(const BareNavMesh&) = delete;
    ~BareNavMesh();
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
};

/// Bakes one tile from world-space triangles (xyz per vertex, three indices per triangle); the query
/// gets `queryNodes` search nodes. False when Detour cannot build the mesh.
bool Bake(const float* vertices, int vertexCount, const int* indices, int triangleCount,
          const NavMeshBuildSettings& settings, int queryNodes, BareNavMesh& out);

}  // namespace tiptoe::bare
