#include "engine/physics/PhysicsWorld.h"

// The character step: a walking body (stepOffset above 0) lifted onto a stair before Bullet steps.
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

namespace tiptoe {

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
    const Collider* swept = nullptr;
    btTransform part = btTransform::getIdentity();
    for (Collider* c : rb.solids_) {
        if (!c->shape_ || !c->shape_->isConvex()) continue;
        shape = static_cast<const btConvexShape*>(c->shape_.get());
        swept = c;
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
    auto log = [&](LoggedWork::Kind kind) -> LoggedWork& {
        LoggedWork& w = workLog_->emplace_back();
        w.kind = kind;
        w.collider = swept;
        w.body = &rb;
        w.along = FromBt(dir);
        w.slope = slope;
        return w;
    };
    auto sweep = [&](const btTransform& from, const btVector3& move, std::function<bool(const btVector3&)> counts,
                     LoggedWork::Kind kind) {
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
        if (workLog_) {
            LoggedWork& w = log(kind);
            from.getOpenGLMatrix(w.fromPose);
            to.getOpenGLMatrix(w.toPose);
        }
        bullet_->world.convexSweepTest(shape, from, to, cb);
        hitPoint = cb.point;
        return static_cast<float>(cb.m_closestHitFraction);
    };
    auto ledge = [&](const btVector3& n) { return n.dot(dir) < -0.05f && n.y() < slope; };

    const btTransform start = body->getWorldTransform() * part;
    if (sweep(start, dir * reach, ledge, LoggedWork::Kind::LedgeSweep) >= 1.0f) return;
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
    if (workLog_) {
        LoggedWork& w = log(LoggedWork::Kind::LedgeRay);
        w.from = FromBt(from);
        w.to = FromBt(to);
    }
    bullet_->world.rayTest(from, to, ray);
    if (!ray.hasHit() || ray.m_hitNormalWorld.normalized().y() < slope) return;
    const float lift = ray.m_hitPointWorld.y() - bottom + 0.5f * kSkin;
    if (lift <= kSkin || lift > rb.stepOffset_ + 0.5f * kSkin) return;
    if (sweep(start, up * lift, [](const btVector3& n) { return n.y() < -0.05f; }, LoggedWork::Kind::CeilingSweep) < 1.0f)
        return;  // ceiling
    btTransform raised = start;
    raised.getOrigin() += up * lift;
    if (sweep(raised, dir * reach, ledge, LoggedWork::Kind::LedgeSweep) < 1.0f) return;  // still blocked up there
    btTransform pose = body->getWorldTransform();
    pose.getOrigin() += up * lift;
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    if (velocity.y() < 0) body->setLinearVelocity(flat);
}

}  // namespace tiptoe
