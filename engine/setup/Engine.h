#pragma once
// The engine's one set-up path. Every module has one Register...Types (its scene types) and one
// Install... (its subsystem in a world); these two call them all, in frame order, for headless and
// windowed runs alike, so a module can no longer be left out of one kind of run.
#include <string>

#include "engine/core/Math.h"

namespace tiptoe {

class AnimationSystem;
class AudioSystem;
class InputSystem;
class NavigationSystem;
class PhysicsWorld;
class Renderer;
class TypeRegistry;
class UiSystem;
class Window;
class World;

/// Registers the scene types of every engine module: core, physics, navigation, animation, render,
/// interface, input and audio. Registering again changes nothing.
void RegisterEngineTypes(TypeRegistry& registry);

struct EngineSetup {
    /// The window to draw into, with the sound device; nullptr runs headless (nothing drawn, no device:
    /// audio still keeps track of what plays).
    Window* window = nullptr;
    /// The screen size the interface lays out for; a window's own size replaces it.
    Vec2 screenSize{1280.0f, 720.0f};
};

/// The subsystems InstallEngine put into the world; renderer is nullptr headless.
struct EngineSubsystems {
    PhysicsWorld* physics = nullptr;
    NavigationSystem* navigation = nullptr;
    AnimationSystem* animation = nullptr;
    InputSystem* input = nullptr;
    UiSystem* ui = nullptr;
    AudioSystem* audio = nullptr;
    Renderer* renderer = nullptr;
};

/// Installs every engine subsystem into the world in frame order: physics first (its step follows the
/// components' FixedUpdate), navigation and animation (after Update), input, interface, audio, and with
/// a window the renderer last, drawing what the others settled. A subsystem already there is kept.
/// False, with `error` set, when the renderer cannot start.
bool InstallEngine(World& world, const EngineSetup& setup, EngineSubsystems& out, std::string& error);

/// Lets go of the window's GPU objects and sound device before the window closes (the subsystems stay
/// in the world, headless from then on). `hadWindow` says whether a sound device was opened.
void ReleaseEngineDevices(EngineSubsystems& engine, bool hadWindow);

}  // namespace tiptoe
