/*
 * Turns a list of vertices and indices into a Bullet shape: a convex hull, or a triangle mesh with
 * a search tree. The setters rebuild the collider through Refresh when the data differs. Problem
 * checks that data, and both CreateShape and LocalTriangles depend on it before they index the
 * vertices.
 */
#include "engine/physics/MeshCollider.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Assign.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"

namespace tiptoe {

void MeshCollider::Register(TypeBuilder<MeshCollider>& type) {
    type.Base<Collider>();
    type.Field("vertices", &MeshCollider::vertices_).ThenCall(&MeshCollider::Refresh);
    type.Field("indices", &MeshCollider::indices_).ThenCall(&MeshCollider::Refresh);
    type.Field("convex", &MeshCollider::convex_).ThenCall(&MeshCollider::Refresh);
}

void MeshCollider::SetVertices(std::vector<Vec3> vertices) {
    if (AssignIfChanged(vertices_, std::move(vertices))) Refresh();
}

void MeshCollider::SetIndices(std::vector<int> indices) {
    if (AssignIfChanged(indices_, std::move(indices))) Refresh();
}

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> indices) {
    // Comparing both lists first avoids a costly rebuild when the same mesh is set again.
    if (vertices == vertices_ && indices == indices_) return;
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    Refresh();
}

void MeshCollider::SetConvex(bool convex) {
    if (AssignIfChanged(convex_, convex)) Refresh();
}

std::string MeshCollider::Problem() const {
    if (indices_.empty()) return "it has no triangles";
    if (indices_.size() % 3 != 0) {
        return std::to_string(indices_.size()) + " indices is not a whole number of triangles (3 each)";
    }
    // With 3 vertices the valid indices are 0 to 2, so an index of 3 is reported.
    for (size_t i = 0; i < indices_.size(); ++i) {
        if (indices_[i] < 0 || indices_[i] >= static_cast<int>(vertices_.size())) {
            return "index " + std::to_string(indices_[i]) + " (at position " + std::to_string(i) +
                   ") is outside the " + std::to_string(vertices_.size()) + " vertices";
        }
    }
    return {};
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const Vec3& scale, bool needConvex,
                                                            std::shared_ptr<void>& data) const {
    if (vertices_.empty() && indices_.empty()) return nullptr;  // not filled in yet
    // The hull path uses the vertices alone, but it too needs indices that pass this check.
    if (std::string problem = Problem(); !problem.empty()) {
        Log::Error("MeshCollider on '" + ObjectPath(&Object()) + "': " + problem +
                   "; it collides with nothing");
        return nullptr;
    }
    if (convex_ || needConvex) {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds update, which recalcLocalAabb then does once for the
        // whole hull.
        for (const Vec3& v : vertices_) hull->addPoint(ToBt(v * scale), false);
        hull->recalcLocalAabb();
        return hull;
    }
    auto mesh = std::make_shared<btTriangleMesh>();
    for (size_t i = 0; i < indices_.size(); i += 3) {
        mesh->addTriangle(ToBt(vertices_[indices_[i]] * scale), ToBt(vertices_[indices_[i + 1]] * scale),
                          ToBt(vertices_[indices_[i + 2]] * scale));
    }
    auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
    // The Bullet shape keeps a plain pointer to the mesh and does not own it, so `data` must hold
    // the mesh for as long as the shape exists.
    data = mesh;
    return shape;
}

void MeshCollider::LocalTriangles(std::vector<Vec3>& outVertices, std::vector<int>& outIndices) const {
    if (!Problem().empty()) return;
    const int base = static_cast<int>(outVertices.size());
    // The center is added here because CreateShape leaves it out; on the Bullet side it goes into
    // the pose.
    for (const Vec3& v : vertices_) outVertices.push_back(v + center());
    for (int i : indices_) outIndices.push_back(base + i);
}

}  // namespace tiptoe
