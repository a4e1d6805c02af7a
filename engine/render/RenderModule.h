#pragma once
// The render module's entry points for the app: type registration for scene files and installation of
// the renderer into a world that has a window.
#include <string>

namespace tiptoe {

class TypeRegistry;
class World;
class Window;
class Renderer;

/// Registers MeshRenderer, SkinnedMeshRenderer, Camera and Light for scene files.
void RegisterRenderTypes(TypeRegistry& registry);

/// Adds a renderer drawing into the window's context to the world and hands it every camera, light and
/// mesh renderer already live; nullptr with `error` set when the GL driver cannot run it.
Renderer* InstallRenderer(World& world, Window& window, std::string& error);

}  // namespace tiptoe
