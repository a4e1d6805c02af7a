#pragma once
// A collider made of triangles given in local space:
//   {"type": "MeshCollider", "fields": {"vertices": [[0,0,0], [4,0,0], [0,0,4]], "indices": [0, 2, 1]}}
// Three indices make one triangle. A static or kinematic mesh collides as the triangles themselves;
// with `convex` (and always on a moving dynamic body) it collides as the convex hull of its vertices.
// After changing vertices or indices at run time call Refresh().
#include "engine/physics/Collider.h"

namespace tiptoe {

class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    bool convex = false;

    static void Register(TypeBuilder<MeshCollider>& type);

    /// Empty when the mesh is usable, else what is wrong with it (index out of range, count not a multiple of
    /// 3).
    std::string Problem() const;

protected:
    ShapeKey Key() const override {
        return {static_cast<float>(vertices.size()),
                static_cast<float>(indices.size()),
                convex ? 1.0f : 0.0f,
                0.0f,
                0.0f,
                0.0f};
    }
    std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, bool needConvex,
                                                  std::shared_ptr<void>& data) const override;
    void LocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
};

}  // namespace tiptoe
