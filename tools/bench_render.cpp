// Frame time of the demo scene (content/scenes/demo.json) drawn by the engine, against the same draw
// calls issued with bare GL and nothing around them, measured side by side in one window.
//
//   bench_render [--frames N] [--quality Q] [--screenshot FILE]
//
// Needs an X display (run it under `xvfb-run -a -s '-screen 0 1280x720x24'` on a machine without one).
// The engine side is a whole frame: events, World::Frame (input, interface, components, culling,
// layout, drawing) and the buffer swap. The bare side replays what the engine drew in one frame (the
// shadow pass, the wife camera's target, the main view with its anti-aliasing and scaling, the
// interface's triangles) from plain arrays, with its own GL objects and the same shaders. Blocks of
// frames alternate between the two so both see the same machine. Goal: ratio at most 1.3.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <epoxy/gl.h>

#include "app/RealtimeHost.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Mesh.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"

namespace {

using namespace tiptoe;
using Clock = std::chrono::steady_clock;

// Puts the GL or GLES header in front of the shader body, so one source serves both kinds of
// context. Needs a current context, and the caller owns the returned program.
GLuint Program(const char* vs, const char* fs, bool gles) {
    auto stage = [&](GLenum type, const char* body) {
        std::string text = shaders::ShaderHeader(gles) + body;
        const char* src = text.c_str();
        GLuint s = glCreateShader(type);
        // GL copies the source during this call, so the local string may die when the lambda
        // returns.
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        return s;
    };
    GLuint p = glCreateProgram();
    GLuint v = stage(GL_VERTEX_SHADER, vs), f = stage(GL_FRAGMENT_SHADER, fs);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // A shader attached to a program is only marked for deletion here; GL frees it together with
    // the program.
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

/// The recorded frame turned into GL objects, drawn with bare calls.
class BareFrame {
public:
    // Does all the one-time work, so that Draw issues only per-frame calls: programs, uniforms
    // that stay fixed for the recorded frame, and uploads of meshes and textures. The record must
    // already be filled and must outlive this object, since rec_ is a reference that Draw reads
    // again.
    BareFrame(const FrameRecord& rec, bool gles) : rec_(rec) {
        lit_ = Program(shaders::kLitVertex, shaders::kLitFragment, gles);
        depth_ = Program(shaders::kDepthVertex, shaders::kDepthFragment, gles);
        overlay_ = Program(shaders::kOverlayVertex, shaders::kOverlayFragment, gles);
        present_ = Program(shaders::kPresentVertex, shaders::kPresentFragment, gles);
        auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
        uModel_ = loc(lit_, "uModel");
        uViewProj_ = loc(lit_, "uViewProj");
        uNormal_ = loc(lit_, "uNormalMatrix");
        uColor_ = loc(lit_, "uColor");
        uTiling_ = loc(lit_, "uTiling");
        uLightCount_ = loc(lit_, "uLightCount");
        uLightPosRange_ = loc(lit_, "uLightPosRange");
        uLightColor_ = loc(lit_, "uLightColor");
        uLightSpot_ = loc(lit_, "uLightSpot");
        dModel_ = loc(depth_, "uModel");
        dViewProj_ = loc(depth_, "uViewProj");
        // Uniform values belong to the program object, so what is set here still holds in each
        // later Draw. The sampler numbers are a contract with Draw: colour on unit 0, shadow map
        // on 1, normal map on 2.
        glUseProgram(lit_);
        glUniform1i(loc(lit_, "uTexture"), 0);
        glUniform1i(loc(lit_, "uShadowMap"), 1);
        glUniform1i(loc(lit_, "uNormalMap"), 2);
        glUniformMatrix4fv(loc(lit_, "uLightViewProj"), 1, GL_FALSE, &rec.lightViewProj[0][0]);
        glUniform3fv(loc(lit_, "uToSun"), 1, &rec.toSun[0]);
        glUniform3fv(loc(lit_, "uSunColor"), 1, &rec.sunColor[0]);
        glUniform3fv(loc(lit_, "uAmbient"), 1, &rec.ambient[0]);
        glUniform1f(loc(lit_, "uShadowStrength"), rec.shadowStrength);
        glUniform1i(loc(lit_, "uShadowFilter"), rec.shadowFilter);
        // One shadow texel in texture coordinates: a 2048 map gives 1/2048, about 0.00049. A size
        // of 0 means there is no shadow map, and the test avoids dividing by it.
        glUniform1f(loc(lit_, "uShadowTexel"), rec.shadowMapSize ? 1.0f / rec.shadowMapSize : 0.0f);
        glUseProgram(overlay_);
        glUniform1i(loc(overlay_, "uTexture"), 0);
        glUniform2f(loc(overlay_, "uScreen"), static_cast<float>(rec.windowWidth),
                    static_cast<float>(rec.windowHeight));

        // Fallbacks for draws that carry no texture or no normal map, so both samplers read a real
        // texture on each draw.
        white_ = MakeTexture(*MakeBuiltinSprite("white"));
        flatNormal_ = MakeTexture(*Texture::FromPixels(1, 1, {128, 128, 255, 255}));
        // Meshes, textures and targets are keyed by address, so one shared by many draws is
        // uploaded once.
        for (const auto& pass : rec.passes) {
            if (pass.target && !targets_.count(pass.target.get())) MakeTarget(*pass.target);
            for (const auto& d : pass.draws) {
                if (!meshes_.count(d.mesh.get())) meshes_[d.mesh.get()] = MakeMesh(*d.mesh);
                if (d.texture && !textures_.count(d.texture.get()))
                    textures_[d.texture.get()] = MakeTexture(*d.texture);
                if (d.normalMap && !textures_.count(d.normalMap.get()))
                    textures_[d.normalMap.get()] = MakeTexture(*d.normalMap);
                // The inverse transpose keeps normals perpendicular to surfaces under uneven
                // scaling: a scale of (2, 1, 1) becomes (0.5, 1, 1). One matrix is pushed for each
                // draw of each pass, shadow draws included, and Draw must walk the list in this
                // same order.
                normals_.push_back(glm::transpose(glm::inverse(glm::mat3(d.model))));
            }
        }
        for (const auto& c : rec.overlayCommands) {
            // Render targets are skipped because their picture comes from drawing, not from stored
            // pixels; Draw looks them up in targets_ instead.
            if (c.texture && !c.texture->IsRenderTarget() && !textures_.count(c.texture.get()))
                textures_[c.texture.get()] = MakeTexture(*c.texture);
        }
        // Must come after the programs are linked, because it may set uniforms of present_.
        MakeSceneTarget();
        if (rec.shadowMapSize > 0) MakeShadowMap();

        glGenVertexArrays(1, &overlayVao_);
        glGenBuffers(1, &overlayVbo_);
        glGenBuffers(1, &overlayIbo_);
        // The vertex array remembers the attribute layout and the index buffer binding, so Draw
        // only has to bind it. Both buffers stay empty until Draw fills them.
        glBindVertexArray(overlayVao_);
        glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo_);
        const auto stride = static_cast<GLsizei>(sizeof(Vertex2D));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex2D, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
        glEnableVertexAttribArray(2);
        // Four normalized bytes: 255 reaches the shader as 1.0, which keeps the colour at 4 bytes
        // a vertex instead of 16.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(Vertex2D, color)));
        glBindVertexArray(0);
    }

    // Replays the recorded passes in order, then copies the view buffer to the window if there is
    // one, then draws the interface on top. The swap is left to the caller. It sets the depth,
    // cull and blend state itself because engine frames run in the same context between calls.
    void Draw() {
        const FrameRecord& r = rec_;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        // Index into normals_, running across all passes rather than restarting in each.
        size_t normal = 0;
        // The screen passes go into the view buffer; it is cleared once before the first of them.
        bool sceneCleared = false;
        for (const auto& pass : r.passes) {
            if (pass.kind == FrameRecord::PassKind::Shadow) {
                glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
                glViewport(0, 0, r.shadowMapSize, r.shadowMapSize);
                glClear(GL_DEPTH_BUFFER_BIT);
                // Pushes the stored depths slightly away from the light, more on steep surfaces,
                // so that lit surfaces do not shadow themselves in stripes.
                glEnable(GL_POLYGON_OFFSET_FILL);
                glPolygonOffset(1.5f, 2.0f);
                glUseProgram(depth_);
                glUniformMatrix4fv(dViewProj_, 1, GL_FALSE, &pass.viewProj[0][0]);
                for (const auto& d : pass.draws) {
                    const Gpu& g = meshes_[d.mesh.get()];
                    glBindVertexArray(g.vao);
                    glUniformMatrix4fv(dModel_, 1, GL_FALSE, &d.model[0][0]);
                    glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
                    // The depth shader takes no normal matrix, but the index must still advance.
                    // With 30 shadow draws first, the first draw of the next pass needs
                    // normals_[30].
                    ++normal;
                }
                glDisable(GL_POLYGON_OFFSET_FILL);
                glUseProgram(lit_);
                // The shadow map stays on unit 1 for the passes that follow. Unit 0 is made active
                // again because the colour texture binds below do not select a unit themselves.
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, shadowTex_);
                glActiveTexture(GL_TEXTURE0);
                continue;
            }
            glUseProgram(lit_);
            if (pass.kind == FrameRecord::PassKind::Target) {
                glBindFramebuffer(GL_FRAMEBUFFER, targets_[pass.target.get()].fbo);
            } else {
                // A sceneFbo_ of 0 means that no view buffer was needed, and framebuffer 0 is the
                // window itself.
                glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_ ? sceneFbo_ : 0);
                // Clears the whole buffer to black, so parts that no pass viewport covers do not
                // keep the previous frame's picture.
                if (!sceneCleared) {
                    glViewport(0, 0, r.sceneWidth, r.sceneHeight);
                    glClearColor(0, 0, 0, 1);
                    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                    sceneCleared = true;
                }
            }
            const Vec4& v = pass.viewport;
            glViewport(int(v.x), int(v.y), int(v.z), int(v.w));
            // glClear ignores the viewport and obeys only the scissor box. Without it, a pass
            // covering part of the screen would wipe what earlier passes drew elsewhere.
            glEnable(GL_SCISSOR_TEST);
            glScissor(int(v.x), int(v.y), int(v.z), int(v.w));
            glClearColor(pass.clear.r, pass.clear.g, pass.clear.b, 1.0f);
            // Either flag may be off, for example to draw over an earlier pass with a fresh depth
            // buffer. With both off the mask is 0 and nothing is cleared.
            glClear((pass.clearColor ? GL_COLOR_BUFFER_BIT : 0) |
                    (pass.clearDepth ? GL_DEPTH_BUFFER_BIT : 0));
            glDisable(GL_SCISSOR_TEST);
            glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, &pass.viewProj[0][0]);
            for (const auto& d : pass.draws) {
                const Gpu& g = meshes_[d.mesh.get()];
                glBindVertexArray(g.vao);
                glBindTexture(GL_TEXTURE_2D, d.texture ? textures_[d.texture.get()] : white_);
                // Unit 2 is selected only for this one bind; leaving it active would send the next
                // draw's colour texture to the wrong unit.
                glActiveTexture(GL_TEXTURE2);
                glBindTexture(GL_TEXTURE_2D, d.normalMap ? textures_[d.normalMap.get()] : flatNormal_);
                glActiveTexture(GL_TEXTURE0);
                glUniform1i(uLightCount_, d.lightCount);
                // With no lights only the count is sent, and the arrays keep whatever an earlier
                // draw put there.
                if (d.lightCount > 0) {
                    glUniform4fv(uLightPosRange_, d.lightCount, &d.lightPosRange[0][0]);
                    glUniform4fv(uLightColor_, d.lightCount, &d.lightColor[0][0]);
                    glUniform4fv(uLightSpot_, d.lightCount, &d.lightSpot[0][0]);
                }
                glUniformMatrix4fv(uModel_, 1, GL_FALSE, &d.model[0][0]);
                // The post-increment pairs with the push_back in the constructor: one matrix used
                // per draw.
                glUniformMatrix3fv(uNormal_, 1, GL_FALSE, &normals_[normal++][0][0]);
                glUniform4fv(uColor_, 1, &d.color[0]);
                glUniform2fv(uTiling_, 1, &d.tiling[0]);
                glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
            }
        }
        glBindVertexArray(0);
        if (sceneFbo_) {
            GLuint source = sceneFbo_;
            // A multisampled blit cannot scale, so when the sizes differ or the filter needs a
            // texture, the samples are first resolved at equal size into resolveFbo_. Without a
            // resolve buffer the sizes match, and the blit to the window below resolves directly.
            if (msFbo_ && resolveFbo_) {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
                glBlitFramebuffer(0, 0, r.sceneWidth, r.sceneHeight, 0, 0, r.sceneWidth, r.sceneHeight,
                                  GL_COLOR_BUFFER_BIT, GL_NEAREST);
                source = resolveFbo_;
            }
            if (r.edgeFilter) {
                // The renderer's copy through the edge filter: one triangle over the window.
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                glViewport(0, 0, r.windowWidth, r.windowHeight);
                glDisable(GL_DEPTH_TEST);
                glDisable(GL_CULL_FACE);
                glDisable(GL_BLEND);
                glUseProgram(present_);
                glActiveTexture(GL_TEXTURE0);
                // sceneTexture_ is the colour attachment of the resolve buffer, or of the view
                // buffer itself without multisampling, so it holds the finished view in both
                // cases.
                glBindTexture(GL_TEXTURE_2D, sceneTexture_);
                // This vertex array has no attributes set up, but core GL refuses to draw without
                // one bound.
                glBindVertexArray(presentVao_);
                glDrawArrays(GL_TRIANGLES, 0, 3);
                glBindVertexArray(0);
            } else {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
                bool same = r.sceneWidth == r.windowWidth && r.sceneHeight == r.windowHeight;
                // Equal sizes copy pixel for pixel. A 960x540 view going to a 1280x720 window is
                // smoothed with linear filtering instead.
                glBlitFramebuffer(0, 0, r.sceneWidth, r.sceneHeight, 0, 0, r.windowWidth, r.windowHeight,
                                  GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
            }
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        // The interface.
        glViewport(0, 0, r.windowWidth, r.windowHeight);
        // Without depth test and culling, the interface is layered purely by command order and its
        // triangles may wind either way.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Alpha has its own factors so that an opaque background stays opaque: source 0.5 over 1
        // gives 0.5 + 1 * 0.5 = 1. Using the colour factors for alpha would give 0.25 + 0.5 =
        // 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(overlay_);
        glBindVertexArray(overlayVao_);
        // The array buffer binding is not part of the vertex array, so it has to be bound again
        // before the upload. Sending the interface data on each Draw keeps that cost in the bare
        // time.
        glBindBuffer(GL_ARRAY_BUFFER, overlayVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.overlayVertices.size() * sizeof(Vertex2D)),
                     r.overlayVertices.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(r.overlayIndices.size() * sizeof(uint32_t)),
                     r.overlayIndices.data(), GL_STREAM_DRAW);
        for (const auto& c : r.overlayCommands) {
            GLuint tex = white_;
            // A render target shows what its pass drew earlier in this same Draw; an ordinary
            // texture comes from the copies uploaded by the constructor.
            if (c.texture)
                tex = c.texture->IsRenderTarget() ? targets_[c.texture.get()].texture
                                                  : textures_[c.texture.get()];
            glBindTexture(GL_TEXTURE_2D, tex);
            // GL takes a byte offset into the index buffer, passed as a pointer: firstIndex 300
            // becomes 1200.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
        }
        glBindVertexArray(0);
        // Hands the context back with blending off and depth testing on; culling stays off until
        // the next user enables it.
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }

private:
    // One uploaded mesh; count is the number of indices, not of triangles.
    struct Gpu {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    struct Target {
        GLuint fbo = 0, texture = 0, depth = 0;
    };

    static Gpu MakeMesh(const Mesh& m) {
        std::vector<float> data;
        // The order and size of the floats written here must agree with the attribute sizes below
        // and with kVertexFloats.
        InterleaveVertices(m, nullptr, nullptr, data);
        Gpu g;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * 4), data.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * 4), m.indices.data(),
                     GL_STATIC_DRAW);
        // Floats per attribute, by shader location 0 to 4. The byte offsets come out as 0, 12, 24,
        // 32 and 48, and the five together take 16 floats or 64 bytes.
        const GLint sizes[] = {3, 3, 2, 4, 4};
        size_t offset = 0;
        for (GLuint i = 0; i < 5; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, kVertexFloats * 4,
                                  reinterpret_cast<void*>(offset));
            offset += static_cast<size_t>(sizes[i]) * 4;
        }
        // The index buffer binding is stored in the bound vertex array, so unbinding here keeps
        // later buffer setup from altering this mesh.
        glBindVertexArray(0);
        g.count = static_cast<GLsizei>(m.indices.size());
        return g;
    }
    static GLuint MakeTexture(const Texture& t) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t.Pixels().data());
        // The minifying filter below reads mipmaps. Without a full chain the texture would be
        // incomplete and would not sample properly.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GLint wrap = t.Repeat() ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        return id;
    }
    void MakeTarget(const Texture& t) {
        // The map entry is created first and filled in place; references into a std::map stay
        // valid when later targets are added.
        Target& g = targets_[&t];
        glGenTextures(1, &g.texture);
        glBindTexture(GL_TEXTURE_2D, g.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        // GL's default minifying filter expects mipmaps, which this texture does not have, so a
        // plain filter is needed for it to be sampled at all.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenRenderbuffers(1, &g.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.Width(), t.Height());
        glGenFramebuffers(1, &g.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // Chooses the buffers between the passes and the window. Multisampling alone needs only
    // msFbo_; multisampling with scaling or the edge filter adds resolveFbo_; scaling or the
    // filter without multisampling needs one plain buffer with depth. If none applies, sceneFbo_
    // stays 0.
    void MakeSceneTarget() {
        const FrameRecord& r = rec_;
        bool same = r.sceneWidth == r.windowWidth && r.sceneHeight == r.windowHeight;
        if (r.msaa == 0 && same && !r.edgeFilter) return;  // straight into the window
        // Binds only the renderbuffer target, so it can be called inside an attach call without
        // disturbing the bound framebuffer.
        auto buffer = [&](GLenum format, int samples) {
            GLuint rb = 0;
            glGenRenderbuffers(1, &rb);
            glBindRenderbuffer(GL_RENDERBUFFER, rb);
            if (samples > 0) {
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, r.sceneWidth,
                                                 r.sceneHeight);
            } else {
                glRenderbufferStorage(GL_RENDERBUFFER, format, r.sceneWidth, r.sceneHeight);
            }
            return rb;
        };
        if (r.msaa > 0) {
            glGenFramebuffers(1, &msFbo_);
            glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      buffer(GL_RGBA8, r.msaa));
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      buffer(GL_DEPTH_COMPONENT24, r.msaa));
            sceneFbo_ = msFbo_;
        }
        if (r.msaa == 0 || !same || r.edgeFilter) {
            glGenFramebuffers(1, &resolveFbo_);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
            if (r.edgeFilter) {  // the filter samples it
                glGenTextures(1, &sceneTexture_);
                glBindTexture(GL_TEXTURE_2D, sceneTexture_);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, r.sceneWidth, r.sceneHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             nullptr);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                // Keeps filter samples that fall outside the picture from wrapping round to the
                // opposite edge.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTexture_, 0);
                // The size of one view pixel in texture coordinates, 1/1280 by 1/720 for a
                // 1280x720 view. It is fixed for the record, so it is set once.
                glUseProgram(present_);
                glUniform1i(glGetUniformLocation(present_, "uScene"), 0);
                glUniform2f(glGetUniformLocation(present_, "uTexel"), 1.0f / static_cast<float>(r.sceneWidth),
                            1.0f / static_cast<float>(r.sceneHeight));
                glGenVertexArrays(1, &presentVao_);
            } else {
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                          buffer(GL_RGBA8, 0));
            }
            // Without multisampling there is nothing to resolve, so this buffer becomes the one
            // the passes draw into and therefore needs depth. Clearing resolveFbo_ makes Draw skip
            // the resolve step. With multisampling, depth lives in msFbo_ and this buffer holds
            // colour alone.
            if (r.msaa == 0) {
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                          buffer(GL_DEPTH_COMPONENT24, 0));
                sceneFbo_ = resolveFbo_;
                resolveFbo_ = 0;
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    void MakeShadowMap() {
        glGenTextures(1, &shadowTex_);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, rec_.shadowMapSize, rec_.shadowMapSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Lookups return the result of comparing a reference depth with the stored one, not the
        // depth itself: lit where the reference is less than or equal.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        // There is no colour attachment, so drawing and reading colour are switched off for this
        // framebuffer; some GL versions otherwise treat it as incomplete. glDrawBuffers is used
        // because GLES has no glDrawBuffer.
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    const FrameRecord& rec_;
    GLuint lit_ = 0, depth_ = 0, overlay_ = 0;
    // A location of -1 is silently ignored by glUniform calls, so a uniform missing from a shader
    // does no harm.
    GLint uLightCount_ = -1, uLightPosRange_ = -1, uLightColor_ = -1, uLightSpot_ = -1;
    GLuint flatNormal_ = 0;
    GLint uModel_ = -1, uViewProj_ = -1, uNormal_ = -1, uColor_ = -1, uTiling_ = -1, dModel_ = -1,
          dViewProj_ = -1;
    GLuint white_ = 0;
    std::map<const Mesh*, Gpu> meshes_;
    std::map<const Texture*, GLuint> textures_;
    std::map<const Texture*, Target> targets_;
    std::vector<glm::mat3> normals_;
    // sceneFbo_ is a second name for whichever buffer the passes draw into, not an object of its
    // own.
    GLuint msFbo_ = 0, resolveFbo_ = 0, sceneFbo_ = 0, sceneTexture_ = 0, present_ = 0, presentVao_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    GLuint overlayVao_ = 0, overlayVbo_ = 0, overlayIbo_ = 0;
};

// Takes a copy because sorting reorders it. For an even count it returns the upper middle value:
// {1, 2, 3, 4} gives 3. The median keeps a few stalled frames from shifting the result.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Returns the exit code so that main can return the call directly: 2 for bad arguments, against 1
// for failures while running.
int Usage(const char* problem) {
    std::fprintf(stderr,
                 "bench_render: %s\nusage: bench_render [--frames N] [--quality Q] [--screenshot FILE]\n",
                 problem);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 1200;
    HostOptions options;
    std::string shot;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Checking for the value here, before any option is handled, keeps each argv[++i] below
        // within range.
        if ((a == "--frames" || a == "--quality" || a == "--screenshot") && i + 1 >= argc)
            return Usage((std::string(a) + " needs a value").c_str());
        if (a == "--frames") {
            // Text that is not a number reads as 0 and so becomes 20, the length of one block.
            frames = std::max(20, std::atoi(argv[++i]));
        } else if (a == "--quality") {
            options.quality = std::atoi(argv[++i]);
        } else if (a == "--screenshot") {
            shot = argv[++i];
        } else {
            return Usage(("unknown option " + std::string(a)).c_str());
        }
    }

    RegisterEngineTypes(TypeRegistry::Global());
    World world;
    std::string error;
    auto host = RealtimeHost::Create(world, options, error);
    if (!host) {
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        return 1;
    }
    // With vsync on, each swap would wait for the display, and both sides would show the refresh
    // interval instead of their own cost.
    host->GetWindow()->SetVsync(false);
    std::vector<std::string> errors;
    if (!world.Scenes().LoadFileNow(world.Scenes().ContentRoot() / "scenes/demo.json", errors)) {
        for (auto& e : errors) std::fprintf(stderr, "bench_render: %s\n", e.c_str());
        return 1;
    }
    Log::SetEcho(false);
    // The time step is fixed, so each frame advances the world by the same amount however long it
    // took to draw.
    auto engineFrame = [&] {
        host->PumpEvents();
        world.Frame(1.0f / 60.0f);
        host->EndFrame();
    };
    // One second of game time as warm-up, so that first-use costs are over before the frame is
    // recorded.
    for (int i = 0; i < 60; ++i) engineFrame();
    FrameRecord record;
    // The request applies to the next frame drawn, so it has to precede engineFrame, and the
    // record is usable only after that call.
    host->GetRenderer()->CaptureNextFrame(&record);
    engineFrame();
    BareFrame bare(record, host->GetWindow()->IsGles());
    for (int i = 0; i < 60; ++i) {
        bare.Draw();
        host->EndFrame();
    }

    // Alternate blocks so that both sides see the same machine load.
    // Besides the whole frame, the part before the swap (software GL does much of its drawing there).
    std::vector<double> engineMs, bareMs, engineIssueMs, bareIssueMs;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    const int block = 20;
    // Whole blocks are run, so the count rounds up: 1200 gives 60 blocks a side, and 50 gives 3
    // blocks or 60 frames.
    for (int done = 0; done < frames; done += block) {
        auto last = Clock::now();
        // Runs 21 frames and keeps 20. The first one after a change of side may pay for work the
        // other side left queued, so it is dropped.
        for (int i = 0; i <= block; ++i) {
            host->PumpEvents();
            // Repeats the steps of engineFrame in the open, because the time has to be taken
            // between drawing and the swap.
            world.Frame(1.0f / 60.0f);
            auto issued = Clock::now();
            host->EndFrame();
            auto now = Clock::now();
            if (i > 0) {
                engineMs.push_back(ms(last, now));
                engineIssueMs.push_back(ms(last, issued));
            }
            // Each frame is measured from the end of the previous swap to the end of its own, so
            // no time between frames goes uncounted.
            last = now;
        }
        last = Clock::now();
        // The same pattern as the engine's block, dropped first frame included, so the two medians
        // are comparable.
        for (int i = 0; i <= block; ++i) {
            bare.Draw();
            auto issued = Clock::now();
            host->EndFrame();
            auto now = Clock::now();
            if (i > 0) {
                bareMs.push_back(ms(last, now));
                bareIssueMs.push_back(ms(last, issued));
            }
            last = now;
        }
    }
    // Both sides must have drawn the same picture: compare one frame of each, read back before the swap.
    auto readBack = [&] {
        // The cast comes first so that the product is computed in size_t: 1280 x 720 x 4 is
        // 3,686,400 bytes.
        std::vector<uint8_t> px(static_cast<size_t>(record.windowWidth) * record.windowHeight * 4);
        // Framebuffer 0 is the window's back buffer, whose contents are undefined after a swap,
        // which is why EndFrame follows each read.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadPixels(0, 0, record.windowWidth, record.windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    bare.Draw();
    std::vector<uint8_t> barePixels = readBack();
    host->EndFrame();
    // Calls the renderer directly rather than going through World::Frame, so the world is not
    // stepped again before the picture is read.
    host->GetRenderer()->LateFrame(world);
    std::vector<uint8_t> enginePixels = readBack();
    host->EndFrame();
    size_t differing = 0;
    for (size_t i = 0; i < barePixels.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            // The bytes are promoted to int, so the difference can be negative before abs. Up to 8
            // levels are tolerated for rounding: 200 against 208 passes, 200 against 209 does not.
            // Alpha is not compared.
            if (std::abs(barePixels[i + c] - enginePixels[i + c]) > 8) {
                ++differing;
                // One channel is enough; stopping here counts each pixel at most once.
                break;
            }
        }
    }

    double e = Median(engineMs), b = Median(bareMs);
    size_t draws = 0;
    // Adds up the draws of all recorded passes, the shadow pass included, but not the interface
    // commands.
    for (const auto& p : record.passes) draws += p.draws.size();
    std::printf(
        "render demo %dx%d quality %d: engine_median_ms=%.3f bare_gl_median_ms=%.3f ratio=%.3f "
        "(issue before swap: engine_ms=%.3f bare_ms=%.3f) frames=%zu draws=%zu overlay_triangles=%zu "
        "differing_pixels=%zu\n",
        record.windowWidth, record.windowHeight, QualitySettings::GetQualityLevel(), e, b,
        b > 0 ? e / b : 0.0, Median(engineIssueMs), Median(bareIssueMs), engineMs.size(), draws,
        record.overlayIndices.size() / 3, differing);
    // The results are already printed by now; a screenshot that cannot be made only changes the
    // exit code.
    if (!shot.empty() && !host->Screenshot(shot)) return 1;
    return 0;
}
