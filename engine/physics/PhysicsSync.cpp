#include "engine/physics/PhysicsWorld.h"

// A step's bookkeeping around Bullet's own: before it, the moves scripts asked for, the Transforms
// that changed and the settings that were set go to Bullet, and the bodies that may move are
// prepared; after it, the bodies Bullet moved write their pose back. Also the lists of bodies and
// objects that need a look in the coming step.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

namespace tiptoe {

using namespace physics_detail;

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

void PhysicsWorld::SyncObject(GameObject& object) {
    for (const auto& component : object.Components()) {
        switch (RoleOf(*component)) {
            case Role::Body: {
                auto* rb = static_cast<Rigidbody*>(component.get());
                if (rb->physics_ == this) SyncBodyPose(*rb);
                break;
            }
            case Role::Collider: {
                auto* c = static_cast<Collider*>(component.get());
                if (c->physics_ == this) SyncColliderPose(*c);
                break;
            }
            case Role::None:
                break;
        }
    }
}

// Every moved object's components are looked at each step; a dynamic_cast that fails walks the class
// tree each time, so the answer is kept per exact type (a handful of types sit on bodies' objects).
PhysicsWorld::Role PhysicsWorld::RoleOf(const Component& component) {
    const std::type_info* type = &typeid(component);
    for (const auto& [known, role] : roles_) {
        if (known == type) return role;
    }
    Role role = dynamic_cast<const Rigidbody*>(&component)  ? Role::Body
                : dynamic_cast<const Collider*>(&component) ? Role::Collider
                                                            : Role::None;
    roles_.emplace_back(type, role);
    return role;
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
    if (workLog_) logged_ = prepared_;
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

// The poses the coming step starts from, of what may move in it: the awake dynamic bodies (after the
// character step), the kinematic ones, and the triggers that follow either.
void PhysicsWorld::LogPoses() {
    auto log = [this](const btCollisionObject& o, const Rigidbody* rb, const Collider* c) {
        LoggedWork& w = workLog_->emplace_back();
        w.kind = LoggedWork::Kind::Pose;
        w.body = rb;
        w.collider = c;
        o.getWorldTransform().getOpenGLMatrix(w.fromPose);
        if (rb && !rb->appliedKinematic_) {
            w.velocity = FromBt(rb->body_->getLinearVelocity());
            w.angularVelocity = FromBt(rb->body_->getAngularVelocity());
            w.activation = rb->body_->getActivationState();
            w.restingFor = rb->body_->getDeactivationTime();
        }
    };
    auto logBody = [&](const Rigidbody& rb) {
        if (!rb.body_) return;
        log(*rb.body_, &rb, nullptr);
        for (const Collider* f : rb.followers_) {
            if (f->object_) log(*f->object_, nullptr, f);
        }
    };
    for (const Rigidbody* rb : logged_) {
        if (rb->body_ && !rb->appliedKinematic_ && rb->body_->isActive()) logBody(*rb);
    }
    for (const Rigidbody* rb : kinematic_) logBody(*rb);
    logged_.clear();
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

}  // namespace tiptoe
