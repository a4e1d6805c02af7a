#pragma once
// Bakes the level's navigation mesh when it is enabled (after every object of its scene is created,
// before any Start), caching it in `cacheFile`: a path under the user's data folder (no "..", not
// absolute: a level may not write elsewhere); empty, or a run without a data folder, for no cache. A
// changed level (geometry or settings) is baked again and the cache rewritten.
//
// Scene files: {"type": "NavMeshSurface", "fields": {"cacheFile": "levels/house.navmesh",
//               "agentRadius": 0.3, "agentHeight": 1.8, "agentMaxClimb": 0.35, "agentMaxSlope": 45,
//               "cellSize": 0.15, "cellHeight": 0.1, "layerMask": -1}}
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavMesh.h"

namespace tiptoe {

class NavMeshSurface : public Component {
public:
    std::string cacheFile;
    float cellSize = NavMeshBuildSettings{}.cellSize;
    float cellHeight = NavMeshBuildSettings{}.cellHeight;
    float agentHeight = NavMeshBuildSettings{}.agentHeight;
    float agentRadius = NavMeshBuildSettings{}.agentRadius;
    float agentMaxClimb = NavMeshBuildSettings{}.agentMaxClimb;
    float agentMaxSlope = NavMeshBuildSettings{}.agentMaxSlope;
    int layerMask = -1;

    /// The bake settings these fields give (the rest keep their defaults).
    NavMeshBuildSettings Settings() const;

    static void Register(TypeBuilder<NavMeshSurface>& type);
    void OnEnable() override;

    /// Bakes now (also called on the first enable); false when no mesh could be made.
    bool Bake();
    /// True after a bake or load that made a mesh.
    bool Baked() const { return baked_; }
    /// Whether the last bake came from the cache file.
    bool LoadedFromCache() const { return fromCache_; }

private:
    bool baked_ = false;
    bool fromCache_ = false;
};

}  // namespace tiptoe
