/*
 * Keeps the Bullet objects in line with the colliders and rigidbodies that have joined.
 * RefreshCollider decides whether a collider is merged into a body or stands alone, and ends in
 * RebuildBody or BuildStandalone. RebuildBody gathers the solid parts below a Rigidbody, makes
 * their shapes and puts the body back into the Bullet world. The links body_, merged_, solids_ and
 * followers_ are shared by these paths and must change together. Bullet holds plain pointers to
 * shapes, so objects leave the world before their shapes are freed.
 */
#include "engine/physics/PhysicsWorld.h"

// Colliders and bodies joining and leaving the physics world, and their Bullet side built from their
// settings: a standalone collision object for a static collider or a trigger, one rigid body (a
// compound of its solid parts, its own object's and its children's) for a Rigidbody.
#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

namespace tiptoe {

using namespace physics_detail;

namespace {

// Bullet's damping keeps (1 - d)^t of the velocity after t seconds; drag keeps 1 / (1 + drag * step)
// per step, the way level designers tune it.
float DampingFor(float drag, float step) {
    // For drag 1 and a step of 0.02, one step keeps 1 / 1.02 = 0.980. Over the 50 steps of a
    // second that is about 0.371, so the damping is about 0.629.
    if (drag <= 0.0f || step <= 0.0f) return 0.0f;
    float kept = std::pow(1.0f / (1.0f + drag * step), 1.0f / step);
    return std::clamp(1.0f - kept, 0.0f, 1.0f);
}

}  // namespace

void PhysicsWorld::Add(Collider& c) {
    if (c.physics_) return;
    c.physics_ = this;
    // The id is given once and survives leaving and rejoining, while the generation is new at each
    // join.
    if (c.id_ == 0) c.id_ = ++nextId_;
    c.generation_ = ++nextGeneration_;
    c.slot_ = static_cast<int>(colliders_.size());
    colliders_.push_back(&c);
    changes_.Watch(c.Object().GetTransform());
    RefreshCollider(c);
}

void PhysicsWorld::Remove(Collider& c) {
    if (c.physics_ != this) return;
    ForgetCollider(c);
    changes_.Unwatch(c.Object().GetTransform());
    Rigidbody* rb = c.body_;
    bool merged = c.merged_;
    // Must be cleared before RebuildBody: GatherParts picks colliders whose physics_ is this
    // world, and would otherwise merge c again.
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
    // The last collider fills the freed slot, which keeps removal constant in time but changes the
    // list order. When c is itself the last one, slot_ is written twice and the -1 must come
    // second.
    Collider* last = colliders_.back();
    colliders_[c.slot_] = last;
    last->slot_ = c.slot_;
    colliders_.pop_back();
    c.slot_ = -1;
}

void PhysicsWorld::Add(Rigidbody& rb) {
    if (rb.physics_) return;
    // Two bodies on one object would claim the same colliders, so the later one stays outside the
    // world with physics_ null.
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
    // RebuildBody has taken the solid parts; this pass finds the triggers below, which must now
    // follow the new body instead of an outer one or none.
    ReattachSubtree(rb.Object());
    if (rb.hasMovePosition_ || rb.hasMoveRotation_) Touch(rb);
}

void PhysicsWorld::Remove(Rigidbody& rb) {
    if (rb.physics_ != this) return;
    // A copy is needed because ReleaseBody empties solids_, and these colliders still have to find
    // a new place afterwards.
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
    // FindBodyFor skips a body whose physics_ is not this world, so this has to come before the
    // refresh loop. The colliders then join a body further up or become standalone.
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
        // Colliders that already have the right body are left alone, which spares them a rebuild.
        if (FindBodyFor(*c) != c->body_) RefreshCollider(*c);
    }
}

Rigidbody* PhysicsWorld::FindBodyFor(const Collider& c) const {
    for (GameObject* o = &c.Object(); o; o = o->Parent()) {
        for (Rigidbody* rb : o->GetComponents<Rigidbody>()) {
            // A Rigidbody that has not joined is passed over and the search goes on upwards, so
            // its colliders may belong to a body higher up.
            if (rb->physics_ == this) return rb;
        }
    }
    return nullptr;
}

void PhysicsWorld::RefreshCollider(Collider& c) {
    if (c.physics_ != this) return;
    Rigidbody* want = FindBodyFor(c);
    // Solid colliders below a body merge into it; triggers stay objects of their own, since one
    // Bullet body cannot have both solid and trigger parts. Setting isTrigger on a merged part
    // thus rebuilds the body without it and then adds it as a follower.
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
        // Has to be set before BuildStandalone, which reads body_ to choose between a kinematic
        // and a static object.
        c.body_ = want;
        BuildStandalone(c);
        if (want) want->followers_.push_back(&c);
    }
}

void PhysicsWorld::ForgetCollider(Collider& c) {
    std::erase_if(previous_, [&c](const Contact& p) { return p.a == &c || p.b == &c; });
    // A key packs two collider ids into its upper and lower 32 bits, as in (3 << 32) | 7 for ids 3
    // and 7. Either half may be this collider, so both are compared.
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
    // Without a usable shape the collider stays in the world's list but has no Bullet object, so
    // PlaceStandalone and ApplyMaterial have to accept a null object_.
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
    // Placed before it is added, so Bullet computes the first bounds at the right pose.
    // PlaceStandalone skips its own bounds update while there is no broadphase handle.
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
    // The shape goes before its data because a triangle mesh shape points into that data.
    c.shape_.reset();
    c.shapeData_.reset();
}

void PhysicsWorld::PlaceStandalone(Collider& c) {
    if (!c.object_) return;
    const Transform& t = c.Object().GetTransform();
    btTransform pose = ToBt(t.Position(), t.Rotation());
    // The scaled center is turned and moved by the object's pose. At (5, 0, 0), turned 90 degrees
    // about Y, a center of (1, 0, 0) with scale 2 lands at (5, 0, -2). The applied scale is used
    // so that the position fits the shape as built.
    pose.setOrigin(pose * ToBt(c.center_ * c.appliedScale_));
    c.object_->setWorldTransform(pose);
    c.syncedVersion_ = t.Version();
    if (c.object_->getBroadphaseHandle()) bullet_->world.updateSingleAabb(c.object_.get());
    MarkRecent(c.object_.get());
}

void PhysicsWorld::ReleaseBody(Rigidbody& rb) {
    if (rb.body_) {
        bullet_->world.removeRigidBody(rb.body_.get());
        // Saved so that a body that joins again later can continue with these velocities.
        // RebuildBody moves body_ out beforehand and so skips this branch.
        rb.velocity_ = FromBt(rb.body_->getLinearVelocity());
        rb.angularVelocity_ = FromBt(rb.body_->getAngularVelocity());
        ForgetObject(rb.body_.get());
        rb.body_.reset();
        rb.motion_.reset();
    }
    // The compound points to the shapes of its parts, so it is freed before them.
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
    // Three cases: a dynamic body keeps its current velocity, a formerly kinematic one gets zero,
    // and one without a Bullet body takes the velocity stored in rb.
    Vec3 velocity = keepMotion ? FromBt(rb.body_->getLinearVelocity()) : rb.body_ ? Vec3(0.0f) : rb.velocity_;
    Vec3 angular = keepMotion ? FromBt(rb.body_->getAngularVelocity())
                   : rb.body_ ? Vec3(0.0f)
                              : rb.angularVelocity_;
    // The btRigidBody is taken out and reused, so its address survives a rebuild. It must be out
    // of the Bullet world while its old shapes are freed.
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
        // A dynamic body asks for convex shapes because Bullet's triangle mesh shape does not
        // support moving dynamic bodies.
        c->shape_ = c->CreateShape(c->appliedScale_, !kinematic, c->shapeData_);
        // A part without a shape is left out, which keeps solids_ and the compound's children in
        // the same order.
        if (c->shape_) rb.solids_.push_back(c);
    }

    btCollisionShape* shape = nullptr;
    // A body without solid parts still needs a shape in Bullet; the empty one lets it move without
    // touching anything.
    if (rb.solids_.empty()) {
        if (!rb.empty_) rb.empty_ = std::make_unique<btEmptyShape>();
        shape = rb.empty_.get();
    } else if (rb.solids_.size() == 1 && &rb.solids_[0]->Object() == &rb.Object() &&
               rb.solids_[0]->center_ == Vec3(0.0f)) {
        // One uncentered part on the body's own object needs no offset, so its shape is used
        // directly without the cost of a compound.
        shape = rb.solids_[0]->shape_.get();
    } else {
        rb.compound_ = std::make_unique<btCompoundShape>(false, static_cast<int>(rb.solids_.size()));
        for (size_t i = 0; i < rb.solids_.size(); ++i) {
            Collider* c = rb.solids_[i];
            // ClimbLedge uses this index to look up the part's transform in the compound.
            c->compoundIndex_ = static_cast<int>(i);
            // With an offset of (0, 1, 0), no turn, a center of (0.5, 0, 0) and scale 2, the part
            // sits at (1, 1, 0).
            Vec3 origin = c->appliedOffset_ + c->appliedTurn_ * (c->center_ * c->appliedScale_);
            rb.compound_->addChildShape(btTransform(ToBt(c->appliedTurn_), ToBt(origin)), c->shape_.get());
        }
        shape = rb.compound_.get();
    }

    // Bullet treats mass 0 as immovable, so a dynamic body gets at least a tiny mass.
    const float mass = kinematic ? 0.0f : std::max(rb.mass_, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        if (shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE) {
            // An empty shape has no inertia to calculate. This is the value for a solid sphere of
            // radius 1, so mass 5 gives 2 on each axis.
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
    // Bullet works out a kinematic body's speed from the gap between these two transforms, so
    // setting both keeps the placement from counting as movement.
    body->setInterpolationWorldTransform(pose);
    body->setUserPointer(&rb);
    body->setUserIndex(kKindBody);
    body->setUserIndex2((kinematic ? kKinematic : kDynamic) | (rb.compound_ ? kCompoundBit : 0) |
                        (body->getUserIndex2() & kRecentBit));
    const Collider* material = rb.solids_.empty() ? nullptr : rb.solids_[0];
    body->setFriction(material ? material->friction_ : 0.6f);
    body->setRestitution(material ? material->restitution_ : 0.0f);
    // Bullet's setMassProps marks a body of mass 0 as static, so both flags are cleared before the
    // right one is chosen.
    int flags = body->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) {
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body->setCollisionFlags(flags);
        // The forced call is needed because the plain setter cannot leave DISABLE_DEACTIVATION,
        // the state a formerly kinematic body is in.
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
    // Comes after addRigidBody, which gives a dynamic body the Bullet world's gravity unless the
    // body has opted out.
    ApplyBodySettings(rb);
    if (!kinematic) {
        rb.body_->setLinearVelocity(ToBt(velocity));
        rb.body_->setAngularVelocity(ToBt(angular));
        Prepare(rb);
    }
}

void PhysicsWorld::GatherParts(GameObject& object, Rigidbody& rb, std::vector<Collider*>& out) const {
    // The starting object is exempt from this check, since its Rigidbody is rb itself.
    if (&object != &rb.Object()) {
        for (Rigidbody* other : object.GetComponents<Rigidbody>()) {
            if (other->physics_ == this) return;  // a body of its own, with its own parts
        }
    }
    // An object's own colliders come before those of its children, so the body's own first usable
    // collider supplies the material.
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
    // The world distance is turned into the body's frame with no scale divided out. With the body
    // at (10, 0, 0), turned 90 degrees about Y, a part at (10, 0, -2) gets the offset (2, 0, 0).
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
        // The flag stops Bullet from assigning world gravity to this body later, but the gravity
        // it already has must be zeroed separately.
        body->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::ApplyEditedSettings(Rigidbody& rb) {
    if (!rb.body_) return;
    // Mass affects the inertia, and the kinematic state also affects the flags and whether parts
    // must be convex, so these two need a full rebuild.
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
    // The flag mirrors membership in kinematic_, so repeated rebuilds do not list a body twice.
    if (rb.listedKinematic_ == kinematic) return;
    rb.listedKinematic_ = kinematic;
    if (kinematic) {
        kinematic_.push_back(&rb);
    } else {
        std::erase(kinematic_, &rb);
    }
}

void PhysicsWorld::ApplyMaterial(Collider& c) {
    if (c.physics_ != this) return;
    btCollisionObject* o = c.object_.get();
    if (c.merged_) {
        // A body takes the material of its first part (see RebuildBody).
        const bool first = !c.body_->solids_.empty() && c.body_->solids_[0] == &c;
        // An edit to a later part changes nothing in Bullet now, but its fields keep the value in
        // case a rebuild makes it the first part.
        o = first ? c.body_->body_.get() : nullptr;
    }
    if (!o) return;
    o->setFriction(c.friction_);
    o->setRestitution(c.restitution_);
}

}  // namespace tiptoe
