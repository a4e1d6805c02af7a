#pragma once
// A box collider: `size` is the full edge length on each local axis, around `center`.
#include "engine/physics/Collider.h"

namespace tiptoe {

class BoxCollider : public Collider {
public:
    static void Register(TypeBuilder<BoxCollider>& type);

    const Vec3& size() const { return size_; }
    void SetSize(const Vec3& size);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, bool needConvex,
                                                  std::shared_ptr<void>& data) const override;
    void LocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;

private:
    Vec3 size_{1.0f};
};

}  // namespace tiptoe
