#pragma once
// Triangle meshes on the CPU side: procedural primitives and simple authored meshes from content files.
// The renderer uploads them on first use; headless runs never touch them.
//
// A mesh file (content/meshes/*.json), flat number lists, counter-clockwise front faces:
//   {"vertices": [x, y, z, ...], "normals": [...], "uvs": [u, v, ...], "colors": [r, g, b, a, ...],
//    "indices": [0, 1, 2, ...],
//    "blendShapes": [{"name": "Smile", "offsets": [dx, dy, dz, ...], "normalOffsets": [...]}]}
// "normals", "uvs", "colors", "normalOffsets" may be left out (normals are then computed from the faces,
// colours are white).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace tiptoe {

/// One blend shape: offsets added to every vertex, scaled by weight / 100.
struct BlendShape {
    std::string name;
    std::vector<Vec3> offsets;
    std::vector<Vec3> normalOffsets;  // empty, or one per vertex
};

class Mesh {
public:
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    /// Per-vertex sRGB colour multiplied with the renderer's colour; empty: white.
    std::vector<Vec4> colors;
    std::vector<uint32_t> indices;
    std::vector<BlendShape> blendShapes;

    /// Centre and radius of a sphere holding every vertex (and every blend-shape extreme).
    Vec3 boundsCenter{0.0f};
    float boundsRadius = 0.0f;
    /// Half the size of the box round boundsCenter that holds them (the sphere is round this box).
    Vec3 boundsHalfSize{0.0f};

    /// Computes smooth normals from the faces (for meshes authored without them).
    void ComputeNormals();
    /// Recomputes boundsCenter, boundsRadius and boundsHalfSize.
    void ComputeBounds();
    /// Positions and normals with the blend shapes applied at the given weights (0..100 each).
    void Blend(const std::vector<float>& weights, std::vector<Vec3>& positionsOut,
               std::vector<Vec3>& normalsOut) const;
};

/// Floats per vertex as the renderer uploads it: position 3, normal 3, uv 2, tangent 4 (w: handedness),
/// colour 4.
inline constexpr int kVertexFloats = 16;
/// The mesh's vertices in upload order, with tangents worked out from the uvs; `positions` and `normals`
/// replace the mesh's own when given (blend shapes applied).
void InterleaveVertices(const Mesh& mesh, const std::vector<Vec3>* positions, const std::vector<Vec3>* normals,
                        std::vector<float>& out);

namespace Primitives {
/// Unit cube centred on the origin (1 x 1 x 1).
Mesh Box();
/// 10 x 10 plane in XZ facing +Y (like common engines' default plane).
Mesh Plane();
/// 1 x 1 square in XY facing +Z.
Mesh Quad();
/// Sphere of diameter 1.
Mesh Sphere(int rings = 16, int segments = 24);
/// Cylinder of diameter 1 and height 2, along Y.
Mesh Cylinder(int segments = 24);
/// Capsule of diameter 1 and height 2, along Y.
Mesh Capsule(int rings = 8, int segments = 24);
}  // namespace Primitives

/// Parses mesh file text; nullptr with `error` naming the file and what is wrong.
std::shared_ptr<const Mesh> ParseMesh(const std::string& file, const std::string& text, std::string& error);

/// Meshes by name: a primitive ("box", "plane", "sphere", "cylinder", "capsule", "quad") or a content path
/// ("meshes/face.json"), loaded once. A file that cannot be used is reported once and stays missing.
class MeshLibrary {
public:
    explicit MeshLibrary(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {}
    const std::filesystem::path& ContentRoot() const { return root_; }
    /// Reads files from another content folder from now on (what was loaded is forgotten).
    void SetContentRoot(std::filesystem::path root);
    /// The mesh of that name, or nullptr (reported once) when it cannot be made.
    std::shared_ptr<const Mesh> Get(const std::string& name);

private:
    std::filesystem::path root_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const Mesh>> cache_;
};

}  // namespace tiptoe
