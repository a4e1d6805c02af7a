/*
 * Turns a component's fields into bake settings and a cache path, then hands both to the world's
 * navigation system, which keeps the resulting mesh. Enabling the component starts this, and Bake
 * can also be called again later to apply changed fields.
 */
#include "engine/nav/NavMeshSurface.h"

#include "engine/core/ConfinedPath.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"

namespace tiptoe {

void NavMeshSurface::Register(TypeBuilder<NavMeshSurface>& type) {
    type.Field("cacheFile", &NavMeshSurface::cacheFile).NamesFile(FileArea::Data);
    type.Field("cellSize", &NavMeshSurface::cellSize);
    type.Field("cellHeight", &NavMeshSurface::cellHeight);
    type.Field("agentHeight", &NavMeshSurface::agentHeight);
    type.Field("agentRadius", &NavMeshSurface::agentRadius);
    type.Field("agentMaxClimb", &NavMeshSurface::agentMaxClimb);
    type.Field("agentMaxSlope", &NavMeshSurface::agentMaxSlope);
    type.Field("layerMask", &NavMeshSurface::layerMask);
    type.Operation("Bake", &NavMeshSurface::Bake);
}

NavMeshBuildSettings NavMeshSurface::Settings() const {
    NavMeshBuildSettings s;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.agentHeight = agentHeight;
    s.agentRadius = agentRadius;
    s.agentMaxClimb = agentMaxClimb;
    s.agentMaxSlope = agentMaxSlope;
    return s;
}

void NavMeshSurface::OnEnable() {
    // Enabling again after a successful bake keeps that mesh, while a failed bake is tried again.
    if (!baked_) Bake();
}

bool NavMeshSurface::Bake() {
    // Creates the system if the world has none, so a surface needs no earlier setup.
    NavigationSystem& navigation = InstallNavigation(GetWorld());
    // Stays empty when there is no data root, no cacheFile or a rejected path; the bake then runs
    // without a cache.
    std::filesystem::path file;
    if (const auto& dataRoot = GetWorld().Scenes().DataRoot(); !cacheFile.empty() && !dataRoot.empty()) {
        std::string error;
        file = ResolveInside(dataRoot, cacheFile, FileArea::Data, error);
        if (file.empty()) Log::Error("NavMeshSurface on '" + ObjectPath(&Object()) + "': cacheFile " + error + "; not cached");
    }
    NavMeshBakeReport report;
    // This reflects the latest attempt: after a failed re-bake it is false, though the system
    // still holds its previous mesh.
    baked_ = navigation.Bake(Settings(), file, report, layerMask);
    fromCache_ = report.fromCache;
    if (!baked_) Log::Error("NavMeshSurface on '" + ObjectPath(&Object()) + "': " + report.message);
    return baked_;
}

}  // namespace tiptoe
