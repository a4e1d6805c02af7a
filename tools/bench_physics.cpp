// Benchmark of the physics and navigation layer against the bare libraries doing the same work in the
// same run. One line per measurement: the engine's time, the bare library's, and their ratio (goal: at
// most 1.2).
//   physics step   200 dynamic boxes piling on a floor, 150 steps of 0.02 s (engine: a whole frame)
//   ray casts      1,000 rays into that pile (engine: PhysicsWorld::Raycast with a mask)
//   navmesh bake   a two-storey house of box colliders (engine: gathering the colliders + Recast)
//   path queries   1,000 paths between points of the house (engine: NavMesh::CalculatePath)
// Usage: bench_physics [repetitions]   (the best of each is reported; default 5)
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tools/bare/RecastBake.h"

using namespace tiptoe;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& work) {
    auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(const char* what, double engine, double bare, int count, const char* unit) {
    std::printf("%-14s engine %9.3f ms  bare %9.3f ms  ratio %.3f  (%d %s)\n", what, engine * 1e3, bare * 1e3,
                engine / bare, count, unit);
}

// ---------------------------------------------------------------- the pile of boxes

constexpr int kBodies = 200;
constexpr int kSteps = 150;
constexpr float kStep = 0.02f;

Vec3 BoxStart(int i) {
    // Five layers of 8 × 5, slightly apart so that the pile settles with many contacts.
    int layer = i / 40, row = (i % 40) / 8, column = i % 8;
    return Vec3(column * 1.05f - 3.7f, 0.55f + layer * 1.1f, row * 1.05f - 2.1f);
}

struct EnginePile {
    World world;
    PhysicsWorld& physics = InstallPhysics(world);
    EnginePile() {
        GameObject* floor = world.CreateObject("Floor");
        floor->GetTransform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
        for (int i = 0; i < kBodies; ++i) {
            GameObject* o = world.CreateObject("Box");
            o->GetTransform().SetPosition(BoxStart(i));
            o->AddComponent<BoxCollider>();
            o->AddComponent<Rigidbody>();
        }
    }
};

struct BarePile {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape floorShape{btVector3(20, 0.5f, 20)};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    btCollisionObject floor;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btTransform> poses = std::vector<btTransform>(kBodies);

    BarePile() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        floor.setCollisionShape(&floorShape);
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        floor.setFriction(0.6f);
        floor.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(&floor);
        floor.setActivationState(ISLAND_SLEEPING);
        btVector3 inertia;
        boxShape.calculateLocalInertia(1.0f, inertia);
        for (int i = 0; i < kBodies; ++i) {
            auto body = std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, &boxShape, inertia));
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(BoxStart(i))));
            body->setFriction(0.6f);
            // The engine's angular drag of 0.05 per second, as Bullet damping.
            body->setDamping(0.0f, 1.0f - std::pow(1.0f / (1.0f + 0.05f * kStep), 1.0f / kStep));
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
    }
    ~BarePile() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(&floor);
    }
    void Step() {
        world.stepSimulation(kStep, 0);
        // What any game does after a step: read the poses back.
        for (int i = 0; i < kBodies; ++i) poses[i] = bodies[i]->getWorldTransform();
    }
};

struct Ray {
    Vec3 origin, direction;
};

std::vector<Ray> MakeRays(int count) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-5, 5), y(0.2f, 5), z(-4, 4);
    std::vector<Ray> rays;
    for (int i = 0; i < count; ++i) {
        if (i % 2) {
            rays.push_back({{x(random), 10, z(random)}, {0, -1, 0}});
        } else {
            Vec3 from(-15, y(random), z(random));
            rays.push_back({from, glm::normalize(Vec3(x(random), y(random), z(random)) - from)});
        }
    }
    return rays;
}

// ---------------------------------------------------------------- the house

struct BoxSpec {
    Vec3 center, size;
};

std::vector<BoxSpec> HouseBoxes() {
    std::vector<BoxSpec> b;
    // Ground floor slab, and the upper floor around a stairwell at x 2.5..8, z -6..-3.5.
    b.push_back({{0, -0.15f, 0}, {16, 0.3f, 12}});
    b.push_back({{-2.75f, 2.85f, 0}, {10.5f, 0.3f, 12}});
    b.push_back({{5.25f, 2.85f, 1.25f}, {5.5f, 0.3f, 9.5f}});
    for (float storey : {0.0f, 3.0f}) {
        float y = storey + 1.4f;
        // Outer walls.
        b.push_back({{0, y, -6}, {16, 2.8f, 0.2f}});
        b.push_back({{0, y, 6}, {16, 2.8f, 0.2f}});
        b.push_back({{-8, y, 0}, {0.2f, 2.8f, 12}});
        b.push_back({{8, y, 0}, {0.2f, 2.8f, 12}});
        // Inner walls with doors 1.2 m wide: a corridor along z = 0 and rooms each side; the two rooms
        // east of x = 0 on the -z side make one stairwell hall.
        for (float x : {-4.0f, 0.0f, 4.0f}) {
            if (x != 4.0f) b.push_back({{x, y, -3.6f}, {0.2f, 2.8f, 4.8f}});
            b.push_back({{x, y, 3.6f}, {0.2f, 2.8f, 4.8f}});
        }
        for (float x0 : {-8.0f, -4.0f, 0.0f, 4.0f}) {
            b.push_back({{x0 + 0.7f, y, -1.2f}, {1.4f, 2.8f, 0.2f}});
            b.push_back({{x0 + 3.3f, y, -1.2f}, {1.4f, 2.8f, 0.2f}});
            b.push_back({{x0 + 0.7f, y, 1.2f}, {1.4f, 2.8f, 0.2f}});
            b.push_back({{x0 + 3.3f, y, 1.2f}, {1.4f, 2.8f, 0.2f}});
            // Furniture: a cupboard and a chair per room, a bed or table where the stairs are not.
            if (x0 < 0.0f) b.push_back({{x0 + 2, storey + 0.3f, -4}, {1.6f, 0.6f, 2}});
            b.push_back({{x0 + 0.5f, storey + 1, 4.5f}, {0.6f, 2, 1.2f}});
            b.push_back({{x0 + 2.5f, storey + 0.25f, 3.5f}, {0.5f, 0.5f, 0.5f}});
        }
    }
    // Stairs rising westwards from a landing at x 7 to the upper floor's edge at x 2.5: 15 steps of
    // 0.2 m by 0.3 m.
    for (int i = 0; i < 15; ++i) {
        float top = 0.2f * (i + 1);
        b.push_back({{6.85f - 0.3f * i, top / 2, -4.75f}, {0.3f, top, 2.2f}});
    }
    return b;
}

struct EngineHouse {
    World world;
    NavigationSystem& navigation = InstallNavigation(world);
    EngineHouse() {
        for (const BoxSpec& s : HouseBoxes()) {
            GameObject* o = world.CreateObject("Box");
            o->GetTransform().SetPosition(s.center);
            o->AddComponent<BoxCollider>()->SetSize(s.size);
        }
    }
};

void BareBake(const NavMeshGeometry& g, const NavMeshBuildSettings& s, bare::BareNavMesh& out) {
    bare::Bake(&g.vertices[0].x, static_cast<int>(g.vertices.size()), g.indices.data(),
               static_cast<int>(g.indices.size() / 3), s, 4096, out);
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    Log::SetEcho(false);
    // Engine and bare runs alternate, so that a busy machine slows both alike; the best of each counts.
    auto best = [&](const std::function<double()>& engine, const std::function<double()>& bare) {
        std::pair<double, double> t{1e30, 1e30};
        for (int i = 0; i < repetitions; ++i) {
            t.first = std::min(t.first, engine());
            t.second = std::min(t.second, bare());
        }
        return t;
    };

    // ---- physics step
    auto [engineStep, bareStep] = best(
        [] {
            EnginePile pile;
            return Seconds([&] { pile.world.Step(kSteps, kStep); });
        },
        [] {
            BarePile pile;
            return Seconds([&] {
                for (int i = 0; i < kSteps; ++i) pile.Step();
            });
        });
    Report("physics step", engineStep / kSteps, bareStep / kSteps, kBodies, "bodies, per step");

    // ---- ray casts into the settled pile
    const std::vector<Ray> rays = MakeRays(1000);
    EnginePile enginePile;
    enginePile.world.Step(kSteps, kStep);
    BarePile barePile;
    for (int i = 0; i < kSteps; ++i) barePile.Step();
    int engineHits = 0, bareHits = 0;
    auto [engineRays, bareRays] = best(
        [&] {
            engineHits = 0;
            return Seconds([&] {
                RaycastHit hit;
                for (const Ray& r : rays) {
                    engineHits += enginePile.physics.Raycast(r.origin, r.direction, 100.0f, hit, ~(1 << 4));
                }
            });
        },
        [&] {
            bareHits = 0;
            return Seconds([&] {
                for (const Ray& r : rays) {
                    btVector3 from = ToBt(r.origin), to = ToBt(r.origin + r.direction * 100.0f);
                    btCollisionWorld::ClosestRayResultCallback cb(from, to);
                    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
                    barePile.world.rayTest(from, to, cb);
                    bareHits += cb.hasHit();
                }
            });
        });
    Report("ray casts", engineRays, bareRays, static_cast<int>(rays.size()), "rays");
    if (engineHits != bareHits) std::printf("  (hits differ: engine %d, bare %d)\n", engineHits, bareHits);

    // ---- navigation mesh bake of the house
    const NavMeshBuildSettings settings;
    EngineHouse house;
    const NavMeshGeometry geometry = CollectStaticGeometry(house.world);
    auto [engineBake, bareBake] = best(
        [&] {
            NavMeshBakeReport report;
            return Seconds([&] { house.navigation.Bake(settings, {}, report); });
        },
        [&] {
            bare::BareNavMesh bare;
            return Seconds([&] { BareBake(geometry, settings, bare); });
        });
    Report("navmesh bake", engineBake, bareBake, static_cast<int>(geometry.indices.size() / 3), "triangles");

    // ---- path queries across the house
    const NavMesh& mesh = *house.navigation.Mesh();
    bare::BareNavMesh bare;
    BareBake(geometry, settings, bare);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> x(-7.5f, 7.5f), z(-5.5f, 5.5f);
    std::vector<std::pair<Vec3, Vec3>> pairs;
    while (pairs.size() < 1000) {
        Vec3 a, b;
        float fa = (pairs.size() % 2) ? 3.0f : 0.0f;
        if (mesh.SamplePosition({x(random), fa + 0.5f, z(random)}, 1.0f, a) &&
            mesh.SamplePosition({x(random), 3.5f - fa, z(random)}, 1.0f, b)) {
            pairs.push_back({a, b});
        }
    }
    int engineComplete = 0;
    int bareComplete = 0;
    auto [enginePaths, barePaths] = best(
        [&] {
            engineComplete = 0;
            NavMeshPath path;
            return Seconds([&] {
                for (auto& [a, b] : pairs)
                    engineComplete += mesh.CalculatePath(a, b, path) == NavMeshPathStatus::Complete;
            });
        },
        [&] {
            bareComplete = 0;
            dtQueryFilter filter;
            filter.setIncludeFlags(1);
            std::vector<dtPolyRef> polys(1024);
            std::vector<float> corners(256 * 3);
            std::vector<Vec3> out;
            const float extents[3] = {1.0f, 2.0f, 1.0f};
            return Seconds([&] {
                for (auto& [a, b] : pairs) {
                    dtPolyRef sa = 0, sb = 0;
                    float pa[3], pb[3];
                    bare.query->findNearestPoly(&a.x, extents, &filter, &sa, pa);
                    bare.query->findNearestPoly(&b.x, extents, &filter, &sb, pb);
                    int n = 0, m = 0;
                    dtStatus st = bare.query->findPath(sa, sb, pa, pb, &filter, polys.data(), &n, 1024);
                    if (n == 0) continue;
                    if (polys[n - 1] != sb) bare.query->closestPointOnPoly(polys[n - 1], pb, pb, nullptr);
                    bare.query->findStraightPath(pa, pb, polys.data(), n, corners.data(), nullptr, nullptr,
                                                 &m, 256);
                    out.clear();
                    for (int i = 0; i < m; ++i)
                        out.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
                    bareComplete += !dtStatusDetail(st, DT_PARTIAL_RESULT) && polys[n - 1] == sb;
                }
            });
        });
    Report("path queries", enginePaths, barePaths, static_cast<int>(pairs.size()), "paths");
    std::printf("  (%d of %d paths complete in the engine, %d bare; %d navmesh polygons)\n", engineComplete,
                static_cast<int>(pairs.size()), bareComplete, mesh.PolygonCount());
    return 0;
}
