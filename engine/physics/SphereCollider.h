#pragma once
// A sphere collider of `radius` around `center`; a non-uniform scale uses its largest axis.
#include "engine/physics/Collider.h"

namespace tiptoe {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    static void Register(TypeBuilder<SphereCollider>& type);

protected:
    ShapeKey Key() const override { return {radius, 0.0f, 0.0f, center.x, center.y, center.z}; }
    std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, bool needConvex,
                                                  std::shared_ptr<void>& data) const override;
    void LocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
};

}  // namespace tiptoe
