// The engine side of house-sim: an ordinary scene of our engine, built in code from the layout and run
// through World::Frame with the fixed 1/60 s delta.
#include "tools/house_sim/EngineSide.h"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace tiptoe;

namespace housesim {

namespace {

// Used twice, as the layer of the player object and as the bit cleared in the mask of its
// look-ahead ray; both must name the same layer.
constexpr int kPlayerLayer = 8;

// One instance in RunEngine is shared by both walkers through pointers, so rays sums the rays of
// the player and the wife.
struct Counters {
    long steps = 0, rays = 0, plans = 0;
};

Vec3 V(const std::array<float, 3>& a) { return {a[0], a[1], a[2]}; }

/// Runs the player's circuit: steers by a clamped velocity change each step and looks ahead.
class PlayerRunner : public Component {
public:
    const Layout* layout = nullptr;
    Counters* counters = nullptr;
    Rigidbody* body = nullptr;
    PhysicsWorld* physics = nullptr;
    // Index into layout->circuit, used as it stands on the first step, so it must already be in
    // range.
    int target = 1;

    // Each step aims at the current circuit point in the XZ plane, changes the velocity toward it,
    // then casts one ray along the same direction. Moving on to the next point affects only the
    // following step, since dir is computed before target changes.
    void FixedUpdate() override {
        const Layout& l = *layout;
        Vec3 p = GetTransform().Position();
        auto& point = l.circuit[target];
        Vec3 to(point[0] - p.x, 0.0f, point[1] - p.z);
        float d = glm::length(to);
        // Standing exactly on the point gives a zero direction instead of a division by zero; the
        // velocity change then brakes the player.
        Vec3 dir = d > 1e-6f ? to / d : Vec3(0.0f);
        Vec3 v = body->Velocity();
        // The wanted velocity minus the current one, limited per axis. With speed 5, dir.x = 1 and
        // v.x = 4.9 the change is 0.1; from v.x = -8 it would be 13 and is cut to a maxDv of 10. Y
        // stays 0, so falling is left to gravity.
        Vec3 dv(std::clamp(l.playerSpeed * dir.x - v.x, -l.maxDv, l.maxDv), 0.0f,
                std::clamp(l.playerSpeed * dir.z - v.z, -l.maxDv, l.maxDv));
        body->AddForce(dv, ForceMode::VelocityChange);
        // Wraps to point 0 after the last one, so the circuit repeats for as long as the run
        // lasts.
        if (d < l.arriveDist) target = (target + 1) % static_cast<int>(l.circuit.size());
        physics->Raycast(p + Vec3(0.0f, l.rayUp, 0.0f), dir, l.rayLen, ~(1 << kPlayerLayer));
        ++counters->rays;
        ++counters->steps;
    }
};

/// The wife: looks for the player in her view cone each step; takes the next waypoint when near.
class WifeWatcher : public Component {
public:
    const Layout* layout = nullptr;
    Counters* counters = nullptr;
    NavMeshAgent* agent = nullptr;
    PhysicsWorld* physics = nullptr;
    Transform* player = nullptr;
    int target = 1;
    // Kept at unit length in XZ, because the cone test divides only by the distance to the player.
    // It starts along +X, until the agent first moves.
    Vec3 facing{1.0f, 0.0f, 0.0f};
    float cosCone = 1.0f;

    // Reads layout, agent and counters, so RunEngine calls it only once those pointers are set.
    void Plan() {
        auto& w = layout->waypoints[target];
        agent->SetDestination(Vec3(w[0], 0.0f, w[1]));
        ++counters->plans;
    }
    void FixedUpdate() override {
        Vec3 me = GetTransform().Position();
        Vec3 p = player->Position();
        Vec3 to(p.x - me.x, 0.0f, p.z - me.z);
        float len = glm::length(to);
        // dot / len is the cosine of the angle to the player, and a larger cosine means a smaller
        // angle. With a 22.5 degree half angle cosCone is about 0.924: facing +X, an offset of (3,
        // 1) gives 0.949 and casts a ray, while (3, 2) gives 0.832 and does not. The length check
        // avoids dividing by zero.
        if (len > 1e-4f && glm::dot(facing, to) / len >= cosCone) {
            Vec3 eye(me.x, layout->eyeHeight, me.z);
            // The cone test is flat, but the ray slopes from eye height to the player's actual
            // position. That vector cannot be zero here, since the horizontal distance has passed
            // the check above.
            physics->Raycast(eye, glm::normalize(p - eye), layout->wifeRayLen);
            ++counters->rays;
        }
    }
    // After the agent walked this frame (navigation moves agents after Update).
    void LateUpdate() override {
        Vec3 v = agent->Velocity();
        Vec3 flat(v.x, 0.0f, v.z);
        // A standing agent keeps its last facing; normalizing a zero velocity would give NaN and
        // break the cone test.
        if (glm::length(flat) > 1e-5f) facing = glm::normalize(flat);
        Vec3 me = GetTransform().Position();
        auto& w = layout->waypoints[target];
        if (glm::length(Vec2(w[0] - me.x, w[1] - me.z)) < layout->replanDist) {
            target = (target + 1) % static_cast<int>(layout->waypoints.size());
            Plan();
        }
    }
};

/// One of the many small objects with per-frame logic.
class LogicSpinner : public Component {
public:
    float t = 0.0f;
    void Update() override {
        t += DeltaTime();
        // The angle is in radians, so each object turns one radian per second of game time.
        GetTransform().SetLocalRotation(glm::angleAxis(t, Axis::Up));
    }
};

}  // namespace

// Builds the level, bakes the navmesh from it, adds the two walkers and the logic objects, then
// times the frames. The setup order matters to the bake and to the step order. Throws
// std::runtime_error if the bake fails.
Result RunEngine(const Layout& l) {
    using Clock = std::chrono::steady_clock;
    Log::SetEcho(false);
    Result result;
    // Declared before the world, so it outlives the components that hold pointers to it.
    Counters counters;
    World world(1);
    // At 50 Hz a step is 0.02 s while a frame advances by 1/60 s, so steps and frames do not pair
    // up one to one.
    world.GetTime().SetFixedDeltaTime(1.0f / l.hz);
    PhysicsWorld& physics = InstallPhysics(world);
    NavigationSystem& navigation = InstallNavigation(world);
    // The layout stores gravity as a positive magnitude; the sign is applied here.
    physics.SetGravity(Vec3(0.0f, -l.gravity, 0.0f));

    GameObject* house = world.CreateObject("House");
    for (size_t i = 0; i < l.staticBoxes.size(); ++i) {
        GameObject* o = world.CreateObject("Static" + std::to_string(i), house);
        o->GetTransform().SetPosition(V(l.staticBoxes[i].center));
        auto* box = o->AddComponent<BoxCollider>();
        box->SetSize(V(l.staticBoxes[i].size));
        box->SetFriction(l.friction);
        box->SetRestitution(l.restitution);
    }
    // Cubes first and the player last; the cube sum at the end relies on this order.
    std::vector<Rigidbody*> dynamic;
    for (size_t i = 0; i < l.cubeCenters.size(); ++i) {
        GameObject* o = world.CreateObject("Cube" + std::to_string(i));
        o->GetTransform().SetPosition(V(l.cubeCenters[i]));
        auto* box = o->AddComponent<BoxCollider>();
        box->SetSize(Vec3(l.cubeSize));
        box->SetFriction(l.friction);
        box->SetRestitution(l.restitution);
        // The body has to be there before the bake, which takes solid colliders without bodies as
        // the level.
        auto* body = o->AddComponent<Rigidbody>();
        body->SetMass(l.cubeMass);
        body->SetDrag(l.linearDamping);
        body->SetAngularDrag(l.angularDamping);
        dynamic.push_back(body);
    }

    NavMeshBuildSettings nav;
    nav.cellSize = l.nav.cellSize;
    nav.cellHeight = l.nav.cellHeight;
    nav.agentHeight = l.nav.agentHeight;
    nav.agentRadius = l.nav.agentRadius;
    nav.agentMaxClimb = l.nav.agentMaxClimb;
    nav.agentMaxSlope = l.nav.agentMaxSlope;
    nav.regionMinSize = l.nav.regionMinSize;
    nav.regionMergeSize = l.nav.regionMergeSize;
    nav.edgeMaxLength = l.nav.edgeMaxLength;
    nav.edgeMaxError = l.nav.edgeMaxError;
    nav.vertsPerPoly = l.nav.vertsPerPoly;
    nav.detailSampleDistance = l.nav.detailSampleDistance;
    nav.detailSampleMaxError = l.nav.detailSampleMaxError;
    NavMeshBakeReport report;
    auto bakeStart = Clock::now();
    // Only the static boxes exist yet among solid colliders without bodies: that is the level.
    if (!navigation.Bake(nav, {}, report)) throw std::runtime_error("engine side: bake failed: " + report.message);
    result.bakeMs = std::chrono::duration<double, std::milli>(Clock::now() - bakeStart).count();

    // The wife before the player: her step work runs first in each step.
    GameObject* wifeObject = world.CreateObject("Wife");
    wifeObject->GetTransform().SetPosition(Vec3(l.wifeStart[0], 0.0f, l.wifeStart[1]));
    auto* agent = wifeObject->AddComponent<NavMeshAgent>();
    agent->speed = l.wifeSpeed;
    agent->acceleration = 1e6f;  // walks at full speed at once, as the workload says
    agent->autoBraking = false;
    // WifeWatcher derives its own facing from the velocity and does not read the object's
    // rotation.
    agent->updateRotation = false;
    auto* wife = wifeObject->AddComponent<WifeWatcher>();

    GameObject* playerObject = world.CreateObject("Player");
    playerObject->SetLayer(kPlayerLayer);
    playerObject->GetTransform().SetPosition(V(l.playerStart));
    auto* capsule = playerObject->AddComponent<CapsuleCollider>();
    capsule->SetRadius(l.playerRadius);
    capsule->SetHeight(l.playerHeight);
    capsule->SetFriction(l.friction);
    auto* playerBody = playerObject->AddComponent<Rigidbody>();
    playerBody->SetMass(l.playerMass);
    playerBody->SetDrag(l.linearDamping);
    playerBody->SetFreezeRotation(true);
    auto* runner = playerObject->AddComponent<PlayerRunner>();
    runner->layout = &l;
    runner->counters = &counters;
    runner->body = playerBody;
    runner->physics = &physics;
    runner->target = l.playerFirstTarget;
    dynamic.push_back(playerBody);

    // Wired only now because the wife needs the player's transform, although her object had to be
    // created first.
    wife->layout = &l;
    wife->counters = &counters;
    wife->agent = agent;
    wife->physics = &physics;
    wife->player = &playerObject->GetTransform();
    wife->target = l.wifeFirstTarget;
    wife->cosCone = std::cos(glm::radians(l.coneHalfAngleDeg));
    wife->Plan();

    for (int i = 0; i < l.logicObjects; ++i) world.CreateObject("Logic" + std::to_string(i))->AddComponent<LogicSpinner>();

    const float dt = static_cast<float>(l.delta);
    const int totalFrames = l.warmupFrames + l.measuredFrames;
    // The push_back after one frame falls into the time of the next, so reserving keeps
    // reallocations out of the measurements.
    result.frameUs.reserve(l.measuredFrames);
    auto last = Clock::now();
    for (int frame = 0; frame < totalFrames; ++frame) {
        // Drops the warmup's counts, along with the plan made during setup, even when warmupFrames
        // is 0.
        if (frame == l.warmupFrames) counters = Counters{};
        world.Frame(dt);
        auto now = Clock::now();
        if (frame >= l.warmupFrames) result.frameUs.push_back(std::chrono::duration<double, std::micro>(now - last).count());
        last = now;
        // Tests the absolute frame number: with 300 warmup and 6000 measured frames it samples
        // 300, 310 up to 6290, which is 600 samples.
        if (frame >= l.warmupFrames && frame % 10 == 0) {
            // Outside the measured time: the next frame starts after the count.
            ++result.awakeSamples;
            for (Rigidbody* b : dynamic) result.awakeSum += b->IsSleeping() ? 0 : 1;
            last = Clock::now();
        }
    }
    for (Rigidbody* b : dynamic) result.awakeEnd += b->IsSleeping() ? 0 : 1;
    result.bodies = static_cast<int>(dynamic.size());
    // Stops before the last entry, the player, so only cubes are summed. Writing i + 1 < size()
    // also avoids unsigned wraparound.
    for (size_t i = 0; i + 1 < dynamic.size(); ++i) {
        Vec3 c = dynamic[i]->GetTransform().Position();
        for (int axis = 0; axis < 3; ++axis) result.cubeSum[axis] += c[axis];
    }
    Vec3 pp = playerObject->GetTransform().Position(), wp = wifeObject->GetTransform().Position();
    result.player = {pp.x, pp.y, pp.z};
    result.wife = {wp.x, wp.y, wp.z};
    result.steps = counters.steps;
    result.rays = counters.rays;
    result.plans = counters.plans;
    return result;
}

}  // namespace housesim
