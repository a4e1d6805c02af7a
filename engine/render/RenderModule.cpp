/*
 * Names the render components for scene files and brings a renderer into a world: it is
 * initialised, handed to the world, its libraries are provided as services, and last the
 * components already enabled join it.
 */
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

// The strings are what scene files give as "type", so changing one breaks the files that use it.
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
    // On failure the world has not been touched.
    if (!renderer->Init(error)) return nullptr;
    // The world owns the renderer from here; `renderer` is empty after the move.
    Renderer& r = world.AddSubsystem(std::move(renderer));
    world.Provide<TextureLibrary>(&r.Textures());
    world.Provide<MeshLibrary>(&r.Meshes());
    Camera::JoinEnabled(world, r);
    Light::JoinEnabled(world, r);
    RenderRoom::JoinEnabled(world, r);
    RenderPortal::JoinEnabled(world, r);
    MeshRenderer::JoinEnabled(world, r);
    return &r;
}

}  // namespace tiptoe
