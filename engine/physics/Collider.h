#pragma once
// Base of the collider components (box, sphere, capsule, mesh). A collider joins the physics world while
// it is enabled and its object is active:
//   - a solid collider on an object with a Rigidbody, or on a child object below one (down to the next
//     Rigidbody), becomes part of that body's shape (a compound, each part placed where its object is);
//   - any other collider is a Bullet object of its own that follows its Transform: static when no
//     Rigidbody is above it, otherwise it moves with that body (triggers on the body or its children).
// Settings are properties (`size()`, `SetSize`): a setter, a scene file or a script's `set` rebuilds the
// collider in the physics world at once (friction and restitution change without a rebuild); a collider
// not in the world keeps the value for when it joins.
//
// Scene files: {"type": "BoxCollider", "fields": {"size": [1, 2, 1], "center": [0, 1, 0],
//               "isTrigger": true, "friction": 0.6, "restitution": 0}}
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SubsystemMember.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsWorld.h"

class btCollisionShape;
class btCollisionObject;

namespace tiptoe {

class Rigidbody;

class Collider : public SubsystemMember<PhysicsWorld, Collider> {
public:
    static void Register(TypeBuilder<Collider>& type);
    ~Collider() override;


    /// The Rigidbody on this object or the nearest one above it, when it is in the physics world.
    Rigidbody* AttachedRigidbody() const { return body_; }
    /// True while the collider takes part in the physics world.
    bool InWorld() const { return physics_ != nullptr; }

    /// Reports overlaps (OnTriggerEnter/Exit) instead of colliding.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool isTrigger);
    /// Offset of the shape from the object's origin, in local space (not used by MeshCollider).
    const Vec3& center() const { return center_; }
    void SetCenter(const Vec3& center);
    /// Surface material; a contact uses the lower friction and the lower restitution of its two colliders.
    /// A body made of several colliders takes the material of its first one.
    float friction() const { return friction_; }
    void SetFriction(float friction);
    float restitution() const { return restitution_; }
    void SetRestitution(float restitution);

    /// Appends the collider's surface in world space as triangles (navigation bakes, debug drawing).
    void AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const;

protected:
    // Out of line: the Bullet members are incomplete types here.
    Collider();

    /// Rebuilds the collider in the physics world from its settings (the setters call it).
    void Refresh();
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

    /// Gives the Bullet object the collider's friction and restitution.
    void MaterialEdited();

    bool isTrigger_ = false;
    Vec3 center_{0.0f};
    float friction_ = 0.6f;
    float restitution_ = 0.0f;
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
    int appliedLayer_ = 0;
    Vec3 appliedScale_{1.0f};
};

}  // namespace tiptoe
