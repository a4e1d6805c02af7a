/*
 * Opens an SDL window with an OpenGL or OpenGL ES context and wraps its size, full screen, sync
 * and buffer swap. Open builds in a fixed order, video system, attributes, window, context, and a
 * failure undoes the steps before it, fills the error and returns null. The destructor takes the
 * same things down in reverse. In the browser the pixel size belongs to the page's canvas instead:
 * FitCanvas sets it and DrawableSize reads it back.
 */
#include "engine/render/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <SDL.h>
#include "engine/render/GL.h"

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace tiptoe {

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
    const char* env = std::getenv("TIPTOE_GLES");
    // The variable can only switch ES on: unset, empty or starting with 0 leaves the choice to the
    // options.
    bool gles = options.gles || (env && *env && *env != '0');
#ifdef __EMSCRIPTEN__
    gles = true;  // the browser offers WebGL 2, which is OpenGL ES 3.0
#endif
    if (gles) SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // SDL reads these attributes while it creates the window and the context, so they must all be
    // set before either.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    // With high DPI allowed, the drawable can hold more pixels than the window size says: 1280x720
    // at a scale of 2 is drawn as 2560x1440.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* sdlWindow = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                             options.width, options.height, flags);
    if (!sdlWindow) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (!context) {
        error = std::string("cannot create an ") + (gles ? "OpenGL ES 3.0" : "OpenGL 3.3") +
                " context: " + SDL_GetError();
        SDL_DestroyWindow(sdlWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // From here the object owns both handles, and its destructor releases them.
    std::unique_ptr<Window> window(new Window());
    window->window_ = sdlWindow;
    window->context_ = context;
    // Taken from the context that was made, not from the request.
    window->gles_ = !gl::IsDesktop();
    // The swap interval applies to the current context, which SDL_GL_CreateContext has just made
    // current; glGetString below relies on that too.
    window->SetVsync(options.vsync);
    Log::Info(std::string("window ") + std::to_string(options.width) + "x" + std::to_string(options.height) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return window;
}

// The context goes before the window it was made for, and the video system last.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// In window units, which can differ from the pixels DrawableSize gives.
void Window::Size(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

#ifdef __EMSCRIPTEN__
namespace {
constexpr const char* kCanvas = "#canvas";
}

// SDL reports the page size times the full pixel ratio; the canvas holds what FitCanvas gave it.
void Window::DrawableSize(int& width, int& height) const {
    emscripten_get_canvas_element_size(kCanvas, &width, &height);
}

// Gives the canvas its size on the page times the pixel ratio, at least one pixel a side. A cap of
// 0 or less means no cap: 800x600 on a screen of ratio 3 becomes 1600x1200 with a cap of 2, and
// 2400x1800 without. If the page size cannot be read, the canvas keeps its size.
void Window::FitCanvas(float maxPixelRatio) {
    double cssWidth = 0.0, cssHeight = 0.0;
    if (emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS) return;
    double ratio = emscripten_get_device_pixel_ratio();
    if (maxPixelRatio > 0.0f) ratio = std::min(ratio, static_cast<double>(maxPixelRatio));
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
    int now = 0, nowHeight = 0;
    emscripten_get_canvas_element_size(kCanvas, &now, &nowHeight);
    // Resizing clears the canvas: only when the size changes.
    if (now != width || nowHeight != height) emscripten_set_canvas_element_size(kCanvas, width, height);
}
#else
void Window::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void Window::FitCanvas(float) {}
#endif

// Uses the desktop's own resolution, so the display mode does not change. A refusal is only
// logged; Fullscreen tells which state holds.
void Window::SetFullscreen(bool fullscreen) {
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning(std::string("cannot switch full screen: ") + SDL_GetError());
}

// SDL's desktop flag includes the plain full screen bit, so this is true for either kind.
bool Window::Fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Window::SetVsync(bool vsync) {
    // Adaptive sync first (tears only when late), then plain sync.
    if (vsync && SDL_GL_SetSwapInterval(-1) == 0) return;
    // Reached with sync off, or when the driver refuses the adaptive interval of -1.
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

// SDL's window events carry this number, so an event can be matched to its window.
unsigned Window::Id() const { return SDL_GetWindowID(window_); }

}  // namespace tiptoe
