/*
 * Bakes the still meshes below one object into a few larger ones, once, in Start. A first loop
 * sorts the source renderers into groups by a key of everything that one draw must share, appends
 * their vertices in this object's local space and switches each source off. A second loop gives
 * each group a child object whose renderer draws the merged mesh with the settings read back from
 * the key.
 */
#include "engine/render/StaticBatch.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRoom.h"
#include "engine/render/Renderer.h"

namespace tiptoe {

namespace {

/// A planar projection along the normal's main axis, in metres.
Vec2 WorldUv(const Vec3& p, const Vec3& n) {
    // Ties go to x, then y. The sign follows the side the face looks to, so opposite walls are not
    // mirrored: at (5, 1, 2) a normal of +x gives (-2, 1) and -x gives (2, 1).
    Vec3 a = glm::abs(n);
    if (a.x >= a.y && a.x >= a.z) return Vec2(n.x > 0 ? -p.z : p.z, p.y);
    if (a.y >= a.z) return Vec2(p.x, n.y > 0 ? -p.z : p.z);
    return Vec2(n.z > 0 ? p.x : -p.x, p.y);
}

}  // namespace

void StaticBatch::Register(TypeBuilder<StaticBatch>& type) {
    type.Field("worldUvs", &StaticBatch::worldUvs);
}

void StaticBatch::Start() {
    Renderer* renderer = GetWorld().Get<Renderer>();
    // A second call after a merge stops here; otherwise it would gather the batch children as
    // sources.
    if (!renderer || merged_ > 0) return;
    MeshLibrary& library = renderer->Meshes();
    // Material, layer, shadow switch, tiling, the alpha of see-through ones (window panes merge with
    // panes of the same alpha; 1 for the opaque), and the room a piece is filed under (RenderRoom), so a
    // room that is not seen leaves out all of its own pieces.
    using Key = std::tuple<std::string, std::string, int, bool, float, float, float, std::string>;
    const RenderRoom* ownRoom = Object().GetComponentInParent<RenderRoom>();
    struct Group {
        MeshRenderer* first = nullptr;
        std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
    };
    std::map<Key, Group> groups;
    // The vertices go into this object's space because the batch children are created below it and
    // get no transform of their own.
    const Mat4 toRoot = GetTransform().WorldToLocal();
    for (MeshRenderer* r : Object().GetComponentsInChildren<MeshRenderer>()) {
        if (!r->IsActiveAndEnabled() || dynamic_cast<SkinnedMeshRenderer*>(r)) continue;
        std::shared_ptr<const Mesh> source = library.Get(r->mesh);
        if (!source || !source->blendShapes.empty() || source->indices.empty()) continue;
        // With world coordinates the tiling is multiplied into each vertex below, so the key holds
        // 1 and pieces of different tiling can share a mesh.
        Vec2 tiling = worldUvs ? Vec2(1.0f) : r->tiling;
        const float alpha = std::min(r->color.a, 1.0f);
        const RenderRoom* room = r->Object().GetComponentInParent<RenderRoom>();
        Key key{r->texture, r->normalMap, r->Object().Layer(), r->castShadows, tiling.x, tiling.y, alpha,
                room ? room->room : std::string()};
        Group& g = groups[key];
        if (!g.first) g.first = r;
        Mesh& m = *g.mesh;
        const Mat4& model = r->GetTransform().LocalToWorld();
        // The inverse transpose keeps normals at right angles to their faces under uneven scale.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
        // Source indices count from 0 in their own mesh: with 24 vertices already in the group,
        // index 5 becomes 29.
        const auto base = static_cast<uint32_t>(m.positions.size());
        for (size_t i = 0; i < source->positions.size(); ++i) {
            Vec3 world = Vec3(model * Vec4(source->positions[i], 1.0f));
            Vec3 n = glm::normalize(normalMatrix * (i < source->normals.size() ? source->normals[i] : Vec3(0, 1, 0)));
            Vec2 uv = i < source->uvs.size() ? source->uvs[i] : Vec2(0.0f);
            m.positions.push_back(Vec3(toRoot * Vec4(world, 1.0f)));
            m.normals.push_back(glm::normalize(glm::mat3(toRoot) * n));
            m.uvs.push_back(worldUvs ? WorldUv(world, n) * r->tiling : uv);
            Vec4 c = i < source->colors.size() ? source->colors[i] : Vec4(1.0f);
            // Only the colour is baked in; the renderer's alpha travels in the key to the batch's
            // own colour, so it is not applied twice.
            m.colors.push_back(c * Vec4(Vec3(r->color), 1.0f));
        }
        for (uint32_t index : source->indices) m.indices.push_back(base + index);
        r->SetEnabled(false);
        ++merged_;
    }
    int n = 0;
    for (auto& [key, g] : groups) {
        g.mesh->name = Object().Name() + " batch " + std::to_string(n);
        g.mesh->ComputeBounds();
        GameObject* child = Object().CreateChild(g.mesh->name);
        child->SetLayer(std::get<2>(key));
        // A piece filed under this object's own room needs no component, as the child already
        // finds that room through its parents.
        if (const std::string& room = std::get<7>(key); !room.empty() && (!ownRoom || ownRoom->room != room))
            child->AddComponent<RenderRoom>()->room = room;
        auto* mr = child->AddComponent<MeshRenderer>();
        mr->texture = std::get<0>(key);
        mr->normalMap = std::get<1>(key);
        mr->castShadows = std::get<3>(key);
        // The shadow pass gathers its still casters by this flag.
        mr->staticBatched = true;
        mr->tiling = Vec2(std::get<4>(key), std::get<5>(key));
        mr->color = Vec4(1.0f, 1.0f, 1.0f, std::get<6>(key));
        mr->SetSharedMesh(g.mesh);
        ++n;
    }
    batches_ = n;
}

}  // namespace tiptoe
