#pragma once
// Base of the collider components (box, sphere, capsule, mesh). A collider joins the physics world while
// it is enabled and its object is active:
//   - a solid collider on an object with a Rigidbody, or on a child object below one (down to the next
//     Rigidbody), becomes part of that body's shape (a compound, each part placed where its object is);
//   - any other collider is a Bullet object of its own that follows its Transform: static when no
//     Rigidbody is above it, otherwise it moves with that body (triggers on the body or its children).
// Fields may be edited at run time. Edits from scene files and scripts (`set`), and edits in the first
// steps after the collider joins (code that sets up a new collider), apply at the next step; code that
// edits a collider later calls Refresh(), which rebuilds it at once (an edit made without it is still
// found, a few colliders a step, applied late and warned about).
//
// Scene files: {"type": "BoxCollider", "fields": {"size": [1, 2, 1], "center": [0, 1, 0],
//               "isTrigger": true, "friction": 0.6, "restitution": 0}}
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

class btCollisionShape;
class btCollisionObject;

namespace tiptoe {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    /// Reports overlaps (OnTriggerEnter/Exit) instead of colliding.
    bool isTrigger = false;
    /// Offset of the shape from the object's origin, in local space (not used by MeshCollider).
    Vec3 center{0.0f};
    /// Surface material; a contact uses the lower friction and the lower restitution of its two colliders.
    float friction = 0.6f;
    float restitution = 0.0f;

    static void Register(TypeBuilder<Collider>& type);
    ~Collider() override;

    void OnEnable() override;
    void OnDisable() override;

    /// The Rigidbody on this object or the nearest one above it, when it is in the physics world.
    Rigidbody* AttachedRigidbody() const { return body_; }
    /// True while the collider takes part in the physics world.
    bool InWorld() const { return physics_ != nullptr; }
    /// Rebuilds the collider from its fields now: after code edits them (or data such as mesh vertices).
    void Refresh();

    /// Appends the collider's surface in world space as triangles (navigation bakes, debug drawing).
    void AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const;

protected:
    // Out of line: the Bullet members are incomplete types here.
    Collider();

    /// The shape's parameters, compared at each step to notice edits.
    using ShapeKey = std::array<float, 6>;
    virtual ShapeKey Key() const = 0;
    /// A Bullet shape for the current fields at the object's world scale (convex when asked, for moving
    /// bodies); nullptr, after logging why, when the fields describe no usable shape. Data the shape
    /// refers to goes into `data`, which lives as long as the shape.
    virtual std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, bool needConvex,
                                                          std::shared_ptr<void>& data) const = 0;
    /// The shape's surface as triangles in the object's local space (with `center` applied).
    virtual void LocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const = 0;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    // The values last applied, next to the fields: compared with them every step.
    ShapeKey appliedKey_{};
    bool appliedTrigger_ = false;
    float appliedFriction_ = 0.0f;
    float appliedRestitution_ = 0.0f;
    PhysicsWorld* physics_ = nullptr;
    Rigidbody* body_ = nullptr;        // the rigidbody this collider belongs to
    bool merged_ = false;              // part of body_'s own shape (else it has object_)
    int compoundIndex_ = -1;           // child index in the body's compound shape
    Vec3 appliedOffset_{0.0f};         // a merged part's pose in its body's frame (unscaled)
    Quat appliedTurn_{1.0f, 0.0f, 0.0f, 0.0f};
    std::shared_ptr<void> shapeData_;  // declared before shape_ so that it outlives it
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;
    int slot_ = -1;            // index in the world's collider list
    uint32_t id_ = 0;          // stable order of contact events
    uint32_t generation_ = 0;  // bumped at every join, so stale events are dropped
    unsigned syncedVersion_ = 0;
    uint64_t joinedStep_ = 0;     // the physics world's step count when it joined
    bool warnedLateEdit_ = false;  // an edit without Refresh was reported
    int appliedLayer_ = 0;
    Vec3 appliedScale_{1.0f};
};

}  // namespace tiptoe
