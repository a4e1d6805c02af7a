#pragma once
// Position, rotation and scale of a GameObject relative to its parent, with the world pose cached.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace tiptoe {

class GameObject;
class Transform;

/// Gathers the Transforms whose world pose (or whose object's layer) changed, for a subsystem that
/// mirrors some of them (the physics world): it watches the ones it mirrors and takes the changed ones
/// once a step instead of comparing every one. A Transform is gathered once until taken, and belongs to
/// at most one gatherer; the subsystem lets go of every Transform before the gatherer goes.
class TransformChanges {
public:
    TransformChanges() = default;
    TransformChanges(const TransformChanges&) = delete;
    TransformChanges& operator=(const TransformChanges&) = delete;

    /// Counted: a Transform watched twice is let go by the second Unwatch.
    void Watch(Transform& t);
    void Unwatch(Transform& t);
    /// The gathered Transforms go into `out` (its old contents are dropped); gathering starts afresh.
    void Take(std::vector<Transform*>& out);
    /// Sets a watched Transform's world pose without gathering it (its children still are): the
    /// subsystem's own write-back of what it already knows.
    void SetPoseUngathered(Transform& t, const Vec3& position, const Quat* rotation);

private:
    friend class Transform;
    std::vector<Transform*> changed_;  // nullptr where a Transform was let go before the take
};

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& Object() const { return owner_; }

    // The local setters are inline (defined at the end of GameObject.h): per-frame code calls them for
    // hundreds of objects.
    const Vec3& LocalPosition() const { return localPosition_; }
    inline void SetLocalPosition(const Vec3& p);
    const Quat& LocalRotation() const {
        if (rotationUnchecked_) CheckRotation();
        return localRotation_;
    }
    inline void SetLocalRotation(const Quat& r);
    const Vec3& LocalScale() const { return localScale_; }
    inline void SetLocalScale(const Vec3& s);
    /// Local Euler angles in degrees (see QuatFromEuler for the order).
    Vec3 LocalEulerAngles() const { return EulerFromQuat(LocalRotation()); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }

    /// World-space pose.
    Vec3 Position() const;
    void SetPosition(const Vec3& world);
    Quat Rotation() const;
    void SetRotation(const Quat& world);
    Vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }
    /// Scale in world space, ignoring skew.
    Vec3 LossyScale() const;

    Vec3 Forward() const { return Rotation() * Axis::Forward; }
    Vec3 Right() const { return Rotation() * Axis::Right; }
    Vec3 Up() const { return Rotation() * Axis::Up; }

    /// Turns so that Forward points at the world point.
    void LookAt(const Vec3& worldTarget, const Vec3& worldUp = Axis::Up);
    void Translate(const Vec3& delta, bool worldSpace = false);
    void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);

    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    Vec3 TransformPoint(const Vec3& local) const { return Vec3(LocalToWorld() * Vec4(local, 1)); }
    Vec3 InverseTransformPoint(const Vec3& world) const { return Vec3(WorldToLocal() * Vec4(world, 1)); }
    Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(Rotation()) * world; }

    /// Parent's transform, or nullptr for a root object.
    Transform* Parent() const;

    /// Bumped whenever the world pose changes; lets physics and rendering skip unchanged objects.
    unsigned Version() const { return version_; }

private:
    friend class GameObject;
    friend class World;
    friend class TransformChanges;
    inline void MarkDirty();
    /// What MarkDirty does beyond its own flags: gather the change, mark the children.
    void Propagate();
    void MarkChildrenDirty();
    void SetHasChildren(bool has) {
        hasChildren_ = has;
        propagates_ = has || changes_;
    }
    /// Normalises a rotation set with a drifted length (most come in unit length already).
    void CheckRotation() const;
    /// Puts a watched Transform on its gatherer's list (once until taken).
    void NoteChange() {
        if (changes_ && !gathered_) Gather();
    }
    void Gather();

    // Hot fields first, in one cache line when the Transform starts a GameObject's fields: per-frame
    // code touches the local pose and the flags, rarely the owner or the cached matrix.
    unsigned version_ = 0;
    mutable bool dirty_ = true;
    // Set with the rotation, checked when it is read: an update that only sets a rotation per frame
    // does not pay for the length check.
    mutable bool rotationUnchecked_ = false;
    bool hasChildren_ = false;  // kept by GameObject; spares a look at the children in MarkDirty
    bool gathered_ = false;     // on changes_'s list
    bool propagates_ = false;   // hasChildren_ or watched by changes_: the one flag MarkDirty tests
    TransformChanges* changes_ = nullptr;
    Vec3 localPosition_{0.0f};
    mutable Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    GameObject& owner_;
    uint32_t watchers_ = 0;      // watches by changes_
    uint32_t gatheredSlot_ = 0;  // index in changes_'s list while gathered_
    mutable Mat4 world_{1.0f};
};

}  // namespace tiptoe

// The inline members above need GameObject.
#include "engine/core/GameObject.h"
