#pragma once
// What the files of the physics world share, and nothing outside engine/physics includes: how our
// Bullet objects are marked, the layer groups, the Bullet world itself and the bodies' motion states.
#include <cstdint>
#include <utility>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsWorld.h"

namespace tiptoe {

namespace physics_detail {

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
inline bool Moving(const btCollisionObject* o) {
    return !o || o->isActive() || (o->getUserIndex2() & kRecentBit);
}

inline int GroupOf(int layer) {
    return static_cast<int>(1u << static_cast<unsigned>(layer & 31));
}
inline int LayerOfGroup(int group) {
    return group ? __builtin_ctz(static_cast<unsigned>(group)) : 0;
}

// The layer test applied to a proxy's group, which holds 1 << layer.
inline bool GroupInMask(int group, int32_t mask) {
    return static_cast<int32_t>(static_cast<uint32_t>(mask) & static_cast<uint32_t>(group)) > 0;
}

inline uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

}  // namespace physics_detail

struct PhysicsWorld::Bullet {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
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

}  // namespace tiptoe
