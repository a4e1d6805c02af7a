/*
 * Brings a world's engine modules up and lets their devices go again. InstallEngine fills the
 * caller's EngineSubsystems step by step, so when it returns false every pointer but the
 * renderer's is already set. ReleaseEngineDevices later reads the same struct to find the renderer
 * and the sound device.
 */
#include "engine/setup/Engine.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Builtins.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/UiSystem.h"

namespace tiptoe {

void RegisterEngineTypes(TypeRegistry& registry) {
    RegisterCoreTypes(registry);
    RegisterPhysicsTypes(registry);
    RegisterNavTypes(registry);
    RegisterAnimTypes(registry);
    RegisterRenderTypes(registry);
    RegisterUiTypes(registry);
    RegisterInputTypes(registry);
    RegisterAudioTypes(registry);
}

bool InstallEngine(World& world, const EngineSetup& setup, EngineSubsystems& out, std::string& error) {
    out.physics = &InstallPhysics(world);
    out.navigation = &InstallNavigation(world);
    out.animation = &InstallAnimation(world);
    out.input = &InstallInput(world);
    Vec2 screen = setup.screenSize;
    if (setup.window) {
        int w = 0, h = 0;
        setup.window->Size(w, h);
        screen = Vec2(static_cast<float>(w), static_cast<float>(h));
    }
    out.ui = &InstallUi(world, screen);
    out.audio = &InstallAudio(world, setup.window != nullptr);
    out.renderer = world.Get<Renderer>();
    // Headless runs end here with a true result. So does a world that already holds a renderer: it
    // is handed back as found, without being started again or given an overlay here.
    if (!setup.window || out.renderer) return true;
    out.renderer = InstallRenderer(world, *setup.window, error);
    if (!out.renderer) return false;
    out.renderer->AddOverlay(out.ui);
    return true;
}

void ReleaseEngineDevices(EngineSubsystems& engine, bool hadWindow) {
    if (Renderer* renderer = engine.renderer) {
        // Undoes the AddOverlay of InstallEngine, so engine.ui must still be the interface that
        // was added there.
        renderer->RemoveOverlay(engine.ui);
        renderer->ReleaseGpu();
    }
    if (engine.audio && hadWindow) engine.audio->CloseDevice();
}

}  // namespace tiptoe
