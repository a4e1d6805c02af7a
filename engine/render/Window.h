#pragma once
// The game window and its OpenGL context (3.3 core, or OpenGL ES 3.0 as on phones when asked for or
// when TIPTOE_GLES=1 is set). SDL stays inside this file pair and the host.
#include <memory>
#include <string>

struct SDL_Window;

namespace tiptoe {

struct WindowOptions {
    std::string title = "Tiptoe";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    /// Ask for OpenGL ES 3.0 instead of desktop OpenGL 3.3 core.
    bool gles = false;
    /// Wait for the display's refresh when presenting.
    bool vsync = true;
};

class Window {
public:
    /// Opens the window with a current GL context; nullptr with `error` set when either fails.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Size of the window in screen coordinates (what mouse and touch positions use).
    void Size(int& width, int& height) const;
    /// Size of the drawable area in pixels (what the renderer draws).
    void DrawableSize(int& width, int& height) const;
    /// In a browser: sizes the canvas to its size on the page times the screen's pixel ratio, the
    /// ratio capped at `maxPixelRatio` (a phone's ratio of 3 would draw nine pixels per point). Called
    /// every frame, as the page's layout may change; does nothing on the desktop.
    void FitCanvas(float maxPixelRatio);
    void SetFullscreen(bool fullscreen);
    void ToggleFullscreen() { SetFullscreen(!Fullscreen()); }
    bool Fullscreen() const;
    void SetVsync(bool vsync);
    /// Presents the drawn frame.
    void Swap();
    /// True when the context is OpenGL ES.
    bool IsGles() const { return gles_; }
    /// SDL's id of this window (to match window events).
    unsigned Id() const;
    SDL_Window* Handle() const { return window_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
};

}  // namespace tiptoe
