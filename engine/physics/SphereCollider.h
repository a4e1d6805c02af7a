#pragma once
// A sphere collider of `radius` around `center`; a non-uniform scale uses its largest axis.
#include "engine/physics/Collider.h"

namespace tiptoe {

class SphereCollider : public Collider {
public:
    static void Register(TypeBuilder<SphereCollider>& type);

    float radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, bool needConvex,
                                                  std::shared_ptr<void>& data) const override;
    void LocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace tiptoe
