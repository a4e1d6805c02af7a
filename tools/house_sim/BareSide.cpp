// The reference side of house-sim: the same work as the engine side, written straight on Bullet and
// Recast/Detour with plain arrays, so the engine's cost is the ratio between the two.
#include "tools/house_sim/BareSide.h"

#include <btBulletDynamicsCommon.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "tools/bare/RecastBake.h"

namespace housesim {

namespace {

// Friction and restitution combine as the minimum of the two bodies, set the way the engine sets it.
btScalar MinFriction(const btCollisionObject* a, const btCollisionObject* b) {
    // Bullet's own rule multiplies the two values: 0.5 against 0.5 would give 0.25, where the
    // minimum gives 0.5.
    return std::min(a->getFriction(), b->getFriction());
}
btScalar MinRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return std::min(a->getRestitution(), b->getRestitution());
}

// Owns the physics world and everything put into it. The order of the members matters: the world
// is built from the four above it, and as members are destroyed in reverse, bodies go before the
// motion states and shapes they point to.
struct Bullet {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    ~Bullet() {
        // The bodies vector is destroyed before the world, so the bodies are taken out first;
        // otherwise the world would still hold pointers to freed bodies.
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    // Takes ownership of the shape, so pass a fresh one from new on each call. The returned body
    // belongs to this struct and must not be deleted. The position is the body's centre, and mass
    // 0 makes it static.
    btRigidBody* Add(btCollisionShape* shape, float mass, const btVector3& at, float friction, float restitution) {
        shapes.emplace_back(shape);
        btVector3 inertia(0, 0, 0);
        // Static bodies keep zero inertia, which Bullet treats as unable to turn.
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        states.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), at)));
        btRigidBody::btRigidBodyConstructionInfo info(mass, states.back().get(), shape, inertia);
        info.m_friction = friction;
        info.m_restitution = restitution;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody* body = bodies.back().get();
        world.addRigidBody(body);
        // The engine's settings: static boxes sleep and Bullet refreshes only awake objects' bounds.
        if (mass == 0) body->setActivationState(ISLAND_SLEEPING);
        return body;
    }
};

struct Nav {
    tiptoe::bare::BareNavMesh baked;
    // Borrowed from baked, and null until BakeNavMesh has succeeded.
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
};

// Appends 8 corners and 12 triangles, so the boxes can share one vertex list.
void AddBoxTriangles(const Box& b, std::vector<float>& verts, std::vector<int>& tris) {
    int base = static_cast<int>(verts.size() / 3);
    for (int i = 0; i < 8; ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            // Each bit of i picks the low or high side on one axis: corner 5 (binary 101) lies at
            // +x, -y, +z.
            float sign = (i >> axis) & 1 ? 0.5f : -0.5f;
            verts.push_back(b.center[axis] + sign * b.size[axis]);
        }
    }
    // Corner index bits: x=1, y=2, z=4. Faces wound counter-clockwise seen from outside.
    const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (auto& f : faces) {
        // Splits the face along one diagonal and keeps its winding: {0, 4, 6, 2} gives 0, 4, 6 and
        // 0, 6, 2. Recast tells floors from undersides by the winding.
        int t[6] = {f[0], f[1], f[2], f[0], f[2], f[3]};
        for (int k : t) tris.push_back(base + k);
    }
}

// Bakes from the static boxes alone; the cubes and the player leave no holes in the mesh, so paths
// may lead through them.
void BakeNavMesh(const Layout& l, Nav& nav) {
    std::vector<float> verts;
    std::vector<int> tris;
    for (auto& b : l.staticBoxes) AddBoxTriangles(b, verts, tris);
    const int nverts = static_cast<int>(verts.size() / 3), ntris = static_cast<int>(tris.size() / 3);

    tiptoe::NavMeshBuildSettings settings;
    settings.cellSize = l.nav.cellSize;
    settings.cellHeight = l.nav.cellHeight;
    settings.agentHeight = l.nav.agentHeight;
    settings.agentRadius = l.nav.agentRadius;
    settings.agentMaxClimb = l.nav.agentMaxClimb;
    settings.agentMaxSlope = l.nav.agentMaxSlope;
    settings.regionMinSize = l.nav.regionMinSize;
    settings.regionMergeSize = l.nav.regionMergeSize;
    settings.edgeMaxLength = l.nav.edgeMaxLength;
    settings.edgeMaxError = l.nav.edgeMaxError;
    settings.vertsPerPoly = l.nav.vertsPerPoly;
    settings.detailSampleDistance = l.nav.detailSampleDistance;
    settings.detailSampleMaxError = l.nav.detailSampleMaxError;
    if (!tiptoe::bare::Bake(verts.data(), nverts, tris.data(), ntris, settings, 2048, nav.baked))
        throw std::runtime_error("bare side: the navigation mesh could not be built");
    nav.query = nav.baked.query;
    // Detour accepts a polygon when its flags share a bit with this mask, so polygons without bit
    // 0 are left out of searches.
    nav.filter.setIncludeFlags(1);
}

// A planned route and how far it has been walked: next is the corner being walked to, and next ==
// count means there is nothing left to walk.
struct Corners {
    float pts[64 * 3];
    int count = 0;
    int next = 0;
};

void Plan(Nav& nav, const float* from, const float* to, Corners& out) {
    // Half sizes of the search box: a point finds polygons up to 2 away sideways and 4 up or down.
    const float extents[3] = {2, 4, 2};
    dtPolyRef start = 0, end = 0;
    float startPt[3], endPt[3];
    nav.query->findNearestPoly(from, extents, &nav.filter, &start, startPt);
    nav.query->findNearestPoly(to, extents, &nav.filter, &end, endPt);
    dtPolyRef path[256];
    int n = 0;
    nav.query->findPath(start, end, startPt, endPt, &nav.filter, path, &n, 256);
    out.count = 0;
    out.next = 0;
    // Pulls the polygon corridor into straight legs, at most 64 points. Without a corridor count
    // stays 0, and the wife stands still instead of following the old route.
    if (n > 0) nav.query->findStraightPath(startPt, endPt, path, n, out.pts, nullptr, nullptr, &out.count, 64);
}

// Closest-hit ray that skips one body, for a ray that starts at that body's own position. The wife
// has no body in the world, so her ray does without it.
struct IgnoreBody : btCollisionWorld::ClosestRayResultCallback {
    IgnoreBody(const btVector3& a, const btVector3& b, const btCollisionObject* skip)
        : ClosestRayResultCallback(a, b), skip_(skip) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (static_cast<btCollisionObject*>(proxy->m_clientObject) == skip_) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* skip_;
};

}  // namespace

Result RunBare(const Layout& l) {
    using Clock = std::chrono::steady_clock;
    Result result;
    // These are process-wide Bullet globals, set before the first step so that every contact uses
    // them. They stay set after the function returns.
    gCalculateCombinedFrictionCallback = &MinFriction;
    gCalculateCombinedRestitutionCallback = &MinRestitution;
    Bullet bullet;
    bullet.world.setGravity(btVector3(0, -l.gravity, 0));
    // Goes with the sleeping static boxes: just active objects get new bounds in each step, so the
    // many still ones cost nothing there.
    bullet.world.setForceUpdateAllAabbs(false);
    for (auto& b : l.staticBoxes) {
        // Bullet's box shape takes half sizes: a box 4 wide is passed as 2.
        bullet.Add(new btBoxShape(btVector3(b.size[0], b.size[1], b.size[2]) * 0.5f), 0,
                   btVector3(b.center[0], b.center[1], b.center[2]), l.friction, l.restitution);
    }
    std::vector<btRigidBody*> dynamic;
    for (auto& c : l.cubeCenters) {
        dynamic.push_back(bullet.Add(new btBoxShape(btVector3(1, 1, 1) * (l.cubeSize * 0.5f)), l.cubeMass,
                                     btVector3(c[0], c[1], c[2]), l.friction, l.restitution));
    }
    btRigidBody* player =
        bullet.Add(new btCapsuleShape(l.playerRadius, l.playerHeight - 2 * l.playerRadius), l.playerMass,
                   btVector3(l.playerStart[0], l.playerStart[1], l.playerStart[2]), l.friction, l.restitution);
    // No torque can turn the player, so the capsule stays upright when it hits something.
    player->setAngularFactor(btVector3(0, 0, 0));
    // Setting a velocity does not wake a sleeping body in Bullet, so the player must never fall
    // asleep.
    player->setActivationState(DISABLE_DEACTIVATION);
    // The player has to be the last entry, because the cube sum at the end leaves out the last
    // one.
    dynamic.push_back(player);

    Nav nav;
    auto bakeStart = Clock::now();
    BakeNavMesh(l, nav);
    result.bakeMs = std::chrono::duration<double, std::milli>(Clock::now() - bakeStart).count();

    // Wife state.
    float wife[3] = {l.wifeStart[0], 0.0f, l.wifeStart[1]};
    float wifeDir[2] = {1, 0};
    int wifeTarget = l.wifeFirstTarget;
    Corners corners;
    // Replaces the route with one from the wife's present position to her current waypoint. The
    // counter is a parameter so that the first plan, made before the frames begin, stays out of
    // the result.
    auto plan = [&](long& plans) {
        float to[3] = {l.waypoints[wifeTarget][0], 0.0f, l.waypoints[wifeTarget][1]};
        Plan(nav, wife, to, corners);
        ++plans;
    };
    long startPlans = 0;
    plan(startPlans);
    int playerTarget = l.playerFirstTarget;
    // Comparing cosines avoids an acos in each step: for a half angle of 60 degrees, a target is
    // inside when the cosine is at least 0.5.
    const float cosCone = std::cos(l.coneHalfAngleDeg * 3.14159265f / 180.0f);
    const float stepDt = 1.0f / l.hz;
    // Share of the speed kept per step: a damping of 0.5 at 50 steps a second keeps 0.99.
    const float damping = 1.0f - l.linearDamping / l.hz;
    const float angularDampingStep = 1.0f - l.angularDamping / l.hz;

    std::vector<float> logicT(l.logicObjects, 0.0f);
    std::vector<btQuaternion> logicRot(l.logicObjects);

    long steps = 0, rays = 0, plans = 0;
    double acc = 0;
    const int totalFrames = l.warmupFrames + l.measuredFrames;
    result.frameUs.reserve(l.measuredFrames);
    auto last = Clock::now();
    for (int frame = 0; frame < totalFrames; ++frame) {
        // The warm-up frames run the same work, but their counts are dropped here, just as their
        // times are not recorded below.
        if (frame == l.warmupFrames) steps = rays = plans = 0;
        acc += l.delta;
        // Whole steps are taken and the rest is carried over. At 50 Hz with frames of 1/60 s, the
        // first frame holds 0.83 steps and runs none; the second holds 1.67, runs one and keeps
        // 0.0133 s.
        int n = static_cast<int>(std::floor(acc * l.hz));
        acc -= n / static_cast<double>(l.hz);
        for (int s = 0; s < n; ++s) {
            btVector3 p = player->getWorldTransform().getOrigin();
            // Wife: view cone on the horizontal plane, then a ray at the player when inside it.
            float toX = p.x() - wife[0], toZ = p.z() - wife[2];
            float len = std::sqrt(toX * toX + toZ * toZ);
            // The dot product over the length is the cosine of the angle to her view. The length
            // test comes first to avoid dividing by zero when the player is right above or below
            // her.
            if (len > 1e-4f && (toX * wifeDir[0] + toZ * wifeDir[1]) / len >= cosCone) {
                btVector3 eye(wife[0], l.eyeHeight, wife[2]);
                btVector3 dir = (p - eye).normalized();
                btCollisionWorld::ClosestRayResultCallback ray(eye, eye + dir * l.wifeRayLen);
                bullet.world.rayTest(eye, eye + dir * l.wifeRayLen, ray);
                ++rays;
            }
            // Player: steer to the circuit point by a clamped velocity change, then look ahead.
            auto& target = l.circuit[playerTarget];
            float dx = target[0] - p.x(), dz = target[1] - p.z();
            float d = std::sqrt(dx * dx + dz * dz);
            btVector3 dir = d > 1e-6f ? btVector3(dx / d, 0, dz / d) : btVector3(0, 0, 0);
            btVector3 v = player->getLinearVelocity();
            // The change per step is limited, so the player speeds up gradually: wanting 3 at
            // speed 1 with a limit of 0.5 gives 1.5. The vertical speed is left alone, so gravity
            // keeps working.
            float dvx = std::clamp(l.playerSpeed * dir.x() - v.x(), -l.maxDv, l.maxDv);
            float dvz = std::clamp(l.playerSpeed * dir.z() - v.z(), -l.maxDv, l.maxDv);
            player->setLinearVelocity(v + btVector3(dvx, 0, dvz));
            if (d < l.arriveDist) playerTarget = (playerTarget + 1) % static_cast<int>(l.circuit.size());
            btVector3 from = p + btVector3(0, l.rayUp, 0);
            IgnoreBody ray(from, from + dir * l.rayLen, player);
            bullet.world.rayTest(from, from + dir * l.rayLen, ray);
            ++rays;

            // With 0 as the substep limit Bullet makes one step of exactly stepDt and keeps no
            // time of its own; the accumulator above is the one place that splits time.
            bullet.world.stepSimulation(stepDt, 0, stepDt);
            for (btRigidBody* b : dynamic) {
                // Sleeping bodies are passed over, so damping costs nothing for cubes at rest.
                if (!b->isActive()) continue;
                b->setLinearVelocity(b->getLinearVelocity() * damping);
                b->setAngularVelocity(b->getAngularVelocity() * angularDampingStep);
            }
            ++steps;
        }
        // Wife: walk the path corners, then take the next waypoint when near the current one.
        float move = l.wifeSpeed * static_cast<float>(l.delta);
        // One frame can pass several corners: with 0.5 to walk and a corner 0.2 away, she reaches
        // it and spends the other 0.3 on the next leg.
        while (move > 0 && corners.next < corners.count) {
            float* c = &corners.pts[corners.next * 3];
            float cx = c[0] - wife[0], cz = c[2] - wife[2];
            float dist = std::sqrt(cx * cx + cz * cz);
            // A corner she already stands on, such as the route's first point, keeps her old view
            // direction instead of dividing by zero.
            if (dist > 1e-5f) {
                wifeDir[0] = cx / dist;
                wifeDir[1] = cz / dist;
            }
            if (dist <= move) {
                wife[0] = c[0];
                wife[1] = c[1];
                wife[2] = c[2];
                move -= dist;
                ++corners.next;
            } else {
                // Reached just when dist is greater than move, which is above 0, so the division
                // holds. Her height changes at corners alone.
                wife[0] += cx / dist * move;
                wife[2] += cz / dist * move;
                move = 0;
            }
        }
        float wx = l.waypoints[wifeTarget][0] - wife[0], wz = l.waypoints[wifeTarget][1] - wife[2];
        // Planning starts before she fully arrives, and the new route drops whatever corners were
        // left.
        if (std::sqrt(wx * wx + wz * wz) < l.replanDist) {
            wifeTarget = (wifeTarget + 1) % static_cast<int>(l.waypoints.size());
            plan(plans);
        }
        for (int i = 0; i < l.logicObjects; ++i) {
            logicT[i] += static_cast<float>(l.delta);
            logicRot[i].setRotation(btVector3(0, 1, 0), logicT[i]);
        }
        auto now = Clock::now();
        // Measured from the end of the previous frame, so it covers physics, the wife's walk and
        // the logic objects together.
        if (frame >= l.warmupFrames) result.frameUs.push_back(std::chrono::duration<double, std::micro>(now - last).count());
        last = now;
        if (frame >= l.warmupFrames && frame % 10 == 0) {
            // Outside the measured time: the next frame starts after the count.
            ++result.awakeSamples;
            for (btRigidBody* b : dynamic) result.awakeSum += b->isActive() ? 1 : 0;
            last = Clock::now();
        }
    }
    for (btRigidBody* b : dynamic) result.awakeEnd += b->isActive() ? 1 : 0;
    result.bodies = static_cast<int>(dynamic.size());
    // Stops one short of the end to sum the cubes without the player, whose position is reported
    // separately.
    for (size_t i = 0; i + 1 < dynamic.size(); ++i) {
        const btVector3& c = dynamic[i]->getWorldTransform().getOrigin();
        for (int axis = 0; axis < 3; ++axis) result.cubeSum[axis] += c[axis];
    }
    const btVector3& pp = player->getWorldTransform().getOrigin();
    result.player = {pp.x(), pp.y(), pp.z()};
    result.wife = {wife[0], wife[1], wife[2]};
    result.steps = steps;
    result.rays = rays;
    result.plans = plans;
    return result;
}

}  // namespace housesim
