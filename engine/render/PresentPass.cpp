#include "engine/render/RendererImpl.h"

// Presenting: the 3D view is drawn into a buffer of its own when it is multisampled or drawn at
// another size than the window's; here that buffer is made and copied (resolved, scaled) into the
// window.
#include "engine/core/Log.h"

namespace tiptoe {

using namespace render_detail;

void Renderer::Impl::EnsureSceneTarget(int sw, int sh, int samples, int ww, int wh) {
    bool direct = samples == 0 && sw == ww && sh == wh;
    if (scene.width == sw && scene.height == sh && scene.samples == samples && scene.direct == direct) return;
    ReleaseSceneTarget();
    scene.width = sw;
    scene.height = sh;
    scene.samples = samples;
    scene.direct = direct;
    if (direct) return;
    auto makeBuffer = [&](GLuint& rb, GLenum format, int n) {
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        if (n > 0) {
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, format, sw, sh);
        } else {
            glRenderbufferStorage(GL_RENDERBUFFER, format, sw, sh);
        }
    };
    if (samples > 0) {
        makeBuffer(scene.msColor, GL_RGBA8, samples);
        makeBuffer(scene.msDepth, GL_DEPTH_COMPONENT24, samples);
        glGenFramebuffers(1, &scene.msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, scene.msFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scene.msColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scene.msDepth);
    }
    // A single-sample buffer: the resolve target of the samples, or the scaled-down view itself. The
    // samples resolve straight into the window when the sizes match (desktop GL allows the format change).
    bool needsSingle = samples == 0 || sw != ww || sh != wh || gles;
    if (needsSingle) {
        makeBuffer(scene.color, GL_RGBA8, 0);
        if (samples == 0) makeBuffer(scene.depth, GL_DEPTH_COMPONENT24, 0);
        glGenFramebuffers(1, &scene.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scene.color);
        if (scene.depth)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scene.depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("the " + std::to_string(sw) + "x" + std::to_string(sh) + " view buffer is not usable");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Impl::ReleaseSceneTarget() {
    GLuint fbos[] = {scene.msFbo, scene.fbo};
    GLuint rbs[] = {scene.msColor, scene.msDepth, scene.color, scene.depth};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(4, rbs);
    scene = SceneTarget{};
}

// Resolves the samples and scales the view up into the window (nothing to do when drawn straight in).
void Renderer::Impl::PresentScene(int sw, int sh, int ww, int wh) {
    if (scene.direct) return;
    GLuint source = scene.msFbo ? scene.msFbo : scene.fbo;
    if (scene.msFbo && scene.fbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene.fbo);
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = scene.fbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, ww, wh, GL_COLOR_BUFFER_BIT,
                      sw == ww && sh == wh ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace tiptoe
