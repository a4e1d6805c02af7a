/*
 * Stores what a mesh is drawn with and counts changes to its blend weights. Weight changes made
 * through SetBlendShapeWeight raise blendVersion_, as does enabling, so comparing versions shows
 * whether blended vertices are out of date.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace tiptoe {

void MeshRenderer::Register(TypeBuilder<MeshRenderer>& type) {
    type.Field("mesh", &MeshRenderer::mesh)
        .NamesFile()
        .Field("color", &MeshRenderer::color)
        .Field("texture", &MeshRenderer::texture)
        .NamesFile()
        .Field("normalMap", &MeshRenderer::normalMap)
        .NamesFile()
        .Field("tiling", &MeshRenderer::tiling)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Field("blendShapeWeights", &MeshRenderer::blendShapeWeights);
    type.Operation("SetMesh", &MeshRenderer::SetMesh);
}

void SkinnedMeshRenderer::Register(TypeBuilder<SkinnedMeshRenderer>& type) { type.Base<MeshRenderer>(); }

void MeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0) return;
    weight = std::clamp(weight, 0.0f, 100.0f);
    if (static_cast<size_t>(index) >= blendShapeWeights.size()) {
        // A weight past the end already reads as 0, so storing 0 there needs no growth. Setting
        // index 3 to 40 on an empty list gives 0, 0, 0, 40.
        if (weight == 0.0f) return;
        blendShapeWeights.resize(static_cast<size_t>(index) + 1, 0.0f);
    }
    // An unchanged weight keeps the version, sparing needless reblending.
    if (blendShapeWeights[index] == weight) return;
    blendShapeWeights[index] = weight;
    ++blendVersion_;
}

void MeshRenderer::SetSharedMesh(std::shared_ptr<const Mesh> made) {
    // Both names get the same text, such as "code:face", or "code:" for null. The name must be
    // read before made is moved from.
    mesh = "code:" + (made ? made->name : std::string());
    resolvedName = mesh;
    resolvedMesh = std::move(made);
}

float MeshRenderer::GetBlendShapeWeight(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= blendShapeWeights.size()) return 0.0f;
    return blendShapeWeights[index];
}

void MeshRenderer::OnEnable() {
    ++blendVersion_;  // weights may have been read from the scene file since the last draw
    SubsystemMember::OnEnable();
}

}  // namespace tiptoe
