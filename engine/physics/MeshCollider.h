#pragma once
// A collider made of triangles given in local space:
//   {"type": "MeshCollider", "fields": {"vertices": [[0,0,0], [4,0,0], [0,0,4]], "indices": [0, 2, 1]}}
// Three indices make one triangle. A static or kinematic mesh collides as the triangles themselves;
// with `convex` (and always on a moving dynamic body) it collides as the convex hull of its vertices.
// SetMesh gives vertices and indices together: setting them one at a time rebuilds the collider in
// between, with indices that do not fit the vertices.
#include "engine/physics/Collider.h"

namespace tiptoe {

class MeshCollider : public Collider {
public:
    static void Register(TypeBuilder<MeshCollider>& type);

    const std::vector<Vec3>& vertices() const { return vertices_; }
    void SetVertices(std::vector<Vec3> vertices);
    const std::vector<int>& indices() const { return indices_; }
    void SetIndices(std::vector<int> indices);
    /// Replaces the triangles: vertices and indices at once, rebuilt once.
    void SetMesh(std::vector<Vec3> vertices, std::vector<int> indices);
    bool convex() const { return convex_; }
    void SetConvex(bool convex);

    /// Empty when the mesh is usable, else what is wrong with it (index out of range, count not a multiple of
    /// 3).
    std::string Problem() const;

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, bool needConvex,
                                                  std::shared_ptr<void>& data) const override;
    void LocalTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;

private:
    std::vector<Vec3> vertices_;
    std::vector<int> indices_;
    bool convex_ = false;
};

}  // namespace tiptoe
