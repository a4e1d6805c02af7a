#pragma once
// A windowed run for the window tests, set up from the engine alone as the app's host sets one up: the
// window, SDL's event backend and every subsystem through InstallEngine. Per frame: PumpEvents,
// World::Frame, EndFrame. The world must outlive it.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInput.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/setup/Engine.h"
#include "engine/ui/UiSystem.h"

namespace tiptoe::testing {

class DrawingWindow {
public:
    /// Opens the window and installs the engine; nullptr with `error` set when either fails.
    static std::unique_ptr<DrawingWindow> Open(World& world, std::string& error, const WindowOptions& options = {}) {
        std::unique_ptr<DrawingWindow> run(new DrawingWindow());
        run->events_ = std::make_unique<SdlInput>(InstallInput(world), error);
        if (!run->events_->Ok()) return nullptr;
        run->window_ = Window::Open(options, error);
        if (!run->window_) return nullptr;
        EngineSetup setup;
        setup.window = run->window_.get();
        if (!InstallEngine(world, setup, run->engine_, error)) return nullptr;
        return run;
    }
    ~DrawingWindow() {
        ReleaseEngineDevices(engine_, window_ != nullptr);
        window_.reset();
        events_.reset();
    }
    DrawingWindow(const DrawingWindow&) = delete;
    DrawingWindow& operator=(const DrawingWindow&) = delete;

    /// Hands SDL's events to the input subsystem; false when the window was closed.
    bool PumpEvents() {
        int w = 0, h = 0;
        window_->Size(w, h);
        const Vec2 size(static_cast<float>(w), static_cast<float>(h));
        events_->Pump(size);
        engine_.ui->SetScreenSize(size);
        return !events_->CloseRequested();
    }
    void EndFrame() { window_->Swap(); }
    bool Screenshot(const std::filesystem::path& file) { return engine_.renderer->Screenshot(file); }

    Renderer* GetRenderer() { return engine_.renderer; }
    Window* GetWindow() { return window_.get(); }

private:
    DrawingWindow() = default;

    std::unique_ptr<SdlInput> events_;
    std::unique_ptr<Window> window_;
    EngineSubsystems engine_;
};

}  // namespace tiptoe::testing
