#pragma once
// A capsule collider: `height` is the full length including both caps, along the local axis
// `direction` (0 = X, 1 = Y, 2 = Z); a height below twice the radius gives a sphere.
#include "engine/physics/Collider.h"

namespace tiptoe {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    static void Register(TypeBuilder<CapsuleCollider>& type);

protected:
    ShapeKey Key() const override {
        return {radius, height, static_cast<float>(direction), center.x, center.y, center.z};
    }
    std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, bool needConvex,
                                                  std::shared_ptr<void>& data) const override;
    void LocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
};

}  // namespace tiptoe
