#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace tiptoe {

namespace {

// What a Bullet object stands for: the user index tells the kind, user index 2 how it moves.
constexpr int kKindCollider = 1;
constexpr int kKindBody = 2;
enum Motion : int { kStatic = 0, kKinematic = 1, kDynamic = 2 };
constexpr int kMotionMask = 3;
// Also in user index 2: the shape is a compound (the contact pass need not look at the shape).
constexpr int kCompoundBit = 4;
// And: the object moved, woke, fell asleep or was rebuilt since its contacts were last read.
constexpr int kRecentBit = 8;

// Whether an object's manifolds may have changed in this step: Bullet refreshes the manifolds of
// awake objects only, and we mark the objects we moved or rebuilt ourselves.
bool Moving(const btCollisionObject* o) {
    return !o || o->isActive() || (o->getUserIndex2() & kRecentBit);
}

// Contact points closer than this count as touching (Bullet keeps points a little apart too).
constexpr float kContactOffset = 0.01f;
// Rays and sweeps longer than this are cut (an infinite ray would make Bullet's maths overflow).
constexpr float kMaxQueryDistance = 1e5f;

btScalar MinFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return std::min(a->getFriction(), b->getFriction());
}
btScalar MinRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return std::min(a->getRestitution(), b->getRestitution());
}

int GroupOf(int layer) {
    return static_cast<int>(1u << static_cast<unsigned>(layer & 31));
}
int LayerOfGroup(int group) {
    return group ? __builtin_ctz(static_cast<unsigned>(group)) : 0;
}

// The layer test applied to a proxy's group, which holds 1 << layer.
bool GroupInMask(int group, int32_t mask) {
    return static_cast<int32_t>(static_cast<uint32_t>(mask) & static_cast<uint32_t>(group)) > 0;
}

bool QueryAccepts(const btBroadphaseProxy* proxy, int32_t mask, bool triggers) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!GroupInMask(proxy->m_collisionFilterGroup, mask)) return false;
    if (!triggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
    return o->getCollisionShape()->getShapeType() != EMPTY_SHAPE_PROXYTYPE;
}

uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

// Bullet's damping keeps (1 - d)^t of the velocity after t seconds; drag keeps 1 / (1 + drag * step)
// per step, the way level designers tune it.
float DampingFor(float drag, float step) {
    if (drag <= 0.0f || step <= 0.0f) return 0.0f;
    float kept = std::pow(1.0f / (1.0f + drag * step), 1.0f / step);
    return std::clamp(1.0f - kept, 0.0f, 1.0f);
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    int32_t mask = kAllLayers;
    bool triggers = false;
    btVector3 normal{0, 0, 0};
    int child = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryAccepts(proxy, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    int32_t mask = kAllLayers;
    bool triggers = false;
    const btCollisionObject* object = nullptr;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
    int child = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryAccepts(proxy, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        m_closestHitFraction = r.m_hitFraction;
        object = r.m_hitCollisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : object->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        point = r.m_hitPointLocal;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
};

}  // namespace

bool LayerInMask(int layer, int32_t mask) {
    if (layer < 0 || layer > 31) return false;
    return GroupInMask(GroupOf(layer), mask);
}

// ---------------------------------------------------------------- Bullet objects

class PhysicsWorld::PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld& physics) : physics_(physics) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        return physics_.Accepts(a, b);
    }

private:
    const PhysicsWorld& physics_;
};

// Bullet calls setWorldTransform after each step for every awake dynamic body, and for no other: the
// list of bodies whose pose goes back to their Transforms. getWorldTransform gives kinematic bodies
// the pose we set.
class PhysicsWorld::BodyMotion : public btMotionState {
public:
    BodyMotion(PhysicsWorld& physics, Rigidbody& rb) : physics_(physics), rb_(rb) {}
    const btRigidBody* body = nullptr;
    void getWorldTransform(btTransform& pose) const override {
        if (body) pose = body->getWorldTransform();
    }
    void setWorldTransform(const btTransform&) override { physics_.moved_.push_back(&rb_); }

private:
    PhysicsWorld& physics_;
    Rigidbody& rb_;
};

struct PhysicsWorld::Bullet {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

PhysicsWorld::Side PhysicsWorld::SideOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kKindBody) {
        auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
        return {&rb->Object(), o->getUserIndex2() & kMotionMask, false};
    }
    auto* c = static_cast<Collider*>(o->getUserPointer());
    return {c->body_ ? &c->body_->Object() : &c->Object(), o->getUserIndex2() & kMotionMask, c->isTrigger_};
}

Collider* PhysicsWorld::ColliderAt(const btCollisionObject* o, int index) {
    if (o->getUserIndex() != kKindBody) return static_cast<Collider*>(o->getUserPointer());
    auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
    if (rb->solids_.empty()) return nullptr;
    if (rb->compound_ && index >= 0 && index < static_cast<int>(rb->solids_.size()))
        return rb->solids_[index];
    return rb->solids_[0];
}

Vec3 PhysicsWorld::StepVelocityOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kKindBody) return static_cast<Rigidbody*>(o->getUserPointer())->stepVelocity_;
    auto* c = static_cast<Collider*>(o->getUserPointer());
    return c->body_ ? c->body_->stepVelocity_ : Vec3(0.0f);
}

btCollisionObject* PhysicsWorld::BulletObjectOf(const Collider& c) {
    if (c.merged_) return c.body_ && c.body_->body_ ? c.body_->body_.get() : nullptr;
    return c.object_.get();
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
    if (sa.owner == sb.owner) return false;
    if (sa.motion == kStatic && sb.motion == kStatic) return false;
    if (!sa.trigger && !sb.trigger && sa.motion != kDynamic && sb.motion != kDynamic) return false;
    if (!LayersCollide(LayerOfGroup(pa->m_collisionFilterGroup), LayerOfGroup(pb->m_collisionFilterGroup))) {
        return false;
    }
    return ignored_.empty() || !IgnoredObjects(a, b);
}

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
    return std::binary_search(ignored_.begin(), ignored_.end(), PairKey(idA, idB));
}

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
    // Process-wide Bullet settings: every world combines materials the same way.
    gCalculateCombinedFrictionCallback = &MinFriction;
    gCalculateCombinedRestitutionCallback = &MinRestitution;
    std::fill(std::begin(matrix_), std::end(matrix_), ~0u);
    filter_ = std::make_unique<PairFilter>(*this);
    MakeBullet();
    step_ = world.GetTime().FixedDeltaTime();
}

void PhysicsWorld::MakeBullet() {
    bullet_ = std::make_unique<Bullet>();
    bullet_->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    bullet_->world.setGravity(ToBt(gravity_));
    // Static objects are moved by us (with updateSingleAabb), so Bullet need not refresh every box.
    bullet_->world.setForceUpdateAllAabbs(false);
}

bool PhysicsWorld::RestartWhenEmpty() {
    if (bullet_->world.getNumCollisionObjects() > 0) return false;
    MakeBullet();
    return true;
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before the world goes; detach any that did not, so none points here.
    while (!bodies_.empty()) RemoveBody(*bodies_.back());
    while (!colliders_.empty()) RemoveCollider(*colliders_.back());
}

// ---------------------------------------------------------------- joining and leaving

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.physics_) return;
    c.physics_ = this;
    if (c.id_ == 0) c.id_ = ++nextId_;
    c.generation_ = ++nextGeneration_;
    c.slot_ = static_cast<int>(colliders_.size());
    colliders_.push_back(&c);
    changes_.Watch(c.Object().GetTransform());
    RefreshCollider(c);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    if (c.physics_ != this) return;
    ForgetCollider(c);
    changes_.Unwatch(c.Object().GetTransform());
    Rigidbody* rb = c.body_;
    bool merged = c.merged_;
    c.physics_ = nullptr;
    if (merged) {
        RebuildBody(*rb);  // leaves c out, and frees its shape
    } else {
        ReleaseStandalone(c);
        if (rb) std::erase(rb->followers_, &c);
    }
    c.body_ = nullptr;
    c.merged_ = false;
    c.shape_.reset();
    c.shapeData_.reset();
    Collider* last = colliders_.back();
    colliders_[c.slot_] = last;
    last->slot_ = c.slot_;
    colliders_.pop_back();
    c.slot_ = -1;
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
    if (rb.physics_) return;
    for (Rigidbody* other : rb.Object().GetComponents<Rigidbody>()) {
        if (other != &rb && other->physics_) {
            Log::Error("object '" + ObjectPath(&rb.Object()) +
                       "' has two Rigidbody components; the second one is ignored");
            return;
        }
    }
    rb.physics_ = this;
    rb.slot_ = static_cast<int>(bodies_.size());
    bodies_.push_back(&rb);
    changes_.Watch(rb.Object().GetTransform());
    RebuildBody(rb);
    ReattachSubtree(rb.Object());
    if (rb.hasMovePosition_ || rb.hasMoveRotation_) Touch(rb);
}

void PhysicsWorld::RemoveBody(Rigidbody& rb) {
    if (rb.physics_ != this) return;
    std::vector<Collider*> affected = rb.solids_;
    affected.insert(affected.end(), rb.followers_.begin(), rb.followers_.end());
    DropBody(rb);
    changes_.Unwatch(rb.Object().GetTransform());
    ReleaseBody(rb);
    for (Collider* c : affected) {
        c->body_ = nullptr;
        c->merged_ = false;
    }
    rb.followers_.clear();
    rb.physics_ = nullptr;
    Rigidbody* last = bodies_.back();
    bodies_[rb.slot_] = last;
    last->slot_ = rb.slot_;
    bodies_.pop_back();
    rb.slot_ = -1;
    for (Collider* c : affected) {
        if (c->physics_ == this) RefreshCollider(*c);
    }
}

void PhysicsWorld::ReattachSubtree(GameObject& root) {
    for (Collider* c : root.GetComponentsInChildren<Collider>()) {
        if (c->physics_ != this || c->merged_) continue;
        if (FindBodyFor(*c) != c->body_) RefreshCollider(*c);
    }
}

Rigidbody* PhysicsWorld::FindBodyFor(const Collider& c) const {
    for (GameObject* o = &c.Object(); o; o = o->Parent()) {
        for (Rigidbody* rb : o->GetComponents<Rigidbody>()) {
            if (rb->physics_ == this) return rb;
        }
    }
    return nullptr;
}

void PhysicsWorld::RefreshCollider(Collider& c) {
    if (c.physics_ != this) return;
    Rigidbody* want = FindBodyFor(c);
    const bool merge = want && !c.isTrigger_;
    if (c.merged_) {
        Rigidbody* old = c.body_;
        if (merge && old == want) {
            RebuildBody(*want);
            return;
        }
        // It became a trigger: the body is rebuilt without it first, which frees its old shape.
        c.merged_ = false;
        c.body_ = nullptr;
        RebuildBody(*old);
    } else {
        ReleaseStandalone(c);
        if (c.body_) std::erase(c.body_->followers_, &c);
        c.body_ = nullptr;
    }
    if (merge) {
        RebuildBody(*want);
    } else {
        c.body_ = want;
        BuildStandalone(c);
        if (want) want->followers_.push_back(&c);
    }
}

void PhysicsWorld::ForgetCollider(Collider& c) {
    std::erase_if(previous_, [&c](const Contact& p) { return p.a == &c || p.b == &c; });
    std::erase_if(ignored_, [&c](uint64_t key) {
        return static_cast<uint32_t>(key >> 32) == c.id_ || static_cast<uint32_t>(key) == c.id_;
    });
}

void PhysicsWorld::BuildStandalone(Collider& c) {
    const Transform& t = c.Object().GetTransform();
    c.appliedScale_ = t.LossyScale();
    c.appliedLayer_ = c.Object().Layer();
    c.syncedVersion_ = t.Version();
    c.shape_ = c.CreateShape(c.appliedScale_, false, c.shapeData_);
    if (!c.shape_) return;
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(c.shape_.get());
    object->setUserPointer(&c);
    object->setUserIndex(kKindCollider);
    object->setUserIndex2(c.body_ ? kKinematic : kStatic);
    int flags = c.body_ ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object->setCollisionFlags(flags);
    object->setFriction(c.friction_);
    object->setRestitution(c.restitution_);
    c.object_ = std::move(object);
    PlaceStandalone(c);
    bullet_->world.addCollisionObject(c.object_.get(), GroupOf(c.appliedLayer_), -1);
    // Static objects sleep so Bullet skips them; moving ones stay awake so they meet static triggers.
    if (c.body_) {
        c.object_->setActivationState(DISABLE_DEACTIVATION);
    } else {
        c.object_->setActivationState(ISLAND_SLEEPING);
    }
    MarkRecent(c.object_.get());
    repoint_ = true;
}

void PhysicsWorld::ReleaseStandalone(Collider& c) {
    if (c.object_) {
        bullet_->world.removeCollisionObject(c.object_.get());
        ForgetObject(c.object_.get());
        c.object_.reset();
    }
    c.shape_.reset();
    c.shapeData_.reset();
}

void PhysicsWorld::PlaceStandalone(Collider& c) {
    if (!c.object_) return;
    const Transform& t = c.Object().GetTransform();
    btTransform pose = ToBt(t.Position(), t.Rotation());
    pose.setOrigin(pose * ToBt(c.center_ * c.appliedScale_));
    c.object_->setWorldTransform(pose);
    c.syncedVersion_ = t.Version();
    if (c.object_->getBroadphaseHandle()) bullet_->world.updateSingleAabb(c.object_.get());
    MarkRecent(c.object_.get());
}

void PhysicsWorld::ReleaseBody(Rigidbody& rb) {
    if (rb.body_) {
        bullet_->world.removeRigidBody(rb.body_.get());
        rb.velocity_ = FromBt(rb.body_->getLinearVelocity());
        rb.angularVelocity_ = FromBt(rb.body_->getAngularVelocity());
        ForgetObject(rb.body_.get());
        rb.body_.reset();
        rb.motion_.reset();
    }
    rb.compound_.reset();
    for (Collider* c : rb.solids_) {
        c->shape_.reset();
        c->shapeData_.reset();
        c->compoundIndex_ = -1;
    }
    rb.solids_.clear();
}

void PhysicsWorld::RebuildBody(Rigidbody& rb) {
    // A body that was kinematic starts from rest (Bullet's velocity for it only described its moves).
    const bool keepMotion = rb.body_ && !rb.appliedKinematic_;
    Vec3 velocity = keepMotion ? FromBt(rb.body_->getLinearVelocity()) : rb.body_ ? Vec3(0.0f) : rb.velocity_;
    Vec3 angular = keepMotion ? FromBt(rb.body_->getAngularVelocity())
                   : rb.body_ ? Vec3(0.0f)
                              : rb.angularVelocity_;
    std::unique_ptr<btRigidBody> body = std::move(rb.body_);
    if (body) bullet_->world.removeRigidBody(body.get());
    for (Collider* c : rb.solids_) c->merged_ = false;
    ReleaseBody(rb);
    if (rb.physics_ != this) {
        if (body) ForgetObject(body.get());
        body.reset();
        rb.motion_.reset();
        ListKinematic(rb, false);  // no Bullet body to work out a speed for
        return;
    }

    const Transform& t = rb.Object().GetTransform();
    rb.appliedScale_ = t.LossyScale();
    const bool kinematic = rb.isKinematic_;
    // Gather the solid colliders of this object and of its children that are in the world.
    std::vector<Collider*> parts;
    GatherParts(rb.Object(), rb, parts);
    for (Collider* c : parts) {
        if (c->merged_ && c->body_ && c->body_ != &rb) {
            // Part of a body above until this nearer one came: that body lets it go first, so its
            // compound never keeps the shape replaced below.
            Rigidbody* above = c->body_;
            c->body_ = nullptr;
            RebuildBody(*above);
        }
        if (!c->merged_) {
            ReleaseStandalone(*c);
            if (c->body_) std::erase(c->body_->followers_, c);
        }
        const Transform& ct = c->Object().GetTransform();
        c->body_ = &rb;
        c->merged_ = true;
        c->appliedScale_ = ct.LossyScale();
        c->appliedLayer_ = rb.Object().Layer();
        c->syncedVersion_ = ct.Version();
        PartPose(rb, *c, c->appliedOffset_, c->appliedTurn_);
        c->shape_ = c->CreateShape(c->appliedScale_, !kinematic, c->shapeData_);
        if (c->shape_) rb.solids_.push_back(c);
    }

    btCollisionShape* shape = nullptr;
    if (rb.solids_.empty()) {
        if (!rb.empty_) rb.empty_ = std::make_unique<btEmptyShape>();
        shape = rb.empty_.get();
    } else if (rb.solids_.size() == 1 && &rb.solids_[0]->Object() == &rb.Object() &&
               rb.solids_[0]->center_ == Vec3(0.0f)) {
        shape = rb.solids_[0]->shape_.get();
    } else {
        rb.compound_ = std::make_unique<btCompoundShape>(false, static_cast<int>(rb.solids_.size()));
        for (size_t i = 0; i < rb.solids_.size(); ++i) {
            Collider* c = rb.solids_[i];
            c->compoundIndex_ = static_cast<int>(i);
            Vec3 origin = c->appliedOffset_ + c->appliedTurn_ * (c->center_ * c->appliedScale_);
            rb.compound_->addChildShape(btTransform(ToBt(c->appliedTurn_), ToBt(origin)), c->shape_.get());
        }
        shape = rb.compound_.get();
    }

    const float mass = kinematic ? 0.0f : std::max(rb.mass_, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        if (shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE) {
            inertia = btVector3(mass, mass, mass) * 0.4f;
        } else {
            shape->calculateLocalInertia(mass, inertia);
        }
    }
    if (!body) {
        body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
        body->setUserIndex2(0);  // Bullet starts it at -1, which would read as every flag set
        auto motion = std::make_unique<BodyMotion>(*this, rb);
        motion->body = body.get();
        body->setMotionState(motion.get());
        rb.motion_ = std::move(motion);
    } else {
        body->setCollisionShape(shape);
        body->setMassProps(mass, inertia);
        body->updateInertiaTensor();
    }
    btTransform pose = ToBt(t.Position(), t.Rotation());
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    body->setUserPointer(&rb);
    body->setUserIndex(kKindBody);
    body->setUserIndex2((kinematic ? kKinematic : kDynamic) | (rb.compound_ ? kCompoundBit : 0) |
                        (body->getUserIndex2() & kRecentBit));
    const Collider* material = rb.solids_.empty() ? nullptr : rb.solids_[0];
    body->setFriction(material ? material->friction_ : 0.6f);
    body->setRestitution(material ? material->restitution_ : 0.0f);
    int flags = body->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) {
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body->setCollisionFlags(flags);
        body->forceActivationState(ACTIVE_TAG);
        body->setDeactivationTime(0);
    }
    rb.body_ = std::move(body);
    rb.appliedMass_ = rb.mass_;
    rb.appliedKinematic_ = kinematic;
    ListKinematic(rb, kinematic);
    rb.appliedLayer_ = rb.Object().Layer();
    rb.syncedVersion_ = t.Version();
    rb.lastPosition_ = t.Position();
    bullet_->world.addRigidBody(rb.body_.get(), GroupOf(rb.appliedLayer_), -1);
    MarkRecent(rb.body_.get());
    repoint_ = true;
    ApplyBodySettings(rb);
    if (!kinematic) {
        rb.body_->setLinearVelocity(ToBt(velocity));
        rb.body_->setAngularVelocity(ToBt(angular));
        Prepare(rb);
    }
}

void PhysicsWorld::GatherParts(GameObject& object, Rigidbody& rb, std::vector<Collider*>& out) const {
    if (&object != &rb.Object()) {
        for (Rigidbody* other : object.GetComponents<Rigidbody>()) {
            if (other->physics_ == this) return;  // a body of its own, with its own parts
        }
    }
    for (Collider* c : object.GetComponents<Collider>()) {
        if (c->physics_ == this && !c->isTrigger_) out.push_back(c);
    }
    for (const auto& child : object.Children()) {
        if (child->ActiveInHierarchy()) GatherParts(*child, rb, out);
    }
}

void PhysicsWorld::PartPose(const Rigidbody& rb, const Collider& c, Vec3& offset, Quat& turn) {
    if (&c.Object() == &rb.Object()) {
        offset = Vec3(0.0f);
        turn = Quat(1.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const Transform& body = rb.Object().GetTransform();
    const Transform& part = c.Object().GetTransform();
    const Quat inverse = glm::inverse(body.Rotation());
    offset = inverse * (part.Position() - body.Position());
    turn = glm::normalize(inverse * part.Rotation());
}

void PhysicsWorld::ApplyBodySettings(Rigidbody& rb) {
    btRigidBody* body = rb.body_.get();
    if (!body) return;
    body->setDamping(DampingFor(rb.drag_, step_), DampingFor(rb.angularDrag_, step_));
    body->setAngularFactor(rb.freezeRotation_ ? 0.0f : 1.0f);
    if (rb.freezeRotation_) body->setAngularVelocity(btVector3(0, 0, 0));
    int flags = body->getFlags();
    if (rb.useGravity_) {
        body->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(ToBt(gravity_));
    } else {
        body->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::ApplyEditedSettings(Rigidbody& rb) {
    if (!rb.body_) return;
    if (rb.isKinematic_ != rb.appliedKinematic_ || rb.mass_ != rb.appliedMass_) {
        RebuildBody(rb);  // with the other settings too
        return;
    }
    ApplyBodySettings(rb);
    if (!rb.appliedKinematic_) {
        // A sleeping body wakes to feel its new drag or gravity.
        rb.body_->activate(true);
        Prepare(rb);
    }
}

void PhysicsWorld::ListKinematic(Rigidbody& rb, bool kinematic) {
    if (rb.listedKinematic_ == kinematic) return;
    rb.listedKinematic_ = kinematic;
    if (kinematic) {
        kinematic_.push_back(&rb);
    } else {
        std::erase(kinematic_, &rb);
    }
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::FixedStep(World&, float step) {
    step_ = step;
    Sync(step, true);
    PrepareBodies(step);
    moved_.clear();
    bullet_->world.stepSimulation(step, 0);
    ++steps_;
    WriteBack();
    CollectContacts();
    ForgetRecent();
    Deliver();
}

void PhysicsWorld::Touch(Rigidbody& rb) {
    if (rb.pending_ || rb.physics_ != this) return;
    rb.pending_ = true;
    pending_.push_back(&rb);
}

void PhysicsWorld::EditSettings(Rigidbody& rb) {
    if (rb.edited_ || rb.physics_ != this) return;
    rb.edited_ = true;
    edited_.push_back(&rb);
}

void PhysicsWorld::Prepare(Rigidbody& rb) {
    if (rb.preparedStep_ == steps_ + 1) return;
    rb.preparedStep_ = steps_ + 1;
    prepared_.push_back(&rb);
}

void PhysicsWorld::DropBody(Rigidbody& rb) {
    for (auto* list : {&pending_, &edited_, &prepared_, &moved_, &awake_}) std::erase(*list, &rb);
    ListKinematic(rb, false);
    rb.pending_ = false;
    rb.edited_ = false;
    rb.preparedStep_ = 0;
}

void PhysicsWorld::MarkRecent(btCollisionObject* o) {
    if (!o || (o->getUserIndex2() & kRecentBit)) return;
    o->setUserIndex2(o->getUserIndex2() | kRecentBit);
    recent_.push_back(o);
}

void PhysicsWorld::ForgetObject(btCollisionObject* o) {
    if (o->getUserIndex2() & kRecentBit) std::erase(recent_, o);
    repoint_ = true;
}

// Objects that came to rest had their contacts read once more in this step; from now on their pairs
// keep their state until something about them changes again.
void PhysicsWorld::ForgetRecent() {
    for (size_t i = 0; i < recent_.size();) {
        btCollisionObject* o = recent_[i];
        if (o->isActive()) {
            ++i;
            continue;
        }
        o->setUserIndex2(o->getUserIndex2() & ~kRecentBit);
        recent_[i] = recent_.back();
        recent_.pop_back();
    }
}

// Stairs: a body pushed into a ledge is lifted onto it before the step, so that its own motion carries
// it forward onto the tread. A sweep of the body's shape finds something steep in the way within this
// step's reach; a ray just past the contact measures the ledge's top; the lift is taken only when that top
// is walkable and within stepOffset of the body's bottom, there is headroom, and the way is clear at the
// new height. Measuring the top (rather than lifting as far as is free) keeps a tall ledge from being
// climbed in several small lifts.
void PhysicsWorld::ClimbLedge(Rigidbody& rb, float step) {
    constexpr float kSkin = 0.02f;
    btRigidBody* body = rb.body_.get();
    const btVector3 velocity = body->getLinearVelocity();
    btVector3 flat(velocity.x(), 0, velocity.z());
    const float speed = flat.length();
    if (speed < 1e-3f) return;
    const btConvexShape* shape = nullptr;
    btTransform part = btTransform::getIdentity();
    for (Collider* c : rb.solids_) {
        if (!c->shape_ || !c->shape_->isConvex()) continue;
        shape = static_cast<const btConvexShape*>(c->shape_.get());
        if (rb.compound_) part = rb.compound_->getChildTransform(c->compoundIndex_);
        break;
    }
    if (!shape) return;
    const btVector3 dir = flat / speed;
    const btVector3 up(0, 1, 0);
    const float reach = speed * step + kSkin;
    const float slope = std::cos(glm::radians(std::clamp(rb.slopeLimit_, 0.0f, 89.0f)));
    const btBroadphaseProxy* self = body->getBroadphaseHandle();
    if (!self) return;
    auto accepts = [&](const btBroadphaseProxy* proxy) {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == body || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
        return Accepts(self, proxy);
    };

    // The fraction of `move` that the shape travels from `from` before a hit whose normal `counts`.
    btVector3 hitPoint(0, 0, 0);
    auto sweep = [&](const btTransform& from, const btVector3& move, std::function<bool(const btVector3&)> counts) {
        struct Callback : btCollisionWorld::ConvexResultCallback {
            std::function<bool(const btBroadphaseProxy*)> accepts;
            std::function<bool(const btVector3&)> counts;
            btVector3 point{0, 0, 0};
            bool needsCollision(btBroadphaseProxy* proxy) const override { return accepts(proxy); }
            btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
                btVector3 n = normalInWorldSpace
                                  ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
                if (!counts(n) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
                m_closestHitFraction = r.m_hitFraction;
                point = r.m_hitPointLocal;
                return r.m_hitFraction;
            }
        } cb;
        cb.accepts = accepts;
        cb.counts = std::move(counts);
        btTransform to = from;
        to.getOrigin() += move;
        bullet_->world.convexSweepTest(shape, from, to, cb);
        hitPoint = cb.point;
        return static_cast<float>(cb.m_closestHitFraction);
    };
    auto ledge = [&](const btVector3& n) { return n.dot(dir) < -0.05f && n.y() < slope; };

    const btTransform start = body->getWorldTransform() * part;
    if (sweep(start, dir * reach, ledge) >= 1.0f) return;
    btVector3 low, high;
    shape->getAabb(start, low, high);
    const float bottom = low.y();

    // The ledge's top, just past where the shape touched it.
    struct Ray : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        std::function<bool(const btBroadphaseProxy*)> accepts;
        bool needsCollision(btBroadphaseProxy* proxy) const override { return accepts(proxy); }
    };
    const btVector3 past = hitPoint + dir * kSkin;
    const btVector3 from(past.x(), bottom + rb.stepOffset_ + kSkin, past.z());
    const btVector3 to(past.x(), bottom - kSkin, past.z());
    Ray ray(from, to);
    ray.accepts = accepts;
    bullet_->world.rayTest(from, to, ray);
    if (!ray.hasHit() || ray.m_hitNormalWorld.normalized().y() < slope) return;
    const float lift = ray.m_hitPointWorld.y() - bottom + 0.5f * kSkin;
    if (lift <= kSkin || lift > rb.stepOffset_ + 0.5f * kSkin) return;
    if (sweep(start, up * lift, [](const btVector3& n) { return n.y() < -0.05f; }) < 1.0f) return;  // ceiling
    btTransform raised = start;
    raised.getOrigin() += up * lift;
    if (sweep(raised, dir * reach, ledge) < 1.0f) return;  // still blocked up there
    btTransform pose = body->getWorldTransform();
    pose.getOrigin() += up * lift;
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    if (velocity.y() < 0) body->setLinearVelocity(flat);
}

void PhysicsWorld::SyncTransforms() {
    Sync(step_, false);
    // Queries go through the broadphase, whose bounds Bullet otherwise moves only when it steps.
    bullet_->world.updateAabbs();
}

void PhysicsWorld::Sync(float step, bool forStep) {
    // Moves asked for by scripts go to the Transforms first, so that what follows the bodies (their
    // triggers, their child parts) is placed in the same step.
    for (size_t i = 0; i < pending_.size(); ++i) {
        Rigidbody& rb = *pending_[i];
        rb.pending_ = false;
        Transform& t = rb.Object().GetTransform();
        if (rb.hasMovePosition_) t.SetPosition(rb.movePosition_);
        if (rb.hasMoveRotation_) t.SetRotation(rb.moveRotation_);
        rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
        Prepare(rb);
    }
    pending_.clear();
    changes_.Take(changed_);
    for (Transform* t : changed_) {
        if (t) SyncObject(t->Object());
    }
    for (size_t i = 0; i < edited_.size(); ++i) {
        Rigidbody& rb = *edited_[i];
        rb.edited_ = false;
        ApplyEditedSettings(rb);
    }
    edited_.clear();
    if (forStep) {
        for (Rigidbody* rb : kinematic_) {
            Vec3 position = rb->Object().GetTransform().Position();
            rb->stepVelocity_ = step > 0.0f ? (position - rb->lastPosition_) / step : Vec3(0.0f);
            rb->lastPosition_ = position;
        }
    }
}

void PhysicsWorld::ApplyMaterial(Collider& c) {
    if (c.physics_ != this) return;
    btCollisionObject* o = c.object_.get();
    if (c.merged_) {
        // A body takes the material of its first part (see RebuildBody).
        const bool first = !c.body_->solids_.empty() && c.body_->solids_[0] == &c;
        o = first ? c.body_->body_.get() : nullptr;
    }
    if (!o) return;
    o->setFriction(c.friction_);
    o->setRestitution(c.restitution_);
}

void PhysicsWorld::SyncObject(GameObject& object) {
    for (const auto& component : object.Components()) {
        if (auto* rb = dynamic_cast<Rigidbody*>(component.get())) {
            if (rb->physics_ == this) SyncBodyPose(*rb);
        } else if (auto* c = dynamic_cast<Collider*>(component.get())) {
            if (c->physics_ == this) SyncColliderPose(*c);
        }
    }
}

void PhysicsWorld::SyncBodyPose(Rigidbody& rb) {
    btRigidBody* body = rb.body_.get();
    if (!body) return;
    GameObject& object = rb.Object();
    if (object.Layer() != rb.appliedLayer_) {
        rb.appliedLayer_ = object.Layer();
        body->getBroadphaseHandle()->m_collisionFilterGroup = GroupOf(rb.appliedLayer_);
        bullet_->world.refreshBroadphaseProxy(body);
        MarkRecent(body);
    }
    Transform& t = object.GetTransform();
    if (t.Version() == rb.syncedVersion_) return;
    if (t.LossyScale() != rb.appliedScale_) {
        RebuildBody(rb);
    } else {
        btTransform pose = ToBt(t.Position(), t.Rotation());
        body->setWorldTransform(pose);
        if (!rb.appliedKinematic_) {
            // A dynamic body whose Transform was set is teleported (Bullet works out a kinematic
            // body's velocity from the move itself).
            body->setInterpolationWorldTransform(pose);
            body->activate(true);
        }
        rb.syncedVersion_ = t.Version();
        MarkRecent(body);
    }
    Prepare(rb);
}

void PhysicsWorld::SyncColliderPose(Collider& c) {
    const Transform& t = c.Object().GetTransform();
    if (c.merged_) {
        // A part on a child object: its Transform changes whenever the body moves, but only a move
        // relative to the body (or a new scale) changes the body's shape.
        if (&c.Object() == &c.body_->Object() || t.Version() == c.syncedVersion_) return;
        c.syncedVersion_ = t.Version();
        Vec3 offset;
        Quat turn;
        PartPose(*c.body_, c, offset, turn);
        if (glm::length(offset - c.appliedOffset_) > 1e-4f || std::abs(glm::dot(turn, c.appliedTurn_)) < 1.0f - 1e-6f ||
            t.LossyScale() != c.appliedScale_) {
            RebuildBody(*c.body_);
        }
        return;
    }
    if (!c.object_) return;
    if (t.Version() != c.syncedVersion_) {
        if (t.LossyScale() != c.appliedScale_) {
            RefreshCollider(c);
            return;
        }
        PlaceStandalone(c);
    }
    if (c.Object().Layer() != c.appliedLayer_) {
        c.appliedLayer_ = c.Object().Layer();
        c.object_->getBroadphaseHandle()->m_collisionFilterGroup = GroupOf(c.appliedLayer_);
        bullet_->world.refreshBroadphaseProxy(c.object_.get());
        MarkRecent(c.object_.get());
    }
}

// The bodies that may move in the coming step: those Bullet moved in the last one, and those scripts
// or the sync just woke or placed. A sleeping body is not among them.
void PhysicsWorld::PrepareBodies(float step) {
    for (Rigidbody* rb : awake_) Prepare(*rb);
    for (size_t i = 0; i < prepared_.size(); ++i) {
        Rigidbody& rb = *prepared_[i];
        btRigidBody* body = rb.body_.get();
        if (!body || rb.appliedKinematic_) continue;
        if (body->isActive()) {
            // The velocity the body reaches during this step, for impact speeds.
            btVector3 v = body->getLinearVelocity() +
                          (body->getTotalForce() * body->getInvMass() + body->getGravity()) * step;
            rb.stepVelocity_ = FromBt(v);
            if (rb.stepOffset_ > 0.0f) ClimbLedge(rb, step);
        } else {
            rb.stepVelocity_ = Vec3(0.0f);
        }
    }
    prepared_.clear();
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody* rb : moved_) {
        btRigidBody* body = rb->body_.get();
        if (!body || rb->appliedKinematic_) continue;
        const btTransform& pose = body->getWorldTransform();
        Transform& t = rb->Object().GetTransform();
        // The body's own Transform is not gathered as changed: its new pose is the one Bullet has.
        const Quat rotation = FromBt(pose.getRotation());
        changes_.SetPoseUngathered(t, FromBt(pose.getOrigin()), rb->freezeRotation_ ? nullptr : &rotation);
        rb->syncedVersion_ = t.Version();
        rb->awakeStep_ = steps_;
        for (Collider* f : rb->followers_) PlaceStandalone(*f);
        MarkRecent(body);
    }
    // Bodies that fell asleep in this step stand still from now on.
    for (Rigidbody* rb : awake_) {
        if (rb->awakeStep_ != steps_) rb->stepVelocity_ = Vec3(0.0f);
    }
    std::swap(awake_, moved_);
    moved_.clear();
}

// ---------------------------------------------------------------- contacts

// Reads the touching pairs of the manifolds whose objects may have changed into fresh_ (by key).
void PhysicsWorld::ReadManifolds() {
    fresh_.clear();
    btCollisionDispatcher& dispatcher = bullet_->dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!Moving(o0) && !Moving(o1)) continue;
        // The broadphase lets go of pairs that came apart a few at a time, and their manifolds keep the
        // last points until then: bounds that no longer overlap cannot touch.
        const btBroadphaseProxy* p0 = o0->getBroadphaseHandle();
        const btBroadphaseProxy* p1 = o1->getBroadphaseHandle();
        if (!p0 || !p1 || !TestAabbAgainstAabb2(p0->m_aabbMin, p0->m_aabbMax, p1->m_aabbMin, p1->m_aabbMax)) continue;
        auto add = [&](int k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            Collider* c0 = ColliderAt(o0, p.m_index0);
            Collider* c1 = ColliderAt(o1, p.m_index1);
            if (!c0 || !c1) return;
            Contact& ct = fresh_.emplace_back();
            ct.flipped = c0->id_ > c1->id_;
            ct.a = ct.flipped ? c1 : c0;
            ct.b = ct.flipped ? c0 : c1;
            ct.objectA = ct.flipped ? o1 : o0;
            ct.objectB = ct.flipped ? o0 : o1;
            ct.key = PairKey(c0->id_, c1->id_);
            ct.trigger = c0->isTrigger_ || c1->isTrigger_;
            ct.manifold = m;
            ct.point = k;
        };
        if ((o0->getUserIndex2() | o1->getUserIndex2()) & kCompoundBit) {
            // Each point may belong to another pair of colliders; duplicates go below.
            for (int k = 0; k < points; ++k) {
                if (m->getContactPoint(k).getDistance() <= kContactOffset) add(k);
            }
            continue;
        }
        // One collider on each side: the deepest point speaks for the pair.
        int deepest = 0;
        for (int k = 1; k < points; ++k) {
            if (m->getContactPoint(k).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = k;
        }
        if (m->getContactPoint(deepest).getDistance() <= kContactOffset) add(deepest);
    }
    auto byKey = [](const Contact& x, const Contact& y) { return x.key < y.key; };
    std::sort(fresh_.begin(), fresh_.end(), byKey);
    fresh_.erase(std::unique(fresh_.begin(), fresh_.end(),
                             [](const Contact& x, const Contact& y) { return x.key == y.key; }),
                 fresh_.end());
}

// Pairs whose two objects stayed still keep their state; the others are compared with what their
// manifolds say now. Nothing is allocated once the lists have grown to the scene's size.
void PhysicsWorld::CollectContacts() {
    if (repoint_) {
        // A collider got another Bullet object (rebuilt, merged into a body or let go by one).
        for (Contact& c : previous_) {
            c.objectA = BulletObjectOf(*c.a);
            c.objectB = BulletObjectOf(*c.b);
        }
        repoint_ = false;
    }
    ReadManifolds();
    stale_.clear();
    for (size_t i = 0; i < previous_.size(); ++i) {
        if (Moving(previous_[i].objectA) || Moving(previous_[i].objectB)) stale_.push_back(static_cast<uint32_t>(i));
    }
    events_.clear();
    bool same = stale_.size() == fresh_.size();
    for (size_t k = 0; same && k < fresh_.size(); ++k) same = previous_[stale_[k]].key == fresh_[k].key;
    if (same) {
        // The usual step: the moving objects touch what they touched; only the points are new.
        for (size_t k = 0; k < fresh_.size(); ++k) previous_[stale_[k]] = fresh_[k];
        return;
    }

    // Differences become events: exits first (a pass over the pairs gone), then enters and collisions
    // (a pass over the new ones), each in key order.
    for (int pass = 0; pass < 2; ++pass) {
        size_t i = 0, j = 0;
        while (i < stale_.size() || j < fresh_.size()) {
            const Contact* old = i < stale_.size() ? &previous_[stale_[i]] : nullptr;
            if (j == fresh_.size() || (old && old->key < fresh_[j].key)) {
                ++i;
                if (pass == 0 && old->trigger) {
                    Event& e = events_.emplace_back();
                    e.kind = EventKind::TriggerExit;
                    e.contact = *old;
                    e.generationA = old->a->generation_;
                    e.generationB = old->b->generation_;
                }
            } else if (!old || fresh_[j].key < old->key) {
                const Contact& added = fresh_[j++];
                if (pass == 1) {
                    Event& e = events_.emplace_back();
                    e.kind = added.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter;
                    e.contact = added;
                    e.generationA = added.a->generation_;
                    e.generationB = added.b->generation_;
                    if (!added.trigger) FillDetails(e);
                }
            } else {
                ++i;
                ++j;
            }
        }
    }
    // The pairs now: those kept, with those read in this step, by key.
    current_.clear();
    size_t s = 0, j = 0;
    for (size_t i = 0; i < previous_.size(); ++i) {
        if (s < stale_.size() && stale_[s] == i) {
            ++s;
            continue;
        }
        while (j < fresh_.size() && fresh_[j].key < previous_[i].key) current_.push_back(fresh_[j++]);
        if (j < fresh_.size() && fresh_[j].key == previous_[i].key) continue;  // read again: the fresh one
        current_.push_back(previous_[i]);
    }
    while (j < fresh_.size()) current_.push_back(fresh_[j++]);
    std::swap(previous_, current_);
}

void PhysicsWorld::FillDetails(Event& e) {
    const Contact& c = e.contact;
    const btManifoldPoint& p = c.manifold->getContactPoint(c.point);
    e.speed = glm::length(StepVelocityOf(c.manifold->getBody0()) - StepVelocityOf(c.manifold->getBody1()));
    e.position = FromBt(p.getPositionWorldOnB());
    // Bullet's normal points from body 1 towards body 0; ours from b towards a.
    e.normal = FromBt(c.flipped ? -p.m_normalWorldOnB : p.m_normalWorldOnB);
}

void PhysicsWorld::Deliver() {
    if (events_.empty() || delivering_) return;
    delivering_ = true;
    for (size_t i = 0; i < events_.size(); ++i) {
        const Event e = events_[i];
        // A callback may switch colliders off (or load a scene): check both before each side.
        auto live = [this, &e](bool sideA) {
            Collider* c = sideA ? e.contact.a : e.contact.b;
            uint32_t gen = sideA ? e.generationA : e.generationB;
            return std::find(colliders_.begin(), colliders_.end(), c) != colliders_.end() &&
                   c->generation_ == gen;
        };
        for (int side = 0; side < 2; ++side) {
            const bool sideA = side == 0;
            if (!live(true) || !live(false)) break;
            Collider* self = sideA ? e.contact.a : e.contact.b;
            GameObject* own = &self->Object();
            GameObject* bodyObject = self->body_ ? &self->body_->Object() : nullptr;
            DeliverTo(*own, e, sideA);
            if (bodyObject && bodyObject != own && live(true) && live(false))
                DeliverTo(*bodyObject, e, sideA);
        }
    }
    events_.clear();
    delivering_ = false;
}

void PhysicsWorld::DeliverTo(GameObject& object, const Event& e, bool sideA) {
    Collider* self = sideA ? e.contact.a : e.contact.b;
    Collider* other = sideA ? e.contact.b : e.contact.a;
    Collision collision;
    if (e.kind == EventKind::CollisionEnter) {
        collision.other = &other->Object();
        collision.collider = self;
        collision.otherCollider = other;
        collision.otherRigidbody = other->body_;
        collision.relativeSpeed = e.speed;
        collision.point = e.position;
        collision.normal = sideA ? e.normal : -e.normal;
    }
    Ref<GameObject> alive(&object);
    Ref<Component> otherAlive(other);
    for (size_t k = 0;; ++k) {
        GameObject* o = alive.Get();
        if (!o || !o->ActiveInHierarchy() || !otherAlive) return;
        auto components = o->Components();
        if (k >= components.size()) return;
        Component* target = components[k].get();
        switch (e.kind) {
            case EventKind::TriggerEnter:
                target->OnTriggerEnter(*other);
                break;
            case EventKind::TriggerExit:
                target->OnTriggerExit(*other);
                break;
            case EventKind::CollisionEnter:
                target->OnCollisionEnter(collision);
                break;
        }
    }
}

// ---------------------------------------------------------------- queries

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           int32_t layerMask, QueryTriggers triggers) const {
    ++queries_.rays;
    float length = glm::length(direction);
    if (length <= 0.0f || !(maxDistance > 0.0f)) return false;
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    Vec3 dir = direction / length;
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + dir * maxDistance);
    RayCallback cb;
    cb.mask = layerMask;
    cb.triggers = triggers == QueryTriggers::Collide;
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    if (rayLog_) rayLog_->push_back({origin, origin + dir * maxDistance, layerMask, cb.triggers});
    bullet_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    Collider* c = ColliderAt(cb.m_collisionObject, cb.child);
    if (!c) return false;
    hit.collider = c;
    hit.object = &c->Object();
    hit.rigidbody = c->body_;
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(FromBt(cb.normal));
    return true;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int32_t layerMask,
                           QueryTriggers triggers) const {
    RaycastHit hit;
    return Raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                              RaycastHit& hit, int32_t layerMask, QueryTriggers triggers) const {
    ++queries_.sphereCasts;
    float length = glm::length(direction);
    if (length <= 0.0f || !(maxDistance > 0.0f) || !(radius > 0.0f)) return false;
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    Vec3 dir = direction / length;
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * maxDistance));
    SweepCallback cb;
    cb.mask = layerMask;
    cb.triggers = triggers == QueryTriggers::Collide;
    bullet_->world.convexSweepTest(&sphere, from, to, cb);
    if (!cb.object) return false;
    Collider* c = ColliderAt(cb.object, cb.child);
    if (!c) return false;
    hit.collider = c;
    hit.object = &c->Object();
    hit.rigidbody = c->body_;
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.point = FromBt(cb.point);
    hit.normal = glm::normalize(FromBt(cb.normal));
    return true;
}

size_t PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                                   int32_t layerMask, QueryTriggers triggers) const {
    ++queries_.overlaps;
    out.clear();
    if (!(radius > 0.0f)) return 0;
    struct Callback : btCollisionWorld::ContactResultCallback {
        int32_t mask = kAllLayers;
        bool triggers = false;
        const btCollisionObject* self = nullptr;
        std::vector<Collider*>* out = nullptr;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return QueryAccepts(proxy, mask, triggers);
        }
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            bool first = w0->getCollisionObject() != self;
            Collider* c = ColliderAt(first ? w0->getCollisionObject() : w1->getCollisionObject(),
                                     first ? index0 : index1);
            if (c && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
            return 0;
        }
    };
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    Callback cb;
    cb.mask = layerMask;
    cb.triggers = triggers == QueryTriggers::Collide;
    cb.self = &probe;
    cb.out = &out;
    bullet_->world.contactTest(&probe, cb);
    return out.size();
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, int32_t layerMask,
                                                   QueryTriggers triggers) const {
    std::vector<Collider*> out;
    OverlapSphere(center, radius, out, layerMask, triggers);
    return out;
}

// ---------------------------------------------------------------- settings

void PhysicsWorld::SetGravity(const Vec3& gravity) {
    gravity_ = gravity;
    bullet_->world.setGravity(ToBt(gravity));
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
    auto it = std::lower_bound(ignored_.begin(), ignored_.end(), key);
    bool present = it != ignored_.end() && *it == key;
    if (ignore == present) return;
    btCollisionObject* oa = BulletObjectOf(a);
    btCollisionObject* ob = BulletObjectOf(b);
    if (ignore) {
        ignored_.insert(it, key);
        std::erase_if(previous_, [key](const Contact& c) { return c.key == key; });
        if (oa && ob && oa->getBroadphaseHandle() && ob->getBroadphaseHandle()) {
            bullet_->broadphase.getOverlappingPairCache()->removeOverlappingPair(
                oa->getBroadphaseHandle(), ob->getBroadphaseHandle(), &bullet_->dispatcher);
        }
    } else {
        ignored_.erase(it);
        if (oa) {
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
    if (LayersCollide(layerA, layerB) == collide) return;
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
    for (Collider* c : world.FindObjectsOfType<Collider>()) {
        if (c->IsActiveAndEnabled()) physics.AddCollider(*c);
    }
    for (Rigidbody* rb : world.FindObjectsOfType<Rigidbody>()) {
        if (rb->IsActiveAndEnabled()) physics.AddBody(*rb);
    }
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
