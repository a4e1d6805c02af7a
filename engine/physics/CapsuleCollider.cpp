/*
 * Builds a Bullet capsule from a radius, a full height and an axis. A changed setting goes through
 * Refresh, which has the physics world rebuild the collider and call CreateShape with the world
 * scale. LocalTriangles gives an unscaled surface mesh, which AppendTriangles moves into world
 * space.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Assign.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/ShapeMesh.h"

namespace tiptoe {

void CapsuleCollider::Register(TypeBuilder<CapsuleCollider>& type) {
    type.Base<Collider>();
    type.Field("radius", &CapsuleCollider::radius_).ThenCall(&CapsuleCollider::Refresh);
    type.Field("height", &CapsuleCollider::height_).ThenCall(&CapsuleCollider::Refresh);
    type.Field("direction", &CapsuleCollider::direction_).ThenCall(&CapsuleCollider::Refresh);
}

void CapsuleCollider::SetRadius(float radius) {
    if (AssignIfChanged(radius_, radius)) Refresh();
}

void CapsuleCollider::SetHeight(float height) {
    if (AssignIfChanged(height_, height)) Refresh();
}

void CapsuleCollider::SetDirection(int direction) {
    if (AssignIfChanged(direction_, direction)) Refresh();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const Vec3& scale, bool,
                                                               std::shared_ptr<void>&) const {
    int axis = direction_;
    if (axis < 0 || axis > 2) {
        Log::Warning("CapsuleCollider on '" + ObjectPath(&Object()) + "': direction " +
                     std::to_string(direction_) + " is not 0 (X), 1 (Y) or 2 (Z); using Y");
        axis = 1;
    }
    Vec3 s = glm::abs(scale);
    // The radius takes the larger scale of the two axes across the capsule. Bullet's height leaves
    // out the caps, so two radii come off the full height. Along Y, radius 0.5, height 2 and scale
    // (1, 2, 3) give r = 1.5 and straight = 4 - 3 = 1.
    float r = std::abs(radius_) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float straight = std::max(0.0f, std::abs(height_) * s[axis] - 2.0f * r);
    switch (axis) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(r, straight);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(r, straight);
        default:
            return std::make_unique<btCapsuleShape>(r, straight);
    }
}

void CapsuleCollider::LocalTriangles(std::vector<Vec3>& outVertices, std::vector<int>& outIndices) const {
    float r = std::abs(radius_);
    // Radius 0.5 and height 2 give 0.5 here; zero leaves a sphere.
    float halfStraight = std::max(0.0f, std::abs(height_) * 0.5f - r);
    AppendCapsuleMesh(center(), r, halfStraight, std::clamp(direction_, 0, 2), outVertices, outIndices);
}

}  // namespace tiptoe
