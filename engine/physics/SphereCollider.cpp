/*
 * Gives the collider base a sphere as a Bullet shape with the scale applied and as an unscaled
 * triangle mesh, both from the radius's absolute value.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Assign.h"
#include "engine/physics/ShapeMesh.h"

namespace tiptoe {

void SphereCollider::Register(TypeBuilder<SphereCollider>& type) {
    type.Base<Collider>();
    type.Field("radius", &SphereCollider::radius_).ThenCall(&SphereCollider::Refresh);
}

void SphereCollider::SetRadius(float radius) {
    if (AssignIfChanged(radius_, radius)) Refresh();
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const Vec3& scale, bool,
                                                              std::shared_ptr<void>&) const {
    Vec3 s = glm::abs(scale);
    // Radius 0.5 at scale (1, -3, 2) gives 0.5 × 3 = 1.5; a mirrored axis counts by its size.
    return std::make_unique<btSphereShape>(std::abs(radius_) * std::max({s.x, s.y, s.z}));
}

void SphereCollider::LocalTriangles(std::vector<Vec3>& outVertices, std::vector<int>& outIndices) const {
    // With no straight part the capsule closes into a sphere.
    AppendCapsuleMesh(center(), std::abs(radius_), 0.0f, 1, outVertices, outIndices);
}

}  // namespace tiptoe
