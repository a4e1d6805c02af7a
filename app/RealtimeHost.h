#pragma once
// The real-time side of the game for the app: the window, GL context and sound device (or, headless,
// silent stand-ins: no window, no GL, no sound device), and the input, interface, audio and render
// subsystems installed into a world. Per frame the app calls PumpEvents, World::Frame, EndFrame.
// The world must outlive the host.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tiptoe {

class World;
class Window;
class Renderer;
class InputSystem;
class UiSystem;
class AudioSystem;
class TypeRegistry;

struct HostOptions {
    bool headless = false;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    /// Rendering quality level to start with (see QualitySettings).
    int quality = 2;
    bool vsync = true;
};

/// Registers the scene types of the render, interface, input and audio modules.
void RegisterRealtimeTypes(TypeRegistry& registry);

class RealtimeHost {
public:
    /// Opens the window, GL context and audio device (or, headless, the silent stand-ins) and installs
    /// the input, render, ui and audio subsystems into the world. Returns nullptr with `error` set when a
    /// window was asked for and cannot be opened.
    static std::unique_ptr<RealtimeHost> Create(World& world, const HostOptions& options, std::string& error);
    virtual ~RealtimeHost();
    RealtimeHost(const RealtimeHost&) = delete;
    RealtimeHost& operator=(const RealtimeHost&) = delete;

    /// Pumps SDL events into the input subsystem; false when the player closed the window.
    bool PumpEvents();
    /// Presents the drawn frame (no-op headless).
    void EndFrame();
    /// Writes the last drawn frame as PNG; false (with a log line) headless or on failure.
    bool Screenshot(const std::filesystem::path& file);
    bool Headless() const { return !window_; }

    InputSystem& Input() { return *input_; }
    UiSystem& Ui() { return *ui_; }
    AudioSystem& Audio() { return *audio_; }
    /// The renderer; nullptr headless.
    Renderer* GetRenderer() { return renderer_; }
    /// The window; nullptr headless.
    Window* GetWindow() { return window_.get(); }

private:
    explicit RealtimeHost(World& world);
    void Handle(const void* sdlEvent);
    void ReleaseKeys();

    World& world_;
    std::unique_ptr<Window> window_;
    Renderer* renderer_ = nullptr;
    InputSystem* input_ = nullptr;
    UiSystem* ui_ = nullptr;
    AudioSystem* audio_ = nullptr;
    bool sdlEvents_ = false;
    bool closed_ = false;
    bool cursorLocked_ = false;
    // The fullscreen platform setting as last applied to the window.
    bool fullscreenSetting_ = false;
    std::vector<void*> gamepads_;  // SDL_GameController*
    std::vector<int> keysDown_;
};

}  // namespace tiptoe
