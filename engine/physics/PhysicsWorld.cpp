/*
 * Holds the rules for which Bullet objects may meet and runs the fixed step as one chain. Bullet
 * asks the filter when two boxes begin to overlap and then keeps the pair, so a setter that
 * changes a rule must also remove or re-form pairs that already exist. The layer matrix, the
 * ignored list and gravity live in the PhysicsWorld, not in Bullet, and so survive a restart of
 * Bullet. Within a step, Transforms must go in before Bullet runs, and poses must come out before
 * contacts become events.
 */
#include "engine/physics/PhysicsWorld.h"

// The physics world's face: making and restarting Bullet, the order of a step, the pair filter and
// the settings (gravity, layers, ignored pairs), and the module's set-up. The rest of its work is in
// files of their own: PhysicsBodies.cpp (joining, building bodies and colliders), PhysicsSync.cpp
// (Transforms in before a step, poses out after it), PhysicsContacts.cpp (pairs and their events),
// PhysicsQueries.cpp (rays, sweeps, overlaps) and CharacterStep.cpp (climbing ledges).
#include <algorithm>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace tiptoe {

using namespace physics_detail;

namespace {

// The lower value wins: 0.6 against 0.1 gives 0.1, where Bullet's default product would give 0.06.
btScalar MinFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return std::min(a->getFriction(), b->getFriction());
}
btScalar MinRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return std::min(a->getRestitution(), b->getRestitution());
}

}  // namespace

bool LayerInMask(int layer, int32_t mask) {
    if (layer < 0 || layer > 31) return false;
    return GroupInMask(GroupOf(layer), mask);
}

// Made once and handed to each Bullet world that MakeBullet builds, so it must live longer than
// they do.
class PhysicsWorld::PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld& physics) : physics_(physics) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        return physics_.Accepts(a, b);
    }

private:
    const PhysicsWorld& physics_;
};

// The user index tells what the user pointer holds. The casts are unchecked, so the two must be
// set together. A body's object counts as solid; triggers come through the collider branch.
PhysicsWorld::Side PhysicsWorld::SideOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kKindBody) {
        auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
        return {&rb->Object(), o->getUserIndex2() & kMotionMask, false};
    }
    auto* c = static_cast<Collider*>(o->getUserPointer());
    // A collider with a Bullet object of its own can still belong to a body. Naming the body's
    // object as owner keeps it from pairing with that body.
    return {c->body_ ? &c->body_->Object() : &c->Object(), o->getUserIndex2() & kMotionMask, c->isTrigger_};
}

bool PhysicsWorld::Accepts(const btBroadphaseProxy* pa, const btBroadphaseProxy* pb) const {
    const auto* a = static_cast<const btCollisionObject*>(pa->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pb->m_clientObject);
    if (a->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE ||
        b->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE) {
        return false;
    }
    Side sa = SideOf(a);
    Side sb = SideOf(b);
    // Besides the parts of one rigidbody, this refuses two static colliders that sit on the same
    // object.
    if (sa.owner == sb.owner) return false;
    if (sa.motion == kStatic && sb.motion == kStatic) return false;
    // Two solids need a dynamic side: a kinematic lift against a static floor is refused here, but
    // if the floor were a trigger the pair would pass. Two static sides were already refused
    // above, trigger or not.
    if (!sa.trigger && !sb.trigger && sa.motion != kDynamic && sb.motion != kDynamic) return false;
    if (!LayersCollide(LayerOfGroup(pa->m_collisionFilterGroup), LayerOfGroup(pb->m_collisionFilterGroup))) {
        return false;
    }
    // The collider-by-collider search is the costliest test, so it comes last and is skipped while
    // nothing is ignored.
    return ignored_.empty() || !IgnoredObjects(a, b);
}

// One ignored pair refuses the two whole objects. If a body holds solids 3 and 4, ignoring 4
// against collider 9 lets 3 pass through 9 as well.
bool PhysicsWorld::IgnoredObjects(const btCollisionObject* a, const btCollisionObject* b) const {
    auto each = [](const btCollisionObject* o, auto&& f) {
        if (o->getUserIndex() == kKindBody) {
            for (Collider* c : static_cast<Rigidbody*>(o->getUserPointer())->solids_) f(c);
        } else {
            f(static_cast<Collider*>(o->getUserPointer()));
        }
    };
    bool ignored = false;
    each(a, [&](Collider* ca) {
        each(b, [&](Collider* cb) { ignored = ignored || IgnoredPair(ca->id_, cb->id_); });
    });
    return ignored;
}

bool PhysicsWorld::IgnoredPair(uint32_t idA, uint32_t idB) const {
    // Needs ignored_ sorted, which IgnoreCollision keeps up by inserting at the lower bound.
    return std::binary_search(ignored_.begin(), ignored_.end(), PairKey(idA, idB));
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
    // Process-wide Bullet settings: every world combines materials the same way.
    gCalculateCombinedFrictionCallback = &MinFriction;
    gCalculateCombinedRestitutionCallback = &MinRestitution;
    // Sets all 32 bits in all rows, so any two layers collide until SetLayerCollision says
    // otherwise.
    std::fill(std::begin(matrix_), std::end(matrix_), ~0u);
    // Must exist before MakeBullet, which hands its address to the pair cache.
    filter_ = std::make_unique<PairFilter>(*this);
    MakeBullet();
    step_ = world.GetTime().FixedDeltaTime();
}

// A fresh Bullet world knows nothing of our settings, so the filter and the current gravity are
// given to it again here.
void PhysicsWorld::MakeBullet() {
    bullet_ = std::make_unique<Bullet>();
    bullet_->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    bullet_->world.setGravity(ToBt(gravity_));
    // Static objects are moved by us (with updateSingleAabb), so Bullet need not refresh every box.
    bullet_->world.setForceUpdateAllAabbs(false);
}

bool PhysicsWorld::RestartWhenEmpty() {
    // Replacing Bullet now would destroy the world that these objects are still registered in.
    if (bullet_->world.getNumCollisionObjects() > 0) return false;
    MakeBullet();
    return true;
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before the world goes; detach any that did not, so none points here.
    while (!bodies_.empty()) Remove(*bodies_.back());
    while (!colliders_.empty()) Remove(*colliders_.back());
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::FixedStep(World&, float step) {
    // Kept for SyncTransforms, which runs between steps and has no step length of its own.
    step_ = step;
    Sync(step, true);
    PrepareBodies(step);
    // Bullet's motion-state call-backs fill this list during the step, so it must start empty.
    moved_.clear();
    // Logged after the sync and the preparation, so the log holds the poses Bullet really starts
    // from.
    if (workLog_) {
        LogPoses();
        LoggedWork& w = workLog_->emplace_back();
        w.kind = LoggedWork::Kind::Step;
        w.seconds = step;
    }
    // With zero substeps Bullet advances once by exactly this time, without saving up remainders
    // or interpolating poses.
    bullet_->world.stepSimulation(step, 0);
    ++steps_;
    WriteBack();
    CollectContacts();
    ForgetRecent();
    // Handlers run last, when the Transforms hold the new poses and the contacts have been
    // collected.
    Deliver();
}

void PhysicsWorld::SyncTransforms() {
    Sync(step_, false);
    // Queries go through the broadphase, whose bounds Bullet otherwise moves only when it steps.
    bullet_->world.updateAabbs();
}

// ---------------------------------------------------------------- settings

void PhysicsWorld::SetGravity(const Vec3& gravity) {
    gravity_ = gravity;
    bullet_->world.setGravity(ToBt(gravity));
    // Bullet's own setGravity reaches active bodies only. This loop also covers sleeping ones and
    // wakes them, or they would hang where they rest under the old gravity.
    for (Rigidbody* rb : bodies_) {
        if (!rb->body_ || rb->appliedKinematic_ || !rb->useGravity_) continue;
        rb->body_->setGravity(ToBt(gravity));
        rb->body_->activate(true);
        Touch(*rb);
    }
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (a.physics_ != this || b.physics_ != this) {
        Log::Warning("IgnoreCollision: both colliders must be in the physics world ('" +
                     ObjectPath(&a.Object()) + "', '" + ObjectPath(&b.Object()) + "')");
        return;
    }
    uint64_t key = PairKey(a.id_, b.id_);
    // One search answers both questions: whether the key is there and where it belongs. With keys
    // 5 and 9, looking for 7 stops at 9, and inserting there keeps the order.
    auto it = std::lower_bound(ignored_.begin(), ignored_.end(), key);
    bool present = it != ignored_.end() && *it == key;
    // Past this line the state really changes, so the erase below always has a valid entry.
    if (ignore == present) return;
    btCollisionObject* oa = BulletObjectOf(a);
    btCollisionObject* ob = BulletObjectOf(b);
    if (ignore) {
        ignored_.insert(it, key);
        // Dropped from the touching pairs at once, so it is no longer counted or compared with the
        // next step's contacts.
        std::erase_if(previous_, [key](const Contact& c) { return c.key == key; });
        if (oa && ob && oa->getBroadphaseHandle() && ob->getBroadphaseHandle()) {
            // The filter is not asked again about a pair that already exists, so it has to be
            // removed by hand.
            bullet_->broadphase.getOverlappingPairCache()->removeOverlappingPair(
                oa->getBroadphaseHandle(), ob->getBroadphaseHandle(), &bullet_->dispatcher);
        }
    } else {
        ignored_.erase(it);
        if (oa) {
            // A new proxy makes Bullet find this object's overlaps again through the filter.
            // Refreshing one of the two is enough to bring their pair back.
            bullet_->world.refreshBroadphaseProxy(oa);
            MarkRecent(oa);
        }
    }
}

bool PhysicsWorld::IsCollisionIgnored(const Collider& a, const Collider& b) const {
    return a.id_ && b.id_ && IgnoredPair(a.id_, b.id_);
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
        Log::Warning("SetLayerCollision: layers " + std::to_string(layerA) + " and " +
                     std::to_string(layerB) + " must be within 0..31");
        return;
    }
    // The matrix is kept symmetric, so reading one direction is enough.
    if (LayersCollide(layerA, layerB) == collide) return;
    // Switching off layers 3 and 5 clears bit 5 in row 3 and bit 3 in row 5; both rows must change
    // to keep the symmetry.
    auto set = [collide](uint32_t& row, int bit) {
        row = collide ? (row | (1u << bit)) : (row & ~(1u << bit));
    };
    set(matrix_[layerA], layerB);
    set(matrix_[layerB], layerA);
    // Pairs are filtered when they form: re-form those of the two layers.
    btCollisionObjectArray& objects = bullet_->world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btBroadphaseProxy* proxy = objects[i]->getBroadphaseHandle();
        if (!proxy) continue;
        // Read from the proxy because the filter judges by that group too, even if the object's
        // layer has changed since.
        int layer = LayerOfGroup(proxy->m_collisionFilterGroup);
        if (layer != layerA && layer != layerB) continue;
        bullet_->world.refreshBroadphaseProxy(objects[i]);
        MarkRecent(objects[i]);
    }
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
    return (matrix_[layerA] >> layerB) & 1u;
}

// ---------------------------------------------------------------- module

PhysicsWorld& InstallPhysics(World& world) {
    if (PhysicsWorld* existing = world.Get<PhysicsWorld>()) return *existing;
    PhysicsWorld& physics = world.AddSubsystem(std::make_unique<PhysicsWorld>(world));
    // Components enabled before this call had no physics world to join, so they are brought in
    // now.
    Collider::JoinEnabled(world, physics);
    Rigidbody::JoinEnabled(world, physics);
    return physics;
}

void RegisterPhysicsTypes(TypeRegistry& registry) {
    registry.Register<Collider>("Collider");
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    registry.Register<MeshCollider>("MeshCollider");
    registry.Register<Rigidbody>("Rigidbody");
}

}  // namespace tiptoe
