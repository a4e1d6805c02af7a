/*
 * Passes edits of the shared collider settings on to the physics world. A change of trigger state
 * or center rebuilds the collider, while friction and restitution are written to the existing
 * Bullet object. Both paths do nothing while physics_ is null, so the fields wait for the next
 * join.
 */
#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Assign.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace tiptoe {

void Collider::Register(TypeBuilder<Collider>& type) {
    type.Field("isTrigger", &Collider::isTrigger_).ThenCall(&Collider::Refresh);
    type.Field("center", &Collider::center_).ThenCall(&Collider::Refresh);
    type.Field("friction", &Collider::friction_).ThenCall(&Collider::MaterialEdited);
    type.Field("restitution", &Collider::restitution_).ThenCall(&Collider::MaterialEdited);
}

Collider::Collider() = default;

Collider::~Collider() {
    // Remove clears physics_ before it rebuilds a body, so the rebuild does not gather this
    // half-destroyed collider and call its CreateShape.
    if (physics_) physics_->Remove(*this);
}

void Collider::Refresh() {
    if (physics_) physics_->RefreshCollider(*this);
}

void Collider::MaterialEdited() {
    if (physics_) physics_->ApplyMaterial(*this);
}

void Collider::SetIsTrigger(bool isTrigger) {
    if (AssignIfChanged(isTrigger_, isTrigger)) Refresh();
}

void Collider::SetCenter(const Vec3& center) {
    if (AssignIfChanged(center_, center)) Refresh();
}

void Collider::SetFriction(float friction) {
    if (AssignIfChanged(friction_, friction)) MaterialEdited();
}

void Collider::SetRestitution(float restitution) {
    if (AssignIfChanged(restitution_, restitution)) MaterialEdited();
}

void Collider::AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    std::vector<Vec3> local;
    std::vector<int> localIndices;
    LocalTriangles(local, localIndices);
    const Mat4& toWorld = GetTransform().LocalToWorld();
    // Local indices shift past the vertices already in the list: with 8 present, local index 2
    // becomes 10.
    const int base = static_cast<int>(vertices.size());
    for (const Vec3& v : local) vertices.push_back(Vec3(toWorld * Vec4(v, 1.0f)));
    for (int i : localIndices) indices.push_back(base + i);
}

}  // namespace tiptoe
