#pragma once
// A box collider: `size` is the full edge length on each local axis, around `center`.
#include "engine/physics/Collider.h"

namespace tiptoe {

class BoxCollider : public Collider {
public:
    Vec3 size{1.0f};

    static void Register(TypeBuilder<BoxCollider>& type);

protected:
    ShapeKey Key() const override { return {size.x, size.y, size.z, center.x, center.y, center.z}; }
    std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, bool needConvex,
                                                  std::shared_ptr<void>& data) const override;
    void LocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
};

}  // namespace tiptoe
