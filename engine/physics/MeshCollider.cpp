#include "engine/physics/MeshCollider.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"

namespace tiptoe {

void MeshCollider::Register(TypeBuilder<MeshCollider>& type) {
    type.Base<Collider>();
    type.Field("vertices", &MeshCollider::vertices).ThenCall(&Collider::Refresh);
    type.Field("indices", &MeshCollider::indices).ThenCall(&Collider::Refresh);
    type.Field("convex", &MeshCollider::convex).ThenCall(&Collider::Refresh);
}

std::string MeshCollider::Problem() const {
    if (indices.empty()) return "it has no triangles";
    if (indices.size() % 3 != 0) {
        return std::to_string(indices.size()) + " indices is not a whole number of triangles (3 each)";
    }
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] < 0 || indices[i] >= static_cast<int>(vertices.size())) {
            return "index " + std::to_string(indices[i]) + " (at position " + std::to_string(i) +
                   ") is outside the " + std::to_string(vertices.size()) + " vertices";
        }
    }
    return {};
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const Vec3& scale, bool needConvex,
                                                            std::shared_ptr<void>& data) const {
    if (vertices.empty() && indices.empty()) return nullptr;  // not filled in yet
    if (std::string problem = Problem(); !problem.empty()) {
        Log::Error("MeshCollider on '" + ObjectPath(&Object()) + "': " + problem +
                   "; it collides with nothing");
        return nullptr;
    }
    if (convex || needConvex) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (const Vec3& v : vertices) hull->addPoint(ToBt(v * scale), false);
        hull->recalcLocalAabb();
        return hull;
    }
    auto mesh = std::make_shared<btTriangleMesh>();
    for (size_t i = 0; i < indices.size(); i += 3) {
        mesh->addTriangle(ToBt(vertices[indices[i]] * scale), ToBt(vertices[indices[i + 1]] * scale),
                          ToBt(vertices[indices[i + 2]] * scale));
    }
    auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
    data = mesh;
    return shape;
}

void MeshCollider::LocalTriangles(std::vector<Vec3>& outVertices, std::vector<int>& outIndices) const {
    if (!Problem().empty()) return;
    const int base = static_cast<int>(outVertices.size());
    for (const Vec3& v : vertices) outVertices.push_back(v + center);
    for (int i : indices) outIndices.push_back(base + i);
}

}  // namespace tiptoe
