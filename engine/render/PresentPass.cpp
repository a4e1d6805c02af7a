#include "engine/render/RendererImpl.h"

// Presenting: the 3D view is drawn into a buffer of its own when it is multisampled, drawn at another
// size than the window's or filtered; here that buffer is made and copied (resolved, scaled, filtered)
// into the window.
#include "engine/core/Log.h"

namespace tiptoe {

using namespace render_detail;

void Renderer::Impl::EnsureSceneTarget(int sw, int sh, int samples, bool filter, int ww, int wh) {
    bool direct = samples == 0 && !filter && sw == ww && sh == wh;
    if (scene.width == sw && scene.height == sh && scene.samples == samples && scene.filter == filter &&
        scene.direct == direct)
        return;
    ReleaseSceneTarget();
    scene.width = sw;
    scene.height = sh;
    scene.samples = samples;
    scene.filter = filter;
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
    // It is a texture, so that the edge filter can sample it.
    bool needsSingle = samples == 0 || filter || sw != ww || sh != wh || gles;
    if (needsSingle) {
        glGenTextures(1, &scene.colorTexture);
        glBindTexture(GL_TEXTURE_2D, scene.colorTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sw, sh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (samples == 0) makeBuffer(scene.depth, GL_DEPTH_COMPONENT24, 0);
        glGenFramebuffers(1, &scene.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scene.colorTexture, 0);
        if (scene.depth)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scene.depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("the " + std::to_string(sw) + "x" + std::to_string(sh) + " view buffer is not usable");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::Impl::ReleaseSceneTarget() {
    GLuint fbos[] = {scene.msFbo, scene.fbo};
    GLuint rbs[] = {scene.msColor, scene.msDepth, scene.depth};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(3, rbs);
    glDeleteTextures(1, &scene.colorTexture);
    scene = SceneTarget{};
}

// Resolves the samples and scales the view up into the window (nothing to do when drawn straight in);
// with the edge filter, the scaling is the filter's draw.
void Renderer::Impl::PresentScene(int sw, int sh, int ww, int wh) {
    if (scene.direct) return;
    GLuint source = scene.msFbo ? scene.msFbo : scene.fbo;
    if (scene.msFbo && scene.fbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scene.fbo);
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = scene.fbo;
    }
    if (scene.filter) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, ww, wh);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glUseProgram(present.id);
        glUniform2f(present.texel, 1.0f / static_cast<float>(sw), 1.0f / static_cast<float>(sh));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, scene.colorTexture);
        glBindVertexArray(presentVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
        glBindVertexArray(0);
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, ww, wh, GL_COLOR_BUFFER_BIT,
                      sw == ww && sh == wh ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace tiptoe
