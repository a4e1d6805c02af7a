/*
 * Supplies a box both as a Bullet shape and as triangles, from one full edge length that is halved
 * for each. Size changes call Refresh, whether they come through SetSize or the registered field.
 */
#include "engine/physics/BoxCollider.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Assign.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/ShapeMesh.h"

namespace tiptoe {

void BoxCollider::Register(TypeBuilder<BoxCollider>& type) {
    type.Base<Collider>();
    type.Field("size", &BoxCollider::size_).ThenCall(&BoxCollider::Refresh);
}

void BoxCollider::SetSize(const Vec3& size) {
    if (AssignIfChanged(size_, size)) Refresh();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const Vec3& scale, bool,
                                                           std::shared_ptr<void>&) const {
    // The absolute value keeps half extents positive under mirroring: size 2 at scale -1.5 gives
    // 1.5.
    Vec3 half = glm::abs(size_ * scale) * 0.5f;
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    // Bullet keeps the margin inside the box; thin boxes (floors, panels) need a smaller one.
    float smallest = std::min({half.x, half.y, half.z});
    // A floor 0.1 thick has a half extent of 0.05 and gets a margin of 0.0125; from a half extent
    // of 0.16 up, 0.04 applies.
    shape->setMargin(std::min(0.04f, 0.25f * smallest));
    return shape;
}

void BoxCollider::LocalTriangles(std::vector<Vec3>& outVertices, std::vector<int>& outIndices) const {
    AppendBoxMesh(center(), glm::abs(size_) * 0.5f, outVertices, outIndices);
}

}  // namespace tiptoe
