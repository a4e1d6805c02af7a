/*
 * Asks Bullet's world for the nearest thing along a ray or a sphere's path, or for what a sphere
 * overlaps, and translates the Bullet objects it reports into Colliders. The three queries take
 * one path: count the call, refuse degenerate input, fill a callback, add a LoggedWork entry if a
 * work log is set, then run the Bullet test. QueryAccepts filters candidates by proxy for all
 * three callbacks, and ColliderAt turns an object and a child index into the Collider handed back.
 */
#include "engine/physics/PhysicsWorld.h"

// Queries: rays, sphere sweeps and sphere overlaps against the world as of the last step, filtered by
// a layer mask and whether triggers count.
#include <algorithm>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

namespace tiptoe {

using namespace physics_detail;

namespace {

// Rays and sweeps longer than this are cut (an infinite ray would make Bullet's maths overflow).
constexpr float kMaxQueryDistance = 1e5f;

bool QueryAccepts(const btBroadphaseProxy* proxy, int32_t mask, bool triggers) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // Layer 3 has group 8, so a mask of 8 lets it through and a mask of 7 gives 0 and rejects it.
    if (!GroupInMask(proxy->m_collisionFilterGroup, mask)) return false;
    if (!triggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
    // An object with an empty shape has no surface to hit.
    return o->getCollisionShape()->getShapeType() != EMPTY_SHAPE_PROXYTYPE;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    int32_t mask = kAllLayers;
    bool triggers = false;
    btVector3 normal{0, 0, 0};
    int child = -1;
    // Replaces Bullet's own group and mask test, so the callback's built-in filter fields play no
    // part.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryAccepts(proxy, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Bullet reads this fraction back to pass over whatever lies farther, so the last result
        // stored is the nearest one.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // For a compound, Bullet passes the child's index as m_triangleIndex, which ColliderAt
        // uses to choose among the body's solids. With -1 it falls back to the first solid.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    int32_t mask = kAllLayers;
    bool triggers = false;
    // Bullet's convex callback keeps no hit object of its own, so null here is what tells
    // SphereCast that nothing was hit.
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
        // Despite the field's name, Bullet gives this point in world space, so unlike the normal
        // it needs no transform.
        point = r.m_hitPointLocal;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
};

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           int32_t layerMask, QueryTriggers triggers) const {
    ++queries_.rays;
    float length = glm::length(direction);
    // The negated comparison also refuses a NaN distance, which a plain <= 0 would let through.
    if (length <= 0.0f || !(maxDistance > 0.0f)) return false;
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    Vec3 dir = direction / length;
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + dir * maxDistance);
    RayCallback cb;
    cb.mask = layerMask;
    cb.triggers = triggers == QueryTriggers::Collide;
    // Triangles facing away from the ray are skipped, so a ray can leave a mesh from inside
    // without hitting it.
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    // Logged before the test, so a miss is recorded too, but a call refused above is not.
    if (workLog_) {
        LoggedWork& w = workLog_->emplace_back();
        w.from = origin;
        w.to = origin + dir * maxDistance;
        w.layerMask = layerMask;
        w.triggers = cb.triggers;
    }
    bullet_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    Collider* c = ColliderAt(cb.m_collisionObject, cb.child);
    // A body without solids has no collider to report, so the hit counts as a miss.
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

// hit.distance is how far the sphere's centre travels, while hit.point lies on the surface
// touched. A sphere of radius 0.5 cast down at a floor 3 below gives a distance of 2.5 and a point
// 3 below the origin.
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
    if (workLog_) {
        LoggedWork& w = workLog_->emplace_back();
        w.kind = LoggedWork::Kind::SphereCast;
        w.from = origin;
        w.to = origin + dir * maxDistance;
        w.radius = radius;
        w.layerMask = layerMask;
        w.triggers = cb.triggers;
    }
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

// Replaces the contents of out, even when the radius is refused, so results of an earlier call
// never linger. Reusing one vector spares the allocation that the overload returning a vector
// makes.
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
            // Bullet may pass the probe on either side, so the collider found is on the side that
            // isn't self, and its child index must come from that same side.
            bool first = w0->getCollisionObject() != self;
            Collider* c = ColliderAt(first ? w0->getCollisionObject() : w1->getCollisionObject(),
                                     first ? index0 : index1);
            // One collider can report several contact points, so it is added only the first time.
            // The search is linear in the number already found.
            if (c && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
            return 0;
        }
    };
    btSphereShape sphere(radius);
    // The probe is never added to the world; it and its shape need to live only until contactTest
    // returns.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    Callback cb;
    cb.mask = layerMask;
    cb.triggers = triggers == QueryTriggers::Collide;
    cb.self = &probe;
    cb.out = &out;
    if (workLog_) {
        LoggedWork& w = workLog_->emplace_back();
        w.kind = LoggedWork::Kind::Overlap;
        w.from = center;
        w.radius = radius;
        w.layerMask = layerMask;
        w.triggers = cb.triggers;
    }
    bullet_->world.contactTest(&probe, cb);
    return out.size();
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, int32_t layerMask,
                                                   QueryTriggers triggers) const {
    std::vector<Collider*> out;
    OverlapSphere(center, radius, out, layerMask, triggers);
    return out;
}

}  // namespace tiptoe
