#pragma once
// The real-time side of the game for the app: opens the window (engine/render) and SDL's event
// backend (engine/input/SdlInput) for a windowed run, and installs every engine subsystem through
// InstallEngine, headless or windowed alike. Per frame the app calls PumpEvents, World::Frame,
// EndFrame. The world must outlive the host. No SDL code lives here.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/setup/Engine.h"

namespace tiptoe {

class World;
class Window;
class Renderer;
class InputSystem;
class UiSystem;
class AudioSystem;
class SdlInput;

struct HostOptions {
    bool headless = false;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    /// Rendering quality level to start with (see QualitySettings).
    int quality = 2;
    bool vsync = true;
};

class RealtimeHost {
public:
    /// Opens the window, GL context and audio device (or, headless, the silent stand-ins) and installs
    /// the input, render, ui and audio subsystems into the world. Returns nullptr with `error` set when a
    /// window was asked for and cannot be opened.
    static std::unique_ptr<RealtimeHost> Create(World& world, const HostOptions& options, std::string& error);
    virtual ~RealtimeHost();
    RealtimeHost(const RealtimeHost&) = delete;
    RealtimeHost& operator=(const RealtimeHost&) = delete;

    /// Pumps the window system's events into the input subsystem; false when the player closed the window.
    bool PumpEvents();
    /// Presents the drawn frame (no-op headless).
    void EndFrame();
    /// Writes the last drawn frame as PNG; false (with a log line) headless or on failure.
    bool Screenshot(const std::filesystem::path& file);
    bool Headless() const { return !window_; }

    InputSystem& Input() { return *engine_.input; }
    UiSystem& Ui() { return *engine_.ui; }
    AudioSystem& Audio() { return *engine_.audio; }
    /// The renderer; nullptr headless.
    Renderer* GetRenderer() { return engine_.renderer; }
    /// The window; nullptr headless.
    Window* GetWindow() { return window_.get(); }

private:
    explicit RealtimeHost(World& world);

    World& world_;
    std::unique_ptr<SdlInput> events_;  // windowed runs only
    std::unique_ptr<Window> window_;
    EngineSubsystems engine_;
    // The fullscreen platform setting as last applied to the window.
    bool fullscreenSetting_ = false;
};

}  // namespace tiptoe
