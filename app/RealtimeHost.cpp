/*
 * Builds the windowed or headless side of a run and takes it down again. Create makes the event
 * source, the window and the engine in that order, and gives up with nullptr at the first failure.
 * After that PumpEvents comes before each frame and EndFrame after it. Whether window_ is set
 * tells the two kinds of run apart.
 */
#include "app/RealtimeHost.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInput.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/UiSystem.h"

namespace tiptoe {

RealtimeHost::RealtimeHost(World& world) : world_(world) {}

// An early return destroys the half-built host, so the destructor also runs with only some of the
// members set.
std::unique_ptr<RealtimeHost> RealtimeHost::Create(World& world, const HostOptions& options, std::string& error) {
    std::unique_ptr<RealtimeHost> host(new RealtimeHost(world));
    QualitySettings::SetQualityLevel(world, options.quality);
    EngineSetup setup;
    setup.screenSize = Vec2(static_cast<float>(options.width), static_cast<float>(options.height));
    if (!options.headless) {
        host->events_ = std::make_unique<SdlInput>(InstallInput(world), error);
        if (!host->events_->Ok()) return nullptr;
        WindowOptions wo;
        wo.width = options.width;
        wo.height = options.height;
        wo.fullscreen = options.fullscreen;
        wo.vsync = options.vsync;
        host->window_ = Window::Open(wo, error);
        // Holds the saved setting, not options.fullscreen. With the setting off and fullscreen
        // asked for on the command line, PumpEvents sees no change and leaves the window as it was
        // opened.
        host->fullscreenSetting_ = PlatformSettings::Fullscreen();
        if (!host->window_) return nullptr;
        setup.window = host->window_.get();
    }
    if (!InstallEngine(world, setup, host->engine_, error)) {
        error = "cannot draw: " + error;
        return nullptr;
    }
    return host;
}

RealtimeHost::~RealtimeHost() {
    // The engine's devices go while the window still exists, since GL objects need their context.
    ReleaseEngineDevices(engine_, window_ != nullptr);
    window_.reset();
    events_.reset();
}

bool RealtimeHost::PumpEvents() {
    if (!window_) return true;
    window_->FitCanvas(QualitySettings::Current(world_).maxPixelRatio);
    int w = 0, h = 0;
    window_->Size(w, h);
    const Vec2 size(static_cast<float>(w), static_cast<float>(h));
    events_->Pump(size);
    if (events_->TakeFullscreenRequest()) {
        window_->ToggleFullscreen();
        // Kept for the next launch, as the settings screen's switch is.
        PlatformSettings::SetFullscreen(window_->Fullscreen());
        // Remembered here so that the comparison below does not apply the same switch a second
        // time.
        fullscreenSetting_ = PlatformSettings::Fullscreen();
    }
    // The settings screen changes the platform setting; the window follows it.
    if (PlatformSettings::Fullscreen() != fullscreenSetting_) {
        fullscreenSetting_ = PlatformSettings::Fullscreen();
        window_->SetFullscreen(fullscreenSetting_);
    }
    engine_.ui->SetScreenSize(size);
    return !events_->CloseRequested();
}

void RealtimeHost::EndFrame() {
    if (window_) window_->Swap();
}

bool RealtimeHost::Screenshot(const std::filesystem::path& file) {
    if (!engine_.renderer) {
        Log::Warning("screenshot " + file.string() + ": a headless run draws nothing");
        return false;
    }
    return engine_.renderer->Screenshot(file);
}

}  // namespace tiptoe
