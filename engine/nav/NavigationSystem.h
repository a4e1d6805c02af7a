#pragma once
// The navigation subsystem: holds the level's navigation mesh and moves the agents once a frame,
// after Update, by the frame's scaled time (time scale 0 holds them).
//
// The mesh is baked from the static colliders of the live scene: enabled, solid (not trigger)
// colliders with no Rigidbody on them or above them, on layers that pass the mask. A NavMeshSurface in
// the level does this when it is enabled; code can call Bake itself.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"

namespace tiptoe {

class NavMeshAgent;
class TypeRegistry;

/// The triangles of the world's static colliders (see above).
NavMeshGeometry CollectStaticGeometry(const World& world, int32_t layerMask = -1);

class NavigationSystem : public Subsystem {
public:
    explicit NavigationSystem(World& world) : world_(world) {}
    ~NavigationSystem() override;

    /// Bakes the mesh from the world's static geometry, or reads it from cacheFile when that was made
    /// from the same geometry and settings; the new mesh replaces the old one (and agents' paths are
    /// dropped). False, with report.message set and logged, when no mesh could be made.
    bool Bake(const NavMeshBuildSettings& settings, const std::filesystem::path& cacheFile,
              NavMeshBakeReport& report, int32_t layerMask = -1);
    /// Uses a mesh made elsewhere (nullptr: none).
    void SetNavMesh(std::unique_ptr<NavMesh> mesh);
    /// The current mesh, or nullptr before a bake.
    const NavMesh* Mesh() const { return mesh_.get(); }

    void AfterUpdate(World& world) override;

    // ---- used by NavMeshAgent ----
    void Add(NavMeshAgent& agent);
    void Remove(NavMeshAgent& agent);

private:
    World& world_;
    std::unique_ptr<NavMesh> mesh_;
    std::vector<NavMeshAgent*> agents_;
};

/// Adds the navigation subsystem to a world (once).
NavigationSystem& InstallNavigation(World& world);
/// Registers NavMeshAgent and NavMeshSurface for scene files.
void RegisterNavTypes(TypeRegistry& registry);

}  // namespace tiptoe
