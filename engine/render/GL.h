#pragma once
// OpenGL for the renderer: 3.3 core through libepoxy on the desktop (or OpenGL ES 3 where asked),
// WebGL 2 (OpenGL ES 3.0) on the web.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace tiptoe::gl {
/// True for desktop OpenGL, false for OpenGL ES and WebGL (the shaders' header and a few calls differ).
inline bool IsDesktop() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}
}  // namespace tiptoe::gl
