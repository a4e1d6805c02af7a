/*
 * Keeps each object's pose as local position, rotation and scale, and derives the world pose on
 * demand. World-space setters convert their value into the parent's space and go through the local
 * setters, so the local pose is the only source. The world matrix is rebuilt in LocalToWorld when
 * it is marked dirty, pulling the ancestors' matrices up to date on the way. TransformChanges
 * collects watched Transforms as they change and hands them over in a batch through Take.
 */
#include "engine/core/Transform.h"

#include <cmath>

#include "engine/core/GameObject.h"

namespace tiptoe {

void TransformChanges::Watch(Transform& t) {
    if (t.changes_ && t.changes_ != this) return;  // one gatherer per Transform
    t.changes_ = this;
    t.propagates_ = true;
    ++t.watchers_;
}

void TransformChanges::Unwatch(Transform& t) {
    // Only the last Unwatch goes past this line: with two watches, the first call leaves watchers_
    // at 1 and returns.
    if (t.changes_ != this || t.watchers_ == 0 || --t.watchers_ > 0) return;
    // The slot is blanked rather than erased, because the others on the list remember their index:
    // dropping B from A, B, C leaves C valid at slot 2. Whoever calls Take must therefore skip
    // null entries.
    if (t.gathered_) changed_[t.gatheredSlot_] = nullptr;
    t.gathered_ = false;
    t.changes_ = nullptr;
    t.propagates_ = t.hasChildren_;
}

void TransformChanges::Take(std::vector<Transform*>& out) {
    out.clear();
    std::swap(out, changed_);
    for (Transform* t : out) {
        if (t) t->gathered_ = false;
    }
}

void TransformChanges::SetPoseUngathered(Transform& t, const Vec3& position, const Quat* rotation) {
    const bool was = t.gathered_;
    // Posing as already gathered makes NoteChange skip this Transform. The former value is put
    // back afterwards, so one that was on the list for another change stays there.
    t.gathered_ = true;
    t.SetPosition(position);
    if (rotation) t.SetRotation(*rotation);
    t.gathered_ = was;
}

void Transform::Gather() {
    gathered_ = true;
    // The size before the push is the index this Transform is about to get; Unwatch uses it to
    // find the entry.
    gatheredSlot_ = static_cast<uint32_t>(changes_->changed_.size());
    changes_->changed_.push_back(this);
}

void Transform::Propagate() {
    NoteChange();
    if (hasChildren_) MarkChildrenDirty();
}

void Transform::CheckRotation() const {
    const Quat& r = localRotation_;
    float lengthSquared = r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w;
    bool unit = lengthSquared > 1.0f - 1e-5f && lengthSquared < 1.0f + 1e-5f;
    // Only a noticeable drift pays for the square root: a length of 1.001 squares to about 1.002,
    // outside the 1e-5 band, and is normalised.
    if (!unit) localRotation_ = glm::normalize(r);
    rotationUnchecked_ = false;
}

void Transform::MarkChildrenDirty() {
    for (auto& child : owner_.Children()) child->GetTransform().MarkDirty();
}

Transform* Transform::Parent() const {
    GameObject* p = owner_.Parent();
    return p ? &p->GetTransform() : nullptr;
}

const Mat4& Transform::LocalToWorld() const {
    if (dirty_) {
        // Read right to left: scale, then rotate, then translate. With scale 2, no rotation and
        // position (1,0,0), the local point (1,0,0) goes to (2,0,0) and then (3,0,0).
        Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(LocalRotation()) *
                     glm::scale(Mat4(1.0f), localScale_);
        Transform* parent = Parent();
        world_ = parent ? parent->LocalToWorld() * local : local;
        dirty_ = false;
    }
    return world_;
}

Vec3 Transform::Position() const { return Vec3(LocalToWorld()[3]); }

void Transform::SetPosition(const Vec3& world) {
    Transform* parent = Parent();
    // With an unrotated parent at (5,0,0) scaled by 2, the world point (9,0,0) is stored as local
    // (2,0,0).
    SetLocalPosition(parent ? parent->InverseTransformPoint(world) : world);
}

Quat Transform::Rotation() const {
    Transform* parent = Parent();
    return parent ? parent->Rotation() * LocalRotation() : LocalRotation();
}

void Transform::SetRotation(const Quat& world) {
    Transform* parent = Parent();
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * world : world);
}

Vec3 Transform::LossyScale() const {
    Transform* parent = Parent();
    return parent ? parent->LossyScale() * localScale_ : localScale_;
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
    Vec3 dir = worldTarget - Position();
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(LookRotation(dir, worldUp));
}

void Transform::Translate(const Vec3& delta, bool worldSpace) {
    // A local delta is turned by the world rotation but not scaled, so the distance moved is the
    // same under a scaled parent.
    Vec3 worldDelta = worldSpace ? delta : Rotation() * delta;
    SetPosition(Position() + worldDelta);
}

void Transform::Rotate(const Vec3& eulerDegrees, bool worldSpace) {
    Quat r = QuatFromEuler(eulerDegrees);
    if (worldSpace) {
        // Multiplying on the left turns about the world axes; on the right, as below, about the
        // object's own axes.
        SetRotation(r * Rotation());
    } else {
        SetLocalRotation(LocalRotation() * r);
    }
}

}  // namespace tiptoe
