// The game's standing benchmark: a level of the house in play, as a player has it.
//
//   bench_gameplay [--level MODE:LEVEL] [--frames N] [--window-frames N] [--quality Q] [--no-window]
//                  [--history FILE] [--cpu N|any]
//
// Each part runs in a fresh process of this program (`--run-one PART`), so its peak memory is its own:
// - play: the game-play scene headless with the level loaded from the menu's loading screen (the
//   level load: from the loading screen's start to the first frame in play, its fixed one-second waits
//   left out) and OK tapped on the objective card as a player would; then the frame's work (events,
//   World::Frame: logic, physics, navigation, animation, interface) in blocks that take turns with the
//   same world stepped on bare Bullet and Detour (built from the level's colliders the way the engine
//   builds its Bullet world, and from its navigation geometry), replaying what the engine's frame asked
//   of Bullet in order (PhysicsWorld::LogWork: the rays and sweeps, the character step's sweeps and ray,
//   and each step from the poses and velocities its moving bodies had) and planning the wife's paths on
//   Detour at each new destination; on one processor; the median of each side and their ratio;
// - cold: from the exec of the game's set-up to the end of the first frame of the splash scene;
// - window (needs an X display, e.g. `xvfb-run -a -s '-screen 0 1280x720x24'`): the same level in
//   play at 1280x720, the frame (events, World::Frame, buffer swap, vsync off) and the draw calls at
//   each quality level.
// It prints a table and appends one line per run to the history file (docs/bench_history.tsv), so a
// slower change shows against the runs before it.
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/RealtimeHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/GameConfig.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/level/GamePlayManager.h"
#include "game/player/FirstPersonController.h"
#include "game/wife/WifeAI.h"
#include "tools/bare/RecastBake.h"

namespace {

using namespace tiptoe;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

/// Machine-readable results of a part: "result KEY VALUE" lines on standard output.
void Result(const std::string& key, double value) { std::printf("result %s %.6g\n", key.c_str(), value); }

struct Options {
    int mode = 0, level = 0;
    int frames = 3000;       // measured frames a side, headless
    // Where the husband stands while the frames are measured: out of the wife's sight on every level of
    // the house (the upstairs landing), so that she patrols and play goes on for the whole run.
    Vec3 husbandAt{-5.0f, 4.1f, 4.0f};
    int windowFrames = 120;  // measured frames per quality level, windowed
    int quality = -1;
    bool window = true;
    bool engineOnly = false;  // --engine-only: no bare side (for a profiler)
    std::string cpu = "";  // empty: the processor the program runs on
    std::string history = TIPTOE_BENCH_HISTORY;
};

// ---------------------------------------------------------------- the game, set up as the app does

/// A World with the game's types, an in-memory store that starts at the asked level with the one-time
/// start cut scene already seen, the content and the host (headless or windowed).
struct Game {
    std::unique_ptr<World> world;
    std::unique_ptr<PreferenceStore> store;
    std::unique_ptr<RealtimeHost> host;
    std::filesystem::path dataDir;

    bool Open(const Options& o, bool headless, std::string& error) {
        RegisterAllTypes(TypeRegistry::Global());
        world = std::make_unique<World>(1);
        store = PreferenceStore::OpenInMemory();
        PlayerPrefs::Attach(store.get());
        world->Provide<PreferenceStore>(store.get());
        using P = PlayerPrefsHandler;
        P::SetBool("StartingCutScene", true);
        P::SetCurrentMode(o.mode);
        P::SetCurrentLevel(o.level);
        P::SetMode0_UnlockLevel(o.mode == 0 ? o.level + 1 : P::Mode0TotalLevels);
        if (o.mode == 1) P::SetMode1_UnlockLevel(o.level + 1);
        // A data folder of its own, as a player's: the navigation mesh cache lives there.
        char folder[] = "/tmp/bench_gameplay.XXXXXX";
        if (!mkdtemp(folder)) {
            error = "no temporary data folder";
            return false;
        }
        dataDir = folder;
        world->Scenes().SetDataRoot(dataDir);
        std::filesystem::path content = TIPTOE_CONTENT_DIR;
        if (!world->Scenes().SetContentRoot(content)) {
            error = "no content folder at " + content.string();
            return false;
        }
        std::string settingsError;
        GameConfig::Load(content / GameConfig::FileName, {}, settingsError);
        HostOptions options;
        options.headless = headless;
        options.vsync = false;
        host = RealtimeHost::Create(*world, options, error);
        if (!host) return false;
        world->Scenes().SetWaitForReader(true);
        MainThreadQueue::Of(*world).SetWaitForPromised(true);
        return true;
    }
    void Close() {
        if (world) world->Clear();
        host.reset();
        world.reset();
        PlayerPrefs::Attach(nullptr);
        store.reset();
        std::error_code ec;
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ec);
    }
    void Frame() {
        host->PumpEvents();
        world->Frame(1.0f / 60.0f);
        host->EndFrame();
    }
    /// A tap at the widget's centre through the interface's hit testing, as a finger would; false when
    /// the widget is not there to take it.
    bool Tap(const char* path) {
        GameObject* o = world->Find(path);
        Vec2 topLeft, bottomRight;
        if (!o || !o->ActiveInHierarchy() || !host->Ui().ScreenRect(*o, topLeft, bottomRight)) return false;
        Vec2 at = host->Ui().ScreenCenter(*o);
        UiSystem::Hit hit = host->Ui().Raycast(at);
        if (!hit.control || !hit.interactable ||
            !(&hit.control->Object() == o || hit.control->Object().IsChildOf(o) || o->IsChildOf(&hit.control->Object())))
            return false;
        host->Input().InjectPointerDown(at);
        host->Input().InjectPointerUp(at);
        return true;
    }
    bool InPlay() const {
        GamePlayManager* m = GamePlayManager::Instance();
        return m && m->IsGameReadyToPlay() && m->player && m->player->Object().ActiveInHierarchy();
    }
};

/// The level, loaded as a player gets there: the menu, its loading screen, the objective card's OK.
/// Returns the frames' real time from the loading screen's start to the first frame in play, less the
/// loading screen's three fixed one-second waits (their frames cost almost nothing but are many: `waitMs`
/// is what those frames took, reported apart); -1 when play did not start.
double LoadLevel(Game& g, double& waitMs, int& frames, std::string& error) {
    World& w = *g.world;
    w.Scenes().LoadScene(1);
    for (int i = 0; i < 600 && w.Scenes().ActiveSceneIndex() != 1; ++i) g.Frame();
    for (int i = 0; i < 30; ++i) g.Frame();
    GameObject* loading = w.Find("Canvas/Loading");
    if (w.Scenes().ActiveSceneIndex() != 1 || !loading) {
        error = "the menu or its loading screen did not come";
        return -1;
    }
    // The frames of the waits: game time the loading screen spends in WaitSeconds, i.e. frames in which
    // no scene is being built and play has not started. A frame that builds the scene, sets the level
    // up or takes the tap is counted; a frame of waiting is not.
    double total = 0.0, waiting = 0.0;
    frames = 0;
    loading->SetActive(true);
    int sceneBefore = w.Scenes().ActiveSceneIndex();
    bool built = false, tapped = false;
    std::vector<double> idle;
    for (int i = 0; i < 3600 && !g.InPlay(); ++i) {
        if (built && !tapped) tapped = g.Tap("Canvas/Objective/Card/Ok");
        auto start = Clock::now();
        g.Frame();
        double ms = Ms(Clock::now() - start);
        total += ms;
        ++frames;
        bool sceneChanged = !built && (w.Scenes().ActiveSceneIndex() == 2 && sceneBefore != 2);
        if (sceneChanged) built = true;
        // Before the build every frame but the one that starts the reader is a frame of the wait.
        if (!built && !sceneChanged) idle.push_back(ms);
    }
    if (!g.InPlay()) {
        error = "play did not start within a minute of game time after the loading screen";
        return -1;
    }
    // The wait frames' cost: the loading screen's frames before the build, at their median (the one
    // frame that reads the scene files, the outlier, stays in the load).
    double idleMedian = Median(idle);
    waiting = idleMedian * static_cast<double>(idle.size());
    waitMs = waiting;
    return total - waiting;
}

// ---------------------------------------------------------------- the same world on bare Bullet and Detour

btScalar MinFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return std::min(a->getFriction(), b->getFriction());
}
btScalar MinRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return std::min(a->getRestitution(), b->getRestitution());
}

using Work = PhysicsWorld::LoggedWork;

/// What the engine's frame did, replayed by the bare side.
struct FrameRecord {
    std::vector<Work> work;  // what the frame asked of Bullet, in order (PhysicsWorld::LogWork)
    int steps = 0;
    uint64_t rays = 0, sphereCasts = 0, overlaps = 0, ledgeQueries = 0;
    btVector3 destination{0, 0, 0}, wifeBefore{0, 0, 0}, wife{0, 0, 0};  // her agent's target, where the frame found and left her
    float wifeSpeed = 0.0f;
};

/// The engine's rule for which pairs meet (PhysicsWorld::Accepts), so both sides have the same pairs
/// (a bare object's user pointer is the game object that owns it, its user index its layer):
/// never two parts of one owner, never two static ones; two solid ones only when one is dynamic; a
/// trigger meets anything else (a moving body's trigger meets the walls too).
bool PairMeets(const btCollisionObject* a, const btCollisionObject* b) {
    if (a == b || a->getUserPointer() == b->getUserPointer()) return false;
    bool staticA = a->isStaticObject() && !a->isKinematicObject(), staticB = b->isStaticObject() && !b->isKinematicObject();
    if (staticA && staticB) return false;
    bool triggerA = !a->hasContactResponse(), triggerB = !b->hasContactResponse();
    if (!triggerA && !triggerB && a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    return true;
}

struct EnginePairRule : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* pa, btBroadphaseProxy* pb) const override {
        return PairMeets(static_cast<const btCollisionObject*>(pa->m_clientObject),
                         static_cast<const btCollisionObject*>(pb->m_clientObject));
    }
};

/// Whether a query with this mask sees the object: the engine's one layer test (mask AND (1 << layer)
/// read as signed above zero) and, unless asked for, no triggers.
bool QuerySees(const btCollisionObject* o, int32_t mask, bool triggers) {
    if (!triggers && !o->hasContactResponse()) return false;
    int layer = o->getUserIndex();
    return layer >= 0 && layer < 32 && static_cast<int32_t>(static_cast<uint32_t>(mask) & (1u << layer)) > 0;
}

/// The character step's filter: not the body itself, no triggers, and only what the pair rule lets it meet.
bool StepSees(const btCollisionObject* self, const btCollisionObject* o) {
    return o != self && o->hasContactResponse() && PairMeets(self, o);
}

struct FilteredRay : btCollisionWorld::ClosestRayResultCallback {
    FilteredRay(const btVector3& from, const btVector3& to, int32_t mask, bool triggers)
        : ClosestRayResultCallback(from, to), mask_(mask), triggers_(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QuerySees(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask_, triggers_);
    }
    int32_t mask_;
    bool triggers_;
};

struct FilteredSweep : btCollisionWorld::ClosestConvexResultCallback {
    FilteredSweep(const btVector3& from, const btVector3& to, int32_t mask, bool triggers)
        : ClosestConvexResultCallback(from, to), mask_(mask), triggers_(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QuerySees(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask_, triggers_);
    }
    int32_t mask_;
    bool triggers_;
};

/// The character step's sweep: the closest hit whose normal counts (a ledge in the way, or a ceiling).
struct StepSweep : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self = nullptr;
    bool ceiling = false;
    btVector3 along{0, 0, 0};
    float slope = 0.0f;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return StepSees(self, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        bool counts = ceiling ? n.y() < -0.05f : (n.dot(along) < -0.05f && n.y() < slope);
        if (!counts || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

struct StepRay : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    const btCollisionObject* self = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return StepSees(self, static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
};

// The engine's drag as Bullet's damping (PhysicsBodies.cpp): 1 / (1 + drag * step) kept per step.
float DampingFor(float drag, float step) {
    if (drag <= 0.0f || step <= 0.0f) return 0.0f;
    float kept = std::pow(1.0f / (1.0f + drag * step), 1.0f / step);
    return std::clamp(1.0f - kept, 0.0f, 1.0f);
}

btTransform MatrixPose(const float* m) {
    btTransform t;
    t.setFromOpenGLMatrix(m);
    return t;
}

/// The level's world built again on bare Bullet and Detour, the way the engine builds its own: one
/// rigid body per rigidbody (its solid colliders as one shape, a compound when there are several or
/// the one sits off the body's centre), one kinematic object per trigger that follows a rigidbody, one
/// static object per collider without one; the engine's material call-backs and pair rule.
class BareWorld {
public:
    bool Build(World& world, std::string& error) {
        gCalculateCombinedFrictionCallback = &MinFriction;
        gCalculateCombinedRestitutionCallback = &MinRestitution;
        bullet_.getPairCache()->setOverlapFilterCallback(&pairRule_);
        if (auto* physics = world.Get<PhysicsWorld>()) {
            Vec3 g = physics->Gravity();
            bullet_.setGravity(btVector3(g.x, g.y, g.z));
        }
        step_ = world.GetTime().FixedDeltaTime();
        bullet_.setForceUpdateAllAabbs(false);
        std::map<Rigidbody*, std::vector<Collider*>> bodies;
        for (Collider* c : world.FindObjectsOfType<Collider>()) {
            if (!c->InWorld()) continue;
            Rigidbody* rb = c->AttachedRigidbody();
            if (rb && !c->isTrigger()) {
                bodies[rb].push_back(c);
            } else {
                AddStandalone(*c, rb);
            }
        }
        for (auto& [rb, colliders] : bodies) AddBody(*rb, colliders);
        GamePlayManager* m = GamePlayManager::Instance();
        if (!m || !m->player || !bodyOf_.count(m->player->Object().GetComponent<Rigidbody>())) {
            error = "bare side: the husband has no rigidbody";
            return false;
        }
        // The level's own bake: its surface's settings and layers.
        NavMeshBuildSettings settings;
        int32_t layers = -1;
        for (NavMeshSurface* surface : world.FindObjectsOfType<NavMeshSurface>()) {
            settings = surface->Settings();
            layers = surface->layerMask;
        }
        NavMeshGeometry geometry = CollectStaticGeometry(world, layers);
        if (geometry.vertices.empty()) {
            error = "bare side: the level has no static geometry to bake";
            return false;
        }
        if (!bare::Bake(&geometry.vertices[0].x, static_cast<int>(geometry.vertices.size()), geometry.indices.data(),
                        static_cast<int>(geometry.indices.size() / 3), settings, 2048, nav_)) {
            error = "bare side: the navigation mesh could not be baked";
            return false;
        }
        filter_.setIncludeFlags(0xffff);
        if (WifeAI* wife = m->wifeAI ? m->wifeAI.Get() : nullptr) {
            Vec3 p = wife->GetTransform().Position();
            wife_ = btVector3(p.x, p.y, p.z);
        }
        probe_.setCollisionShape(&probeShape_);
        return true;
    }
    ~BareWorld() {
        for (auto& o : objects_) bullet_.removeCollisionObject(o.get());
    }

    int Objects() const { return bullet_.getNumCollisionObjects(); }
    /// Pairs in touch after the last step (to set beside the engine's ContactCount).
    int Touching() {
        int n = 0;
        for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) n += dispatcher_.getManifoldByIndexInternal(i)->getNumContacts() > 0;
        return n;
    }
    int Pairs() { return bullet_.getPairCache()->getNumOverlappingPairs(); }
    /// How far the wife's walk on the bare mesh ended from where the engine's agent had her.
    float WifeOff(const FrameRecord& r) const { return (wife_ - r.wife).length(); }

    void Frame(const FrameRecord& r) {
        for (const Work& w : r.work) Replay(w);
        // The wife: a new destination plans a path; she walks its corners at her agent's speed. (Her
        // body's pose before each step is the engine's, with the other poses, so that Bullet sees the
        // same world; the walk is the navigation's share of the work.)
        if (!(r.destination == destination_)) {
            destination_ = r.destination;
            wife_ = r.wifeBefore;  // her agent plans from where she stands
            Plan();
        }
        float move = r.wifeSpeed / 60.0f;
        while (move > 0 && next_ < count_) {
            float* c = &corners_[next_ * 3];
            float cx = c[0] - wife_.x(), cz = c[2] - wife_.z();
            float dist = std::sqrt(cx * cx + cz * cz);
            if (dist <= move) {
                wife_ = btVector3(c[0], c[1], c[2]);
                move -= dist;
                ++next_;
            } else {
                wife_ += btVector3(cx / dist * move, 0, cz / dist * move);
                move = 0;
            }
        }
    }

private:
    void Replay(const Work& w) {
        switch (w.kind) {
            case Work::Kind::Ray: {
                btVector3 from(w.from.x, w.from.y, w.from.z), to(w.to.x, w.to.y, w.to.z);
                FilteredRay ray(from, to, w.layerMask, w.triggers);
                ray.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
                bullet_.rayTest(from, to, ray);
                break;
            }
            case Work::Kind::SphereCast: {
                btVector3 from(w.from.x, w.from.y, w.from.z), to(w.to.x, w.to.y, w.to.z);
                btSphereShape sphere(w.radius);
                FilteredSweep cast(from, to, w.layerMask, w.triggers);
                bullet_.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to), cast);
                break;
            }
            case Work::Kind::Overlap: {
                probeShape_.setUnscaledRadius(w.radius);
                probe_.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(w.from.x, w.from.y, w.from.z)));
                struct Count : btCollisionWorld::ContactResultCallback {
                    int32_t mask = 0;
                    bool triggers = false;
                    int n = 0;
                    bool needsCollision(btBroadphaseProxy* proxy) const override {
                        return QuerySees(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
                    }
                    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                                             const btCollisionObjectWrapper*, int, int) override {
                        ++n;
                        return 0;
                    }
                } count;
                count.mask = w.layerMask;
                count.triggers = w.triggers;
                bullet_.contactTest(&probe_, count);
                break;
            }
            case Work::Kind::LedgeSweep:
            case Work::Kind::CeilingSweep: {
                auto shape = sweepShapeOf_.find(w.collider);
                auto body = bodyOf_.find(w.body);
                if (shape == sweepShapeOf_.end() || body == bodyOf_.end()) break;
                StepSweep sweep;
                sweep.self = body->second;
                sweep.ceiling = w.kind == Work::Kind::CeilingSweep;
                sweep.along = btVector3(w.along.x, w.along.y, w.along.z);
                sweep.slope = w.slope;
                bullet_.convexSweepTest(shape->second, MatrixPose(w.fromPose), MatrixPose(w.toPose), sweep);
                break;
            }
            case Work::Kind::LedgeRay: {
                auto body = bodyOf_.find(w.body);
                if (body == bodyOf_.end()) break;
                btVector3 from(w.from.x, w.from.y, w.from.z), to(w.to.x, w.to.y, w.to.z);
                StepRay ray(from, to);
                ray.self = body->second;
                bullet_.rayTest(from, to, ray);
                break;
            }
            case Work::Kind::Pose: {
                btTransform pose = MatrixPose(w.fromPose);
                if (w.body) {
                    auto it = bodyOf_.find(w.body);
                    if (it == bodyOf_.end()) break;
                    btRigidBody* b = it->second;
                    b->setWorldTransform(pose);
                    if (b->isKinematicObject()) {
                        b->getMotionState()->setWorldTransform(pose);
                    } else {
                        b->setInterpolationWorldTransform(pose);
                        b->setLinearVelocity(btVector3(w.velocity.x, w.velocity.y, w.velocity.z));
                        b->setAngularVelocity(btVector3(w.angularVelocity.x, w.angularVelocity.y, w.angularVelocity.z));
                        b->forceActivationState(w.activation);
                        b->setDeactivationTime(w.restingFor);
                    }
                } else if (auto it = followerOf_.find(w.collider); it != followerOf_.end()) {
                    it->second->setWorldTransform(pose);
                }
                break;
            }
            case Work::Kind::Step:
                bullet_.stepSimulation(w.seconds, 0);
                break;
        }
    }

    void Plan() {
        const float extents[3] = {1, 2, 1};
        float from[3] = {wife_.x(), wife_.y(), wife_.z()}, to[3] = {destination_.x(), destination_.y(), destination_.z()};
        dtPolyRef start = 0, end = 0;
        float startPt[3], endPt[3];
        nav_.query->findNearestPoly(from, extents, &filter_, &start, startPt);
        nav_.query->findNearestPoly(to, extents, &filter_, &end, endPt);
        dtPolyRef path[256];
        int n = 0;
        nav_.query->findPath(start, end, startPt, endPt, &filter_, path, &n, 256);
        count_ = next_ = 0;
        if (n > 0) nav_.query->findStraightPath(startPt, endPt, path, n, corners_, nullptr, nullptr, &count_, 64);
    }

    static btTransform WorldPose(const Transform& t) {
        Vec3 p = t.Position();
        Quat q = t.Rotation();
        return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
    }

    void Join(std::unique_ptr<btCollisionObject> o, const Collider& c, const GameObject& owner) {
        o->setUserPointer(const_cast<GameObject*>(&owner));
        o->setUserIndex(c.Object().Layer());
        o->setFriction(c.friction());
        o->setRestitution(c.restitution());
        objects_.push_back(std::move(o));
    }

    /// A collider of its own: static without a rigidbody, else a kinematic trigger that follows it.
    void AddStandalone(const Collider& c, const Rigidbody* rb) {
        btTransform part = btTransform::getIdentity();
        btCollisionShape* shape = ShapeOf(c, false, part);
        if (!shape) return;
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(WorldPose(c.GetTransform()) * part);
        int flags = rb ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setCollisionFlags(flags);
        btCollisionObject* raw = o.get();
        Join(std::move(o), c, rb ? rb->Object() : c.Object());
        bullet_.addCollisionObject(raw, 1, -1);
        raw->setActivationState(rb ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        if (rb) followerOf_[&c] = raw;
    }

    /// A rigidbody with its solid colliders; one without any has no Bullet body here (the engine's has an
    /// empty shape that meets nothing).
    void AddBody(Rigidbody& rb, const std::vector<Collider*>& colliders) {
        btTransform pose = WorldPose(rb.GetTransform());
        btCollisionShape* shape = nullptr;
        const Collider* only = colliders.size() == 1 ? colliders[0] : nullptr;
        if (only && &only->Object() == &rb.Object() && only->center() == Vec3(0.0f)) {
            btTransform part = btTransform::getIdentity();
            shape = ShapeOf(*only, !rb.isKinematic(), part);
            if (shape && shape->isConvex()) sweepShapeOf_[only] = static_cast<btConvexShape*>(shape);
        } else {
            auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(colliders.size()));
            for (const Collider* c : colliders) {
                // Parts sit where they are in the world, relative to the body's pose.
                btTransform part = pose.inverse() * WorldPose(c->GetTransform());
                btCollisionShape* s = ShapeOf(*c, !rb.isKinematic(), part);
                if (!s) continue;
                compound->addChildShape(part, s);
                if (s->isConvex() && !sweepShapeOf_.count(c)) sweepShapeOf_[c] = static_cast<btConvexShape*>(s);
            }
            if (compound->getNumChildShapes() > 0) {
                shape = compound.get();
                shapes_.push_back(std::move(compound));
            }
        }
        if (!shape) return;
        float mass = rb.isKinematic() ? 0.0f : std::max(rb.mass(), 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        states_.push_back(std::make_unique<btDefaultMotionState>(pose));
        btRigidBody::btRigidBodyConstructionInfo info(mass, states_.back().get(), shape, inertia);
        info.m_linearDamping = DampingFor(rb.drag(), step_);
        info.m_angularDamping = DampingFor(rb.angularDrag(), step_);
        auto body = std::make_unique<btRigidBody>(info);
        btRigidBody* raw = body.get();
        if (rb.isKinematic()) {
            raw->setCollisionFlags(raw->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            raw->setActivationState(DISABLE_DEACTIVATION);
        }
        if (rb.freezeRotation()) raw->setAngularFactor(btVector3(0, 0, 0));
        if (!rb.useGravity()) {
            raw->setFlags(raw->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            raw->setGravity(btVector3(0, 0, 0));
        }
        Join(std::move(body), *colliders[0], rb.Object());
        bullet_.addRigidBody(raw, 1, -1);
        // Velocities and sleep as the engine's body has them now, so that what rests there rests here.
        Vec3 v = rb.Velocity(), a = rb.AngularVelocity();
        raw->setLinearVelocity(btVector3(v.x, v.y, v.z));
        raw->setAngularVelocity(btVector3(a.x, a.y, a.z));
        if (rb.IsSleeping()) raw->setActivationState(ISLAND_SLEEPING);
        bodyOf_[&rb] = raw;
    }

    btCollisionShape* ShapeOf(const Collider& c, bool moving, btTransform& part) {
        Vec3 s = glm::abs(c.GetTransform().LossyScale());
        btCollisionShape* shape = nullptr;
        btVector3 centre(c.center().x * s.x, c.center().y * s.y, c.center().z * s.z);
        if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
            Vec3 h = glm::abs(box->size() * s) * 0.5f;
            shape = new btBoxShape(btVector3(h.x, h.y, h.z));
        } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
            shape = new btSphereShape(std::abs(sphere->radius()) * std::max({s.x, s.y, s.z}));
        } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
            int axis = std::clamp(capsule->direction(), 0, 2);
            float r = std::abs(capsule->radius()) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            float straight = std::max(0.0f, std::abs(capsule->height()) * s[axis] - 2.0f * r);
            if (axis == 0) shape = new btCapsuleShapeX(r, straight);
            else if (axis == 2) shape = new btCapsuleShapeZ(r, straight);
            else shape = new btCapsuleShape(r, straight);
        } else if (auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
            if (mesh->vertices().empty() || mesh->indices().size() < 3) return nullptr;
            centre = btVector3(0, 0, 0);
            if (moving || mesh->convex()) {
                auto* hull = new btConvexHullShape();
                for (const Vec3& v : mesh->vertices()) hull->addPoint(btVector3(v.x * s.x, v.y * s.y, v.z * s.z), false);
                hull->recalcLocalAabb();
                shape = hull;
            } else {
                auto tris = std::make_unique<btTriangleMesh>();
                const auto& v = mesh->vertices();
                const auto& ix = mesh->indices();
                for (size_t i = 0; i + 2 < ix.size(); i += 3) {
                    auto at = [&](int k) { return btVector3(v[k].x * s.x, v[k].y * s.y, v[k].z * s.z); };
                    tris->addTriangle(at(ix[i]), at(ix[i + 1]), at(ix[i + 2]));
                }
                shape = new btBvhTriangleMeshShape(tris.get(), true);
                meshes_.push_back(std::move(tris));
            }
        }
        if (!shape) return nullptr;
        part.setOrigin(part.getOrigin() + part.getBasis() * centre);
        shapes_.emplace_back(shape);
        return shape;
    }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld bullet_{&dispatcher_, &broadphase_, &solver_, &config_};
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btTriangleMesh>> meshes_;
    std::vector<std::unique_ptr<btDefaultMotionState>> states_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    std::map<const Rigidbody*, btRigidBody*> bodyOf_;
    std::map<const Collider*, btCollisionObject*> followerOf_;
    std::map<const Collider*, btConvexShape*> sweepShapeOf_;
    EnginePairRule pairRule_;
    btSphereShape probeShape_{0.3f};
    btCollisionObject probe_;

    bare::BareNavMesh nav_;
    dtQueryFilter filter_;
    btVector3 wife_{0, 0, 0}, destination_{1e9f, 0, 0};
    float corners_[64 * 3]{};
    int count_ = 0, next_ = 0;
    float step_ = 0.02f;
};


// ---------------------------------------------------------------- the parts

/// What the husband's hands do while the frames are measured: he looks round and steps to and fro
/// by his start, so the physics, his checks and the camera work each frame as in play, while the
/// wife walks her round.
void Hands(Game& g, int frame) {
    InputSystem& in = g.host->Input();
    int phase = (frame / 60) % 4;
    in.SetAxis("Vertical", phase == 0 ? 0.6f : phase == 2 ? -0.6f : 0.0f);
    in.SetAxis("Mouse X", phase == 1 ? 0.4f : phase == 3 ? -0.4f : 0.0f);
}

// The measured frames of each side go through these two, never inlined, so that a profiler can count
// the play frames alone, without the level's load:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*MeasuredEngineFrame*' ...
__attribute__((noinline)) void MeasuredEngineFrame(Game& g) { g.Frame(); }
__attribute__((noinline)) void MeasuredBareFrame(BareWorld& bare, const FrameRecord& r) { bare.Frame(r); }

int RunPlay(const Options& o) {
    Game g;
    std::string error;
    if (!g.Open(o, true, error)) {
        std::fprintf(stderr, "bench_gameplay: %s\n", error.c_str());
        return 1;
    }
    Log::SetEcho(false);
    // The first load bakes the navigation mesh into the data folder; a player's later loads read it.
    double waitMs = 0;
    int loadFrames = 0;
    double firstMs = LoadLevel(g, waitMs, loadFrames, error);
    double loadMs = firstMs < 0 ? -1 : LoadLevel(g, waitMs, loadFrames, error);
    if (loadMs < 0) {
        std::fprintf(stderr, "bench_gameplay: %s\n", error.c_str());
        return 1;
    }
    Result("load_first_ms", firstMs);
    Result("load_ms", loadMs);
    Result("load_wait_frames_ms", waitMs);
    Result("load_frames", loadFrames);
    World& w = *g.world;
    auto* physics = w.Get<PhysicsWorld>();
    GamePlayManager* manager = GamePlayManager::Instance();
    NavMeshAgent* wifeAgent = manager->wifeAI ? manager->wifeAI->Object().GetComponent<NavMeshAgent>() : nullptr;
    manager->player->GetTransform().SetPosition(o.husbandAt);
    for (int i = 0; i < 120; ++i) {
        Hands(g, i);
        g.Frame();
    }
    BareWorld bare;
    if (!bare.Build(w, error)) {
        std::fprintf(stderr, "bench_gameplay: %s\n", error.c_str());
        return 1;
    }

    // Blocks of frames take turns: a block of the engine, then the same frames replayed on the bare
    // side, so both see the processor at the same speed.
    constexpr int kBlock = 100;
    std::vector<double> engineMs, bareMs;
    std::vector<FrameRecord> records(kBlock);
    int frame = 120, playLost = -1;
    uint64_t rays = 0, casts = 0, overlaps = 0, ledge = 0;
    long steps = 0;
    double wifeOff = 0.0;
    for (int done = 0; done < o.frames; done += kBlock) {
        for (int i = 0; i < kBlock; ++i, ++frame) {
            FrameRecord& r = records[static_cast<size_t>(i)];
            r.work.clear();
            if (wifeAgent) {
                Vec3 p = wifeAgent->GetTransform().Position();
                r.wifeBefore = btVector3(p.x, p.y, p.z);
            }
            physics->LogWork(&r.work);
            Hands(g, frame);
            auto start = Clock::now();
            MeasuredEngineFrame(g);
            engineMs.push_back(Ms(Clock::now() - start));
            physics->LogWork(nullptr);
            if (!g.InPlay() && playLost < 0) {
                playLost = frame;
                std::fprintf(stderr, "bench_gameplay: play ended at frame %d (paused %d, over %d, complete %d)\n", frame,
                             manager->gamePauseFlag, manager->gameOverFlag, manager->gameCompleteFlag);
            }
            r.steps = 0;
            r.rays = r.sphereCasts = r.overlaps = r.ledgeQueries = 0;
            for (const Work& w : r.work) {
                switch (w.kind) {
                    case Work::Kind::Ray: ++r.rays; break;
                    case Work::Kind::SphereCast: ++r.sphereCasts; break;
                    case Work::Kind::Overlap: ++r.overlaps; break;
                    case Work::Kind::LedgeSweep:
                    case Work::Kind::CeilingSweep:
                    case Work::Kind::LedgeRay: ++r.ledgeQueries; break;
                    case Work::Kind::Step: ++r.steps; break;
                    case Work::Kind::Pose: break;
                }
            }
            steps += r.steps;
            rays += r.rays;
            casts += r.sphereCasts;
            overlaps += r.overlaps;
            ledge += r.ledgeQueries;
            if (wifeAgent) {
                Vec3 p = wifeAgent->GetTransform().Position();
                Vec3 d = wifeAgent->Destination();
                r.wife = btVector3(p.x, p.y, p.z);
                r.destination = btVector3(d.x, d.y, d.z);
                r.wifeSpeed = glm::length(wifeAgent->Velocity());
            }
        }
        for (int i = 0; i < kBlock && !o.engineOnly; ++i) {
            auto start = Clock::now();
            MeasuredBareFrame(bare, records[static_cast<size_t>(i)]);
            bareMs.push_back(Ms(Clock::now() - start));
            wifeOff = std::max(wifeOff, static_cast<double>(bare.WifeOff(records[static_cast<size_t>(i)])));
        }
    }
    double engine = Median(engineMs), bareMedian = Median(bareMs);
    Result("frame_ms", engine);
    Result("bare_frame_ms", bareMedian);
    Result("ratio", bareMedian > 0 ? engine / bareMedian : 0.0);
    Result("frames", static_cast<double>(engineMs.size()));
    Result("play_lost_at_frame", playLost);
    Result("steps", static_cast<double>(steps));
    Result("rays", static_cast<double>(rays));
    Result("sphere_casts", static_cast<double>(casts));
    Result("overlaps", static_cast<double>(overlaps));
    Result("ledge_queries", static_cast<double>(ledge));
    Result("bare_wife_off_m", wifeOff);
    Result("bare_objects", bare.Objects());
    Result("engine_touching", static_cast<double>(physics->ContactCount()));
    Result("bare_touching", bare.Touching());
    Result("bare_pairs", bare.Pairs());
    Result("colliders", static_cast<double>(physics->ColliderCount()));
    Result("peak_rss_mb", PeakRssKb() / 1024.0);
    g.Close();
    return 0;
}

/// From the exec (the parent's clock reading, passed on the command line) to the end of the first
/// frame of the splash scene, headless: the process's start, the type registry, the store, the
/// content, the host, the splash scene read and built, its first frame.
int RunCold(const Options& o, long long startNs) {
    Game g;
    std::string error;
    Options fresh = o;
    if (!g.Open(fresh, true, error)) {
        std::fprintf(stderr, "bench_gameplay: %s\n", error.c_str());
        return 1;
    }
    Log::SetEcho(false);
    g.world->Scenes().LoadScene(0);
    for (int i = 0; i < 60 && g.world->Scenes().ActiveSceneIndex() != 0; ++i) g.Frame();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    if (g.world->Scenes().ActiveSceneIndex() != 0) {
        std::fprintf(stderr, "bench_gameplay: the splash scene did not come\n");
        return 1;
    }
    Result("cold_start_ms", (ns - startNs) / 1e6);
    Result("cold_peak_rss_mb", PeakRssKb() / 1024.0);
    g.Close();
    return 0;
}

/// The floor of a windowed run's memory: the window, the GL context (the driver and its threads), the
/// renderer's shaders and one frame with nothing in it.
int RunWindowFloor(const Options& o) {
    Game g;
    std::string error;
    if (!g.Open(o, false, error) || !g.host->GetRenderer()) {
        std::fprintf(stderr, "bench_gameplay: no window: %s\n", error.empty() ? "no renderer" : error.c_str());
        return 1;
    }
    for (int i = 0; i < 3; ++i) g.Frame();
    Result("window_floor_rss_mb", PeakRssKb() / 1024.0);
    g.Close();
    return 0;
}

int RunWindow(const Options& o) {
    Game g;
    std::string error;
    if (!g.Open(o, false, error) || !g.host->GetRenderer()) {
        std::fprintf(stderr, "bench_gameplay: no window: %s\n", error.empty() ? "no renderer" : error.c_str());
        return 1;
    }
    Log::SetEcho(false);
    double waitMs = 0;
    int loadFrames = 0;
    if (LoadLevel(g, waitMs, loadFrames, error) < 0) {
        std::fprintf(stderr, "bench_gameplay: %s\n", error.c_str());
        return 1;
    }
    for (int q = 0; q < QualitySettings::LevelCount(); ++q) {
        if (o.quality >= 0 && q != o.quality) continue;
        QualitySettings::SetQualityLevel(q);
        std::vector<double> ms;
        int calls = 0;
        // He stands where the level starts him, so every quality level draws the same view.
        for (int i = 0; i < 20 + o.windowFrames; ++i) {
            auto start = Clock::now();
            g.Frame();
            if (i >= 20) ms.push_back(Ms(Clock::now() - start));
            calls = g.host->GetRenderer()->Stats().drawCalls;
        }
        Result("q" + std::to_string(q) + "_frame_ms", Median(ms));
        Result("q" + std::to_string(q) + "_draw_calls", calls);
    }
    Result("window_in_play", g.InPlay() ? 1 : 0);
    Result("window_peak_rss_mb", PeakRssKb() / 1024.0);
    g.Close();
    return 0;
}

// ---------------------------------------------------------------- the driver

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::string Shell(const char* command) {
    std::string out;
    if (FILE* pipe = popen(command, "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, pipe)) out += buf;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

int Drive(const Options& o, const std::string& self) {
    char at[96];
    std::snprintf(at, sizeof at, " --husband-at %g,%g,%g", o.husbandAt.x, o.husbandAt.y, o.husbandAt.z);
    std::string common = "--level " + std::to_string(o.mode) + ":" + std::to_string(o.level) + at;
    std::string pin;
    if (o.cpu != "any") {
        int cpu = o.cpu.empty() ? sched_getcpu() : std::atoi(o.cpu.c_str());
        pin = "taskset -c " + std::to_string(cpu) + " ";
    }
    std::map<std::string, double> r;
    bool ok = true;
    std::string selfCmd = self;
    // The parts run pinned to one processor (the goal is per core); the cold start is timed from here.
    auto part = [&](const std::string& args, bool pinned = true) {
        std::string command = (pinned ? pin : std::string()) + "'" + selfCmd + "' " + args;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return false;
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) {
            char key[128];
            double value = 0;
            if (std::sscanf(line, "result %127s %lf", key, &value) == 2) r[key] = value;
        }
        return pclose(pipe) == 0;
    };
    ok = part("--run-one play --frames " + std::to_string(o.frames) + " " + common) && ok;
    std::vector<double> colds;
    for (int i = 0; i < 5; ++i) {
        if (!part("--run-one cold " + std::to_string(MonotonicNs()))) ok = false;
        colds.push_back(r["cold_start_ms"]);
    }
    r["cold_start_ms"] = Median(colds);
    bool window = o.window && std::getenv("DISPLAY");
    if (window) {
        std::string q = o.quality >= 0 ? " --quality " + std::to_string(o.quality) : "";
        // Not pinned: software GL draws on several threads, as a graphics card would beside the game.
        ok = part("--run-one window --window-frames " + std::to_string(o.windowFrames) + q + " " + common, false) && ok;
        ok = part("--run-one window-floor", false) && ok;
    }
    if (!ok) std::fprintf(stderr, "bench_gameplay: a part failed (see above)\n");

    std::printf("bench_gameplay: level %d:%d, %d frames a side headless%s\n", o.mode, o.level,
                static_cast<int>(r["frames"]), pin.empty() ? "" : (", " + pin.substr(0, pin.size() - 1)).c_str());
    std::printf("| measure | value | goal | |\n|---|---|---|---|\n");
    std::printf("| frame work, median (headless, one core) | %.3f ms | <= 0.5 ms | %s |\n", r["frame_ms"],
                Verdict(r["frame_ms"] <= 0.5));
    std::printf("| the same world on bare Bullet + Detour | %.3f ms | | |\n", r["bare_frame_ms"]);
    std::printf("| ratio engine / bare | %.2f | <= 1.3 | %s |\n", r["ratio"], Verdict(r["ratio"] <= 1.3));
    std::printf("| level load (loading screen to first frame in play, waits left out) | %.1f ms | < 300 ms | %s |\n",
                r["load_ms"], Verdict(r["load_ms"] < 300));
    std::printf("| the first load ever (the navigation mesh baked, not yet cached) | %.1f ms | | |\n", r["load_first_ms"]);
    std::printf("| cold start to the first splash frame (median of 5) | %.1f ms | < 300 ms | %s |\n",
                r["cold_start_ms"], Verdict(r["cold_start_ms"] < 300));
    std::printf("| peak memory, headless play | %.1f MB | < 200 MB | %s |\n", r["peak_rss_mb"],
                Verdict(r["peak_rss_mb"] < 200));
    if (window) {
        std::printf("| peak memory, windowed | %.1f MB | < 200 MB | %s |\n", r["window_peak_rss_mb"],
                    Verdict(r["window_peak_rss_mb"] < 200));
        std::printf("| of which the window, GL context and shaders with nothing drawn | %.1f MB | | |\n",
                    r["window_floor_rss_mb"]);
        for (int q = 0; q < 4; ++q) {
            std::string k = "q" + std::to_string(q);
            if (!r.count(k + "_frame_ms")) continue;
            std::printf("| windowed 1280x720 quality %d: frame, draw calls | %.2f ms, %d | | |\n", q, r[k + "_frame_ms"],
                        static_cast<int>(r[k + "_draw_calls"]));
        }
        if (r["window_in_play"] != 1) std::printf("windowed: PLAY ENDED before the last quality level was measured\n");
    }
    std::printf("per frame: %.2f physics steps, %.2f rays, %.2f sphere casts, %.2f overlaps; %d colliders, %d objects in bare "
                "Bullet; the wait frames of the load took %.1f ms over %d frames in all%s\n",
                r["steps"] / std::max(1.0, r["frames"]), r["rays"] / std::max(1.0, r["frames"]),
                r["sphere_casts"] / std::max(1.0, r["frames"]), r["overlaps"] / std::max(1.0, r["frames"]),
                static_cast<int>(r["colliders"]), static_cast<int>(r["bare_objects"]), r["load_wait_frames_ms"],
                static_cast<int>(r["load_frames"]),
                r["play_lost_at_frame"] >= 0 ? " (PLAY ENDED during the measured frames)" : "");

    if (!o.history.empty()) {
        bool fresh = !std::filesystem::exists(o.history);
        std::ofstream h(o.history, std::ios::app);
        if (fresh)
            h << "# date\tcommit\tlevel\tframe_ms\tbare_ms\tratio\tload_ms\tcold_ms\tpeak_mb\tq0_ms\tq1_ms\tq2_ms\tq3_ms\tq2_calls\tload_avg\n";
        std::time_t now = std::time(nullptr);
        char date[32];
        std::strftime(date, sizeof date, "%Y-%m-%dT%H:%MZ", std::gmtime(&now));
        std::string commit = Shell("git -C '" TIPTOE_SOURCE_DIR "' rev-parse --short HEAD 2>/dev/null");
        // Changes not committed, leaving out this file itself (the runs before this one wrote to it).
        std::string dirty = Shell("git -C '" TIPTOE_SOURCE_DIR "' status --porcelain --untracked-files=no -- . "
                                  "':!docs/bench_history.tsv' 2>/dev/null");
        double load[1] = {0};
        getloadavg(load, 1);
        char row[512];
        std::snprintf(row, sizeof row, "%s\t%s%s\t%d:%d\t%.3f\t%.3f\t%.2f\t%.1f\t%.1f\t%.1f\t%.2f\t%.2f\t%.2f\t%.2f\t%d\t%.1f\n",
                      date, commit.c_str(), dirty.empty() ? "" : "+", o.mode, o.level, r["frame_ms"], r["bare_frame_ms"],
                      r["ratio"], r["load_ms"], r["cold_start_ms"], r["peak_rss_mb"], r["q0_frame_ms"], r["q1_frame_ms"],
                      r["q2_frame_ms"], r["q3_frame_ms"], static_cast<int>(r["q2_draw_calls"]), load[0]);
        h << row;
        std::printf("appended to %s\n", o.history.c_str());
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string runOne;
    long long coldStart = 0;
    auto usage = [] {
        std::fprintf(stderr,
                     "usage: bench_gameplay [--level MODE:LEVEL] [--frames N] [--window-frames N] [--quality Q] "
                     "[--no-window] [--history FILE|none] [--cpu N|any]\n");
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        bool more = i + 1 < argc;
        if (a == "--frames" && more) {
            o.frames = std::max(100, std::atoi(argv[++i]));
        } else if (a == "--window-frames" && more) {
            o.windowFrames = std::max(10, std::atoi(argv[++i]));
        } else if (a == "--quality" && more) {
            o.quality = std::atoi(argv[++i]);
        } else if (a == "--level" && more) {
            if (std::sscanf(argv[++i], "%d:%d", &o.mode, &o.level) != 2 || o.mode < 0 || o.level < 0) return usage();
        } else if (a == "--husband-at" && more) {
            if (std::sscanf(argv[++i], "%f,%f,%f", &o.husbandAt.x, &o.husbandAt.y, &o.husbandAt.z) != 3) return usage();
        } else if (a == "--engine-only") {
            o.engineOnly = true;
        } else if (a == "--no-window") {
            o.window = false;
        } else if (a == "--history" && more) {
            o.history = argv[++i];
            if (o.history == "none") o.history.clear();
        } else if (a == "--cpu" && more) {
            o.cpu = argv[++i];
        } else if (a == "--run-one" && more) {
            runOne = argv[++i];
            if (runOne == "cold" && i + 1 < argc) coldStart = std::atoll(argv[++i]);
        } else {
            return usage();
        }
    }
    if (runOne == "play") return RunPlay(o);
    if (runOne == "cold") return RunCold(o, coldStart);
    if (runOne == "window") return RunWindow(o);
    if (runOne == "window-floor") return RunWindowFloor(o);
    if (!runOne.empty()) return usage();
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return Drive(o, ec ? std::string(argv[0]) : self.string());
}
