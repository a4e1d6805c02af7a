#pragma once
// Draws a mesh at its object's transform with a colour and an optional texture. The mesh is a primitive
// ("box", "plane", "quad", "sphere", "cylinder", "capsule") or a content path ("meshes/face.json").
// Blend-shape weights (0 to 100) deform meshes that have shapes (faces); SkinnedMeshRenderer is the same
// component under the name game code uses for such meshes.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SubsystemMember.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Renderer.h"

namespace tiptoe {

class Mesh;

class MeshRenderer : public SubsystemMember<Renderer, MeshRenderer> {
public:
    static void Register(TypeBuilder<MeshRenderer>& type);

    /// Primitive name or content path of the mesh.
    std::string mesh = "box";
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Content path of a PNG (empty: plain colour).
    std::string texture;
    /// Content path of a tangent-space normal map (empty: the surface is smooth); 128 means straight out.
    std::string normalMap;
    /// Texture repeats across the mesh (u, v).
    Vec2 tiling{1.0f, 1.0f};
    bool castShadows = true;
    /// Set by StaticBatch on the meshes it made, which never move: the sun's shadow map keeps them drawn
    /// from frame to frame instead of drawing them again each time (not a scene file field).
    bool staticBatched = false;
    /// Weights of the mesh's blend shapes, 0 to 100, by shape index.
    std::vector<float> blendShapeWeights;

    /// Sets the weight of blend shape `index`, clamped to 0..100.
    void SetBlendShapeWeight(int index, float weight);
    /// Weight of blend shape `index` (0 for shapes never set).
    float GetBlendShapeWeight(int index) const;
    /// Bumped when a weight changes, so the renderer re-blends only then.
    unsigned BlendVersion() const { return blendVersion_; }

    void SetMesh(std::string name) { mesh = std::move(name); }
    /// Draws a mesh made in code (a merged batch); `mesh` then reads "code:" and the mesh's name.
    void SetSharedMesh(std::shared_ptr<const Mesh> made);
    void SetColor(const Vec4& c) { color = c; }

    void OnEnable() override;

    // ---- kept by the renderer ----
    std::shared_ptr<const Mesh> resolvedMesh;
    std::string resolvedName;  // the `mesh` value resolvedMesh was made from
    int rendererSlot = -1;
    int roomId = -1;  // the room it is filed under (RenderRoom above it when enabled), -1 for none

private:
    unsigned blendVersion_ = 0;
};

class SkinnedMeshRenderer : public MeshRenderer {
public:
    static void Register(TypeBuilder<SkinnedMeshRenderer>& type);
};

}  // namespace tiptoe
