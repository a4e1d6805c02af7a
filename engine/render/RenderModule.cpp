#include "engine/render/RenderModule.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRoom.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticBatch.h"
#include "engine/render/Texture.h"

namespace tiptoe {

void RegisterRenderTypes(TypeRegistry& registry) {
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    registry.Register<Camera>("Camera");
    registry.Register<Light>("Light");
    registry.Register<StaticBatch>("StaticBatch");
    registry.Register<RenderRoom>("RenderRoom");
    registry.Register<RenderPortal>("RenderPortal");
}

Renderer* InstallRenderer(World& world, Window& window, std::string& error) {
    auto renderer = std::make_unique<Renderer>(world, window);
    if (!renderer->Init(error)) return nullptr;
    Renderer& r = world.AddSubsystem(std::move(renderer));
    world.Provide<TextureLibrary>(&r.Textures());
    world.Provide<MeshLibrary>(&r.Meshes());
    for (auto* c : world.FindObjectsOfType<Camera>()) {
        if (c->IsActiveAndEnabled()) r.Add(c);
    }
    for (auto* l : world.FindObjectsOfType<Light>()) {
        if (l->IsActiveAndEnabled()) r.Add(l);
    }
    for (auto* room : world.FindObjectsOfType<RenderRoom>()) {
        if (room->IsActiveAndEnabled()) r.Add(room);
    }
    for (auto* p : world.FindObjectsOfType<RenderPortal>()) {
        if (p->IsActiveAndEnabled()) r.Add(p);
    }
    for (auto* m : world.FindObjectsOfType<MeshRenderer>()) {
        if (m->IsActiveAndEnabled()) r.Add(m);
    }
    return &r;
}

}  // namespace tiptoe
