#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace tiptoe {

void Collider::Register(TypeBuilder<Collider>& type) {
    type.Field("isTrigger", &Collider::isTrigger).ThenCall(&Collider::Refresh);
    type.Field("center", &Collider::center).ThenCall(&Collider::Refresh);
    type.Field("friction", &Collider::friction).ThenCall(&Collider::Refresh);
    type.Field("restitution", &Collider::restitution).ThenCall(&Collider::Refresh);
}

Collider::Collider() = default;

Collider::~Collider() {
    if (physics_) physics_->RemoveCollider(*this);
}

void Collider::OnEnable() {
    if (PhysicsWorld* physics = GetWorld().Get<PhysicsWorld>()) physics->AddCollider(*this);
}

void Collider::OnDisable() {
    if (physics_) physics_->RemoveCollider(*this);
}

void Collider::Refresh() {
    if (physics_) physics_->RefreshCollider(*this);
}

void Collider::AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    std::vector<Vec3> local;
    std::vector<int> localIndices;
    LocalTriangles(local, localIndices);
    const Mat4& toWorld = GetTransform().LocalToWorld();
    const int base = static_cast<int>(vertices.size());
    for (const Vec3& v : local) vertices.push_back(Vec3(toWorld * Vec4(v, 1.0f)));
    for (int i : localIndices) indices.push_back(base + i);
}

}  // namespace tiptoe
