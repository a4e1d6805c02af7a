#pragma once
// What OnCollisionEnter receives: the contact seen from the receiving object's side.
#include "engine/core/Math.h"

namespace tiptoe {

class GameObject;
class Collider;
class Rigidbody;

struct Collision {
    /// The object of the collider that was hit.
    GameObject* other = nullptr;
    /// The receiving side's collider, and the other side's.
    Collider* collider = nullptr;
    Collider* otherCollider = nullptr;
    /// The other side's rigidbody, or nullptr when it is static.
    Rigidbody* otherRigidbody = nullptr;
    /// Speed of the two bodies relative to each other just before they met (m/s).
    float relativeSpeed = 0.0f;
    /// Deepest contact point in world space, and the contact normal pointing from the other side
    /// towards the receiving side.
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
};

}  // namespace tiptoe
