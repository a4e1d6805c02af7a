#pragma once
// A capsule collider: `height` is the full length including both caps, along the local axis
// `direction` (0 = X, 1 = Y, 2 = Z); a height below twice the radius gives a sphere.
#include "engine/physics/Collider.h"

namespace tiptoe {

class CapsuleCollider : public Collider {
public:
    static void Register(TypeBuilder<CapsuleCollider>& type);

    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    int direction() const { return direction_; }
    void SetDirection(int direction);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, bool needConvex,
                                                  std::shared_ptr<void>& data) const override;
    void LocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace tiptoe
