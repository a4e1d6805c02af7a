#include "engine/physics/PhysicsWorld.h"

// Contacts: the touching pairs read from Bullet's manifolds after a step (only those of objects that
// moved, woke or fell asleep), compared with the pairs of the step before, and the differences handed
// out as trigger and collision events to the components of both objects.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

namespace tiptoe {

using namespace physics_detail;

namespace {

// Contact points closer than this count as touching (Bullet keeps points a little apart too).
constexpr float kContactOffset = 0.01f;

}  // namespace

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

}  // namespace tiptoe
