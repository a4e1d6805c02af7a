/*
 * Gathers the triangles of unmoving solid colliders, gets a navigation mesh from them and advances
 * the agents over it each frame. Bake swaps the mesh in through SetNavMesh only on success, so a
 * failed bake leaves the old mesh and paths in use. The agent list holds raw pointers and each
 * agent points back; Add, Remove and the destructor keep both sides in step.
 */
#include "engine/nav/NavigationSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace tiptoe {

NavMeshGeometry CollectStaticGeometry(const World& world, int32_t layerMask) {
    NavMeshGeometry geometry;
    for (Collider* c : world.FindObjectsOfType<Collider>()) {
        // Enabled rather than running: a surface baking while its scene is being enabled must see the
        // colliders whose turn has not come yet.
        if (!c->Enabled() || c->isTrigger() || !LayerInMask(c->Object().Layer(), layerMask)) continue;
        // A body on a parent carries the collider along, so the whole chain is searched until an
        // enabled Rigidbody turns up. Disabled ones do not count.
        bool moving = false;
        for (const GameObject* o = &c->Object(); o && !moving; o = o->Parent()) {
            for (Rigidbody* rb : o->GetComponents<Rigidbody>()) moving = moving || rb->Enabled();
        }
        if (!moving) c->AppendTriangles(geometry.vertices, geometry.indices);
    }
    return geometry;
}

// Agents can outlive the system; with a null pointer they skip Remove, and their mesh queries
// return false.
NavigationSystem::~NavigationSystem() {
    for (NavMeshAgent* a : agents_) a->navigation_ = nullptr;
}

bool NavigationSystem::Bake(const NavMeshBuildSettings& settings, const std::filesystem::path& cacheFile,
                            NavMeshBakeReport& report, int32_t layerMask) {
    NavMeshGeometry geometry = CollectStaticGeometry(world_, layerMask);
    auto mesh = LoadOrBuildNavMesh(geometry, settings, cacheFile, report);
    if (!mesh) {
        Log::Error(report.message);
        return false;
    }
    SetNavMesh(std::move(mesh));
    return true;
}

void NavigationSystem::SetNavMesh(std::unique_ptr<NavMesh> mesh) {
    mesh_ = std::move(mesh);
    // Old corners were planned on the replaced mesh. Agents do not re-plan by themselves and need
    // a new SetDestination.
    for (NavMeshAgent* a : agents_) a->ResetPath();
}

void NavigationSystem::AfterUpdate(World& world) {
    const float dt = world.GetTime().DeltaTime();
    // Returning here leaves each agent's velocity as it was during a pause, where Advance would
    // zero it.
    if (dt <= 0.0f) return;
    // Index loop: an agent's move may switch other agents off.
    for (size_t i = 0; i < agents_.size(); ++i) agents_[i]->Advance(dt);
}

void NavigationSystem::Add(NavMeshAgent& agent) {
    agent.navigation_ = this;
    // A duplicate entry would advance the agent twice a frame.
    if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
}

void NavigationSystem::Remove(NavMeshAgent& agent) {
    agent.navigation_ = nullptr;
    std::erase(agents_, &agent);
}

NavigationSystem& InstallNavigation(World& world) {
    // A repeated call keeps the existing subsystem, with its mesh and agents.
    if (NavigationSystem* existing = world.Get<NavigationSystem>()) return *existing;
    NavigationSystem& navigation = world.AddSubsystem(std::make_unique<NavigationSystem>(world));
    NavMeshAgent::JoinEnabled(world, navigation);
    return navigation;
}

void RegisterNavTypes(TypeRegistry& registry) {
    registry.Register<NavMeshAgent>("NavMeshAgent");
    registry.Register<NavMeshSurface>("NavMeshSurface");
}

}  // namespace tiptoe
