#pragma once
// The physics subsystem: one Bullet world per World, stepped once per fixed step (0.02 s) after the
// components' FixedUpdate. Each step costs in proportion to what changed, not to how much there is:
//   1. moves asked for with MovePosition/MoveRotation are applied; colliders and bodies whose Transform
//      (or object's layer) changed since the last step are updated in Bullet, found from the list of
//      changed Transforms the world keeps for the objects it follows (colliders' settings are applied
//      by their setters at once, see Collider.h), and the settings set on bodies since the last step
//      applied (their setters put them on a list); kinematic bodies, kept on a list of their own, note
//      the speed their Transform moved them at;
//   2. Bullet steps once by exactly the fixed step (no substeps of its own);
//   3. the dynamic bodies Bullet moved (its motion-state call-back names them) write their pose back to
//      their Transforms; a sleeping body costs nothing here;
//   4. contacts are read from the manifolds of objects that moved, woke or fell asleep; the pairs of
//      objects that stayed still keep their state without being looked at again. New and gone pairs
//      are handed out, after the step, to every component of the objects involved:
//      OnTriggerEnter/OnTriggerExit for pairs with a trigger, OnCollisionEnter for new contacts between
//      solid colliders. Components get them whether or not they are enabled, so a disabled component
//      can switch itself on in response.
// Pairs: two colliders without a rigidbody never meet; two solid colliders meet only when one of them
// belongs to a dynamic (non-kinematic) body; colliders of the same rigidbody never meet each other.
// As in Bullet, a static collider moved onto a sleeping body does not wake it.
//
// Layers: an object's layer (0..31) selects a row of the collision matrix (all layers collide by default).
// Queries take a layer mask, read with the engine's one layer test (LayerInMask): layer 31 never matches.
// Queries see the world as of the last step, plus colliders added since; SyncTransforms pushes moved
// Transforms now.
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

class btCollisionObject;
class btPersistentManifold;
class btBroadphaseProxy;

namespace tiptoe {

class Collider;
class Rigidbody;
class GameObject;
class TypeRegistry;

/// The layer test for masks: mask AND (1 << layer), read as a signed 32-bit number, must be above zero.
/// So layer 31 is never in any mask, and a layer outside 0..30 never matches.
bool LayerInMask(int layer, int32_t mask);
/// A mask with every bit set (every layer but 31 passes the test).
inline constexpr int32_t kAllLayers = -1;

/// Whether a query reports trigger colliders.
enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* object = nullptr;
    /// The rigidbody the collider belongs to, or nullptr for a static collider.
    Rigidbody* rigidbody = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
};

class PhysicsWorld : public Subsystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    /// With nothing left in it (between two scenes), starts Bullet afresh: its broad phase keeps the shape
    /// of what it held before, which orders the contacts of the next scene. So a scene plays the same
    /// whatever scenes ran before it. Returns whether it did.
    bool RestartWhenEmpty();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Gravity for bodies with useGravity, (0, -9.81, 0) by default.
    Vec3 Gravity() const { return gravity_; }
    void SetGravity(const Vec3& gravity);

    /// The nearest hit of a ray from origin along direction within maxDistance; false when nothing is hit.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 int32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore) const;
    /// True when the ray hits anything.
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = 1e4f,
                 int32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore) const;
    /// The nearest hit of a sphere swept from origin along direction (character movement, wide rays).
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                    RaycastHit& hit, int32_t layerMask = kAllLayers,
                    QueryTriggers triggers = QueryTriggers::Ignore) const;
    /// Colliders touching or inside the sphere, each once; `out` is cleared first. Returns the count.
    size_t OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                         int32_t layerMask = kAllLayers,
                         QueryTriggers triggers = QueryTriggers::Ignore) const;
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int32_t layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Ignore) const;

    /// Makes two colliders pass through each other (and report nothing) or meet again. Colliders merged
    /// into one rigidbody share its Bullet object, so this applies to the whole body. Forgotten when
    /// either collider leaves the world.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool IsCollisionIgnored(const Collider& a, const Collider& b) const;
    /// Sets whether objects on two layers collide (both directions).
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;

    /// Pushes Transforms changed since the last step into the physics world now.
    void SyncTransforms();

    /// Counts for tests and the inspector.
    size_t ColliderCount() const { return colliders_.size(); }
    size_t BodyCount() const { return bodies_.size(); }
    /// Pairs touching after the last step (trigger overlaps and contacts).
    size_t ContactCount() const { return previous_.size(); }
    /// Queries asked of this world so far (the benchmarks repeat the same number on bare Bullet).
    struct QueryCounts {
        uint64_t rays = 0, sphereCasts = 0, overlaps = 0;
    };
    const QueryCounts& Queries() const { return queries_; }
    /// One piece of the work this world asked of Bullet, for the benchmarks to ask the same of bare Bullet.
    struct LoggedWork {
        enum class Kind : uint8_t {
            Ray,           // a ray query: from, to (clipped to its length), layerMask, triggers
            SphereCast,    // a sphere query of `radius` swept from, to, with layerMask and triggers
            Overlap,       // a sphere of `radius` at `from` tested for overlaps, with layerMask and triggers
            LedgeSweep,    // the character step sweeps `collider`'s shape from fromPose to toPose; a hit
            CeilingSweep,  // counts when its normal n has dot(n, along) < -0.05 and n.y < slope (a ledge)
                           // or n.y < -0.05 (a ceiling); body, triggers and pairs the rule refuses are skipped
            LedgeRay,      // the character step's ray down onto the ledge, from, to, with the sweeps' filter
            Pose,          // before a step: body's pose (fromPose) and velocities, or a trigger collider's pose
            Step,          // Bullet steps by `seconds`
        };
        Kind kind = Kind::Ray;
        Vec3 from{0.0f}, to{0.0f};
        int32_t layerMask = kAllLayers;
        bool triggers = false;
        const Collider* collider = nullptr;
        const Rigidbody* body = nullptr;
        float fromPose[16]{}, toPose[16]{};  // Bullet's column-major matrices, copied bit for bit
        Vec3 along{0.0f};
        float slope = 0.0f;
        float seconds = 0.0f;
        float radius = 0.0f;
        Vec3 velocity{0.0f}, angularVelocity{0.0f};
        int activation = 0;       // a dynamic body's Bullet activation state and how long it has rested,
        float restingFor = 0.0f;  // so that a bare world puts it to sleep in the same step
    };
    /// While set, the rays, the character step's queries and each step with the poses and velocities the
    /// bodies that may move have just before it (and the triggers that follow them) are appended to `log`
    /// in the order they happen (not owned; nullptr stops).
    void LogWork(std::vector<LoggedWork>* log) { workLog_ = log; }

    void FixedStep(World& world, float step) override;

    // ---- used by Collider and Rigidbody ----
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    /// Rebuilds a collider's Bullet side from its settings.
    void RefreshCollider(Collider& collider);
    /// Gives a collider's Bullet object its friction and restitution (no rebuild).
    void ApplyMaterial(Collider& collider);
    /// A script moved, pushed or woke the body: it gets a look before the next step.
    void Touch(Rigidbody& body);
    /// The body's settings were set: the next step (or SyncTransforms) applies them.
    void EditSettings(Rigidbody& body);

private:
    mutable QueryCounts queries_;
    std::vector<LoggedWork>* workLog_ = nullptr;
    void LogPoses();
    struct Bullet;
    class PairFilter;
    class BodyMotion;

    // A touching pair, keyed by the two colliders' ids (lower first) so events come in a stable order.
    // It points at the manifold point that stood for it (valid until the next step) so that the
    // details of new collisions can be read without keeping them for every pair.
    struct Contact {
        uint64_t key = 0;
        Collider* a = nullptr;
        Collider* b = nullptr;
        const btCollisionObject* objectA = nullptr;  // the Bullet objects of a and b
        const btCollisionObject* objectB = nullptr;
        const btPersistentManifold* manifold = nullptr;
        int point = 0;
        bool trigger = false;
        bool flipped = false;  // a is the manifold's body 1
    };
    enum class EventKind : uint8_t { TriggerExit, TriggerEnter, CollisionEnter };
    struct Event {
        EventKind kind = EventKind::TriggerEnter;
        Contact contact;
        uint32_t generationA = 0;
        uint32_t generationB = 0;
        // Collisions only:
        float speed = 0.0f;
        Vec3 position{0.0f};
        Vec3 normal{0.0f};  // from b towards a
    };
    static void FillDetails(Event& e);

    // How a Bullet object takes part in pairs (read by the pair filter and the contact pass).
    struct Side {
        GameObject* owner = nullptr;  // the rigidbody's object, or the static collider's own
        int motion = 0;
        bool trigger = false;
    };
    // The pair filter (PhysicsWorld.cpp).
    static Side SideOf(const btCollisionObject* o);
    bool Accepts(const btBroadphaseProxy* a, const btBroadphaseProxy* b) const;
    bool IgnoredObjects(const btCollisionObject* a, const btCollisionObject* b) const;
    bool IgnoredPair(uint32_t idA, uint32_t idB) const;

    // Joining, leaving and building the Bullet side (PhysicsBodies.cpp).
    void BuildStandalone(Collider& c);
    void ReleaseStandalone(Collider& c);
    void PlaceStandalone(Collider& c);
    void RebuildBody(Rigidbody& rb);
    void ReleaseBody(Rigidbody& rb);
    void ApplyBodySettings(Rigidbody& rb);
    void ApplyEditedSettings(Rigidbody& rb);
    void ListKinematic(Rigidbody& rb, bool kinematic);
    Rigidbody* FindBodyFor(const Collider& c) const;
    void ReattachSubtree(GameObject& root);
    void ForgetCollider(Collider& c);
    void GatherParts(GameObject& object, Rigidbody& rb, std::vector<Collider*>& out) const;
    static void PartPose(const Rigidbody& rb, const Collider& c, Vec3& offset, Quat& turn);

    // Before and after Bullet's step, and what needs a look in the coming one (PhysicsSync.cpp).
    void Sync(float step, bool forStep);
    void SyncObject(GameObject& object);
    enum class Role : uint8_t { None, Body, Collider };
    Role RoleOf(const Component& component);
    void SyncColliderPose(Collider& c);
    void SyncBodyPose(Rigidbody& rb);
    void PrepareBodies(float step);
    void WriteBack();
    void Prepare(Rigidbody& rb);
    void MarkRecent(btCollisionObject* object);
    void ForgetObject(btCollisionObject* object);
    void DropBody(Rigidbody& rb);

    // The character step (CharacterStep.cpp).
    void ClimbLedge(Rigidbody& rb, float step);

    // Contacts and their events (PhysicsContacts.cpp).
    static Collider* ColliderAt(const btCollisionObject* o, int index);
    static Vec3 StepVelocityOf(const btCollisionObject* o);
    static btCollisionObject* BulletObjectOf(const Collider& c);
    void CollectContacts();
    void ReadManifolds();
    void ForgetRecent();
    void Deliver();
    void DeliverTo(GameObject& object, const Event& e, bool sideA);

    World& world_;
    std::unique_ptr<PairFilter> filter_;  // outlives the Bullet world that calls it
    std::unique_ptr<Bullet> bullet_;
    void MakeBullet();
    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    TransformChanges changes_;            // the Transforms of every collider's and body's object
    std::vector<Transform*> changed_;     // taken from changes_ for one sync
    std::vector<std::pair<const std::type_info*, Role>> roles_;  // RoleOf's answers, by exact type
    std::vector<Rigidbody*> pending_;     // asked to move or woken by a script since the last step
    std::vector<Rigidbody*> edited_;      // settings set since the last step
    std::vector<Rigidbody*> kinematic_;   // kinematic bodies in Bullet (their speed is worked out)
    std::vector<Rigidbody*> prepared_;    // may move in the coming step (step velocity, climbing)
    std::vector<Rigidbody*> logged_;      // prepared_ as it was, while the work is logged
    std::vector<Rigidbody*> moved_;       // moved by Bullet in this step (motion-state call-back)
    std::vector<Rigidbody*> awake_;       // moved by Bullet in the last step
    std::vector<btCollisionObject*> recent_;  // objects whose contacts must be read again
    bool repoint_ = false;                // a Bullet object was replaced: contacts look theirs up again
    uint64_t steps_ = 0;
    std::vector<Contact> current_;
    std::vector<Contact> previous_;   // touching pairs, by key
    std::vector<Contact> fresh_;      // read from manifolds in this step, by key
    std::vector<uint32_t> stale_;     // indices in previous_ of pairs read again in this step
    std::vector<Event> events_;
    std::vector<uint64_t> ignored_;  // sorted pairs of collider ids
    uint32_t matrix_[32];
    uint32_t nextId_ = 0;
    uint32_t nextGeneration_ = 0;
    float step_ = 0.02f;
    bool delivering_ = false;
};

/// Adds the physics subsystem to a world (once) and joins the colliders and bodies already in it.
PhysicsWorld& InstallPhysics(World& world);
/// Registers Rigidbody and the collider types for scene files.
void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace tiptoe
