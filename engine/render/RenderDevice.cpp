/*
 * Builds four GL programs and a few fixed objects once in Init, then turns meshes and textures
 * into GL objects when a draw first asks for them. MeshFor goes through Upload, and TextureId
 * hands render targets to EnsureTarget; each compares stored version and context or mesh with the
 * current ones, so unchanged data is not sent again. `gpuMeshes`, `blended` and `uploaded` are the
 * lists by which Release finds what was made. Init sets `ready` last, and Release does nothing
 * without it. The renderer's own GL context must be current for all of this.
 */
#include "engine/render/RendererImpl.h"

// The renderer's GPU side: the shaders, the meshes' buffers (blended copies for faces), pictures and
// render targets, made on first use in this renderer's GL context and freed together.
#include "engine/core/Log.h"

namespace tiptoe {

using namespace render_detail;

namespace {

// Returns 0 with the driver's log in `error` when the source does not compile, and leaves `error`
// alone on success. The log is cut at 2047 characters plus the terminator.
GLuint CompileStage(GLenum stage, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Returns 0 on failure, with `name` put in front of the message: a compile error reads "lit vertex
// shader: ..." and a link error "lit program: ...". Both stages get the same header, chosen by
// `gles`.
GLuint LinkProgram(const char* vertex, const char* fragment, bool gles, const char* name,
                   std::string& error) {
    const std::string header = shaders::ShaderHeader(gles);
    GLuint vs = CompileStage(GL_VERTEX_SHADER, header + vertex, error);
    // The fragment stage is not tried after a failed vertex stage, so `error` keeps the first
    // failure instead of being overwritten.
    GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, header + fragment, error) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        error = std::string(name) + " " + error;
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it together with the program, so nobody
    // has to keep the two ids.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string(name) + " program: " + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

/// The attribute layout of InterleaveVertices for the bound vertex array and buffer.
void SetVertexLayout() {
    const GLsizei stride = kVertexFloats * sizeof(float);
    // Floats per attribute, in the order InterleaveVertices writes them. They add up to 16, and
    // the byte offsets come out as 0, 12, 24, 32 and 48. The index in this list is the attribute
    // location in the shader, so a change here has to be matched in the vertex data,
    // `kVertexFloats` and the shaders.
    const GLint sizes[] = {3, 3, 2, 4, 4};
    size_t offset = 0;
    for (GLuint i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        offset += static_cast<size_t>(sizes[i]) * sizeof(float);
    }
}

}  // namespace

bool Renderer::Impl::Init(std::string& error) {
    gles = !gl::IsDesktop();
    // Each program is linked only if the one before it succeeded, so the single test of
    // `present.id` below covers all four and `error` names the first that failed.
    lit.id = LinkProgram(shaders::kLitVertex, shaders::kLitFragment, gles, "lit", error);
    depth.id = lit.id ? LinkProgram(shaders::kDepthVertex, shaders::kDepthFragment, gles, "depth", error) : 0;
    overlay.id = depth.id
                     ? LinkProgram(shaders::kOverlayVertex, shaders::kOverlayFragment, gles, "overlay", error)
                     : 0;
    present.id = overlay.id
                     ? LinkProgram(shaders::kPresentVertex, shaders::kPresentFragment, gles, "present", error)
                     : 0;
    if (!present.id) return false;
    // A name the linked program does not use gives -1, which glUniform calls silently ignore.
    auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    lit.model = loc(lit.id, "uModel");
    lit.viewProj = loc(lit.id, "uViewProj");
    lit.normalMatrix = loc(lit.id, "uNormalMatrix");
    lit.lightViewProj = loc(lit.id, "uLightViewProj");
    lit.tiling = loc(lit.id, "uTiling");
    lit.color = loc(lit.id, "uColor");
    lit.texture = loc(lit.id, "uTexture");
    lit.shadowMap = loc(lit.id, "uShadowMap");
    lit.toSun = loc(lit.id, "uToSun");
    lit.sunColor = loc(lit.id, "uSunColor");
    lit.ambient = loc(lit.id, "uAmbient");
    lit.shadowStrength = loc(lit.id, "uShadowStrength");
    lit.shadowFilter = loc(lit.id, "uShadowFilter");
    lit.shadowTexel = loc(lit.id, "uShadowTexel");
    lit.normalMap = loc(lit.id, "uNormalMap");
    lit.lightCount = loc(lit.id, "uLightCount");
    lit.lightPosRange = loc(lit.id, "uLightPosRange");
    lit.lightColor = loc(lit.id, "uLightColor");
    lit.lightSpot = loc(lit.id, "uLightSpot");
    depth.model = loc(depth.id, "uModel");
    depth.viewProj = loc(depth.id, "uViewProj");
    overlay.screen = loc(overlay.id, "uScreen");
    overlay.texture = loc(overlay.id, "uTexture");
    // glUniform writes to the program in use, hence the glUseProgram before each group. The values
    // stay with the program, so texture units are assigned once: 0 for the picture, 1 for the
    // shadow map, 2 for the normal map.
    glUseProgram(lit.id);
    glUniform1i(lit.texture, 0);
    glUniform1i(lit.shadowMap, 1);
    glUniform1i(lit.normalMap, 2);
    glUseProgram(overlay.id);
    glUniform1i(overlay.texture, 0);
    present.scene = loc(present.id, "uScene");
    present.texel = loc(present.id, "uTexel");
    glUseProgram(present.id);
    glUniform1i(present.scene, 0);
    glUseProgram(0);

    // A 1x1 shadow map that always reads "lit", bound when shadows are off.
    glGenTextures(1, &dummyShadow);
    glBindTexture(GL_TEXTURE_2D, dummyShadow);
    // All 32 bits set is depth 1.0 after normalisation. With the LEQUAL comparison below, a
    // reference depth of 0.4 gives 0.4 <= 1.0 and passes, as does every other depth from 0 to 1.
    GLuint one = 0xffffffffu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &one);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);

    // Gets no attributes here. A core profile refuses to draw without a bound vertex array, even
    // when the shader reads no vertex data.
    glGenVertexArrays(1, &presentVao);
    glGenVertexArrays(1, &overlayVao);
    glGenBuffers(1, &overlayVbo);
    glGenBuffers(1, &overlayIbo);
    // Must be bound before the buffers: the index buffer binding is stored in the vertex array,
    // and each glVertexAttribPointer call remembers the vertex buffer bound at that moment.
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex2D));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex2D, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
    glEnableVertexAttribArray(2);
    // GL_TRUE scales the colour bytes to 0..1 for the shader, so 255 arrives as 1.0 and 51 as 0.2.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex2D, color)));
    glBindVertexArray(0);

    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
#ifdef GL_FRAGMENT_SHADER_INVOCATIONS_ARB
    // Where the driver lacks the extension the id stays 0, which is what FragmentCount and Draw
    // test before counting.
    if (!gles && epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query")) glGenQueries(1, &fragmentQuery);
#endif
    // GL holds an error until it is read, so one check here covers the setup calls above. The
    // number is printed in decimal: GL_INVALID_ENUM, 0x0500, appears as 1280.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "GL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    ready = true;
    return true;
}

// May be called repeatedly: ReleaseGpu and the destructor both come here, and the second call
// finds `ready` false and touches no GL.
void Renderer::Impl::Release() {
    if (!ready) return;
    ReleaseSceneTarget();
    for (auto& [m, entry] : gpuMeshes) {
        glDeleteVertexArrays(1, &entry.second.vao);
        glDeleteBuffers(1, &entry.second.vbo);
        glDeleteBuffers(1, &entry.second.ibo);
    }
    gpuMeshes.clear();
    for (auto& [r, b] : blended) {
        glDeleteVertexArrays(1, &b.gpu.vao);
        glDeleteBuffers(1, &b.gpu.vbo);
        glDeleteBuffers(1, &b.gpu.ibo);
    }
    blended.clear();
    for (auto& weak : uploaded) {
        // A texture may have been destroyed since, or uploaded again by another renderer, whose
        // ids must not be deleted in this context. Clearing the record afterwards makes sure no
        // dead id is taken for a live one.
        if (auto t = weak.lock(); t && t->gpu.context == context) {
            glDeleteTextures(1, &t->gpu.texture);
            glDeleteFramebuffers(1, &t->gpu.framebuffer);
            glDeleteRenderbuffers(1, &t->gpu.depth);
            t->gpu = Texture::Gpu{};
        }
    }
    uploaded.clear();
    glDeleteTextures(1, &dummyShadow);
    glDeleteTextures(1, &shadowTex);
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteFramebuffers(1, &still.fbo);
    glDeleteRenderbuffers(1, &still.depth);
    still = StillShadows{};
    glDeleteVertexArrays(1, &presentVao);
    glDeleteVertexArrays(1, &overlayVao);
    glDeleteBuffers(1, &overlayVbo);
    glDeleteBuffers(1, &overlayIbo);
    glDeleteProgram(lit.id);
    glDeleteProgram(depth.id);
    glDeleteProgram(overlay.id);
    glDeleteProgram(present.id);
    if (fragmentQuery) glDeleteQueries(1, &fragmentQuery);
    fragmentQuery = 0;
    // From here Draw returns at once, and Renderer::Remove drops a blended entry without calling
    // GL.
    ready = false;
}

// The index buffer, attribute layout and `count` are written only when `gpu` has no vertex array
// yet; later calls replace the vertices alone. A `gpu` therefore has to stay with one mesh, and
// MeshFor empties it before changing over. Null `positions` and `normals` are passed for a mesh
// drawn undeformed.
const GpuMesh* Renderer::Impl::Upload(const Mesh& mesh, GpuMesh& gpu, const std::vector<Vec3>* positions,
                                      const std::vector<Vec3>* normals, bool dynamic) {
    std::vector<float> data;
    InterleaveVertices(mesh, positions, normals, data);
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        SetVertexLayout();
        gpu.count = static_cast<GLsizei>(mesh.indices.size());
    } else {
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    }
    // Reallocates the whole store instead of writing into it, so draws still queued on the old
    // vertices are not disturbed.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindVertexArray(0);
    return &gpu;
}

// Asks the library again only when the name changed or nothing has been resolved; a name that
// yields no mesh is thus looked up at every call. The returned pointer is owned by
// `r.resolvedMesh` and lasts no longer than that keeps it.
const Mesh* Renderer::Impl::Resolve(MeshRenderer& r) {
    if (!r.resolvedMesh || r.resolvedName != r.mesh) {
        r.resolvedMesh = meshes.Get(r.mesh);
        r.resolvedName = r.mesh;
    }
    return r.resolvedMesh.get();
}

// A deformed renderer gets buffers of its own, keyed by its address, while undeformed ones share a
// set per mesh. Resolve has to run first, since `r.resolvedMesh` is stored as the owner of `mesh`.
const GpuMesh* Renderer::Impl::MeshFor(MeshRenderer& r, const Mesh& mesh) {
    if (Deformed(r, mesh)) {
        Blended& b = blended[&r];
        if (b.version != r.BlendVersion() || b.mesh != &mesh) {
            // Another mesh brings other indices, which Upload writes only into a fresh GpuMesh. If
            // only the weights moved, say from version 7 to 8, the buffers stay and just the
            // vertices are refilled.
            if (b.mesh != &mesh && b.gpu.vao) {
                glDeleteVertexArrays(1, &b.gpu.vao);
                glDeleteBuffers(1, &b.gpu.vbo);
                glDeleteBuffers(1, &b.gpu.ibo);
                b.gpu = GpuMesh{};
            }
            mesh.Blend(r.blendShapeWeights, b.positions, b.normals);
            Upload(mesh, b.gpu, &b.positions, &b.normals, true);
            b.version = r.BlendVersion();
            b.mesh = &mesh;
        }
        return &b.gpu;
    }
    auto& entry = gpuMeshes[&mesh];
    // The first renderer to draw a mesh pays for the upload. The entry lasts until Release, and
    // the pointer held in it also stops a new mesh from appearing at the same address and matching
    // this key.
    if (!entry.second.vao) {
        entry.first = r.resolvedMesh;  // keeps the mesh alive while its buffers exist
        Upload(mesh, entry.second, nullptr, nullptr, false);
    }
    return &entry.second;
}

// Null stands for the white texture. Uploading leaves the texture bound on the active unit, so a
// caller binding several textures should fetch the id before relying on what is bound.
GLuint Renderer::Impl::TextureId(Texture* t) {
    if (!t) t = white.get();
    if (t->IsRenderTarget()) {
        EnsureTarget(*t);
        return t->gpu.texture;
    }
    // Same context with stored version 3 and current version 4 refills the existing GL texture
    // under its old id; a different context takes a new id first.
    if (t->gpu.context == context && t->gpu.version == t->Version()) return t->gpu.texture;
    if (t->gpu.context != context) {
        t->gpu = Texture::Gpu{};
        glGenTextures(1, &t->gpu.texture);
        t->gpu.context = context;
        // The renderer holds these two itself, so they go into `uploaded` directly; for others the
        // shared pointer is looked up in the library.
        if (t == white.get() || t == flatNormal.get()) {
            uploaded.push_back(t == white.get() ? white : flatNormal);
        } else {
            // Find the owner among the library's textures or keep a weak link through the list below.
            for (auto& candidate : textures.All()) {
                if (candidate.get() == t) uploaded.push_back(candidate);
            }
        }
    }
    glBindTexture(GL_TEXTURE_2D, t->gpu.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t->Pixels().data());
    // Has to follow the upload of level 0, from which the smaller levels are computed. The
    // minifying filter below reads them, and without them the texture would be incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint wrap = t->Repeat() ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    t->gpu.version = t->Version();
    t->gpu.width = t->Width();
    t->gpu.height = t->Height();
    return t->gpu.texture;
}

// Rebuilds texture, depth buffer and framebuffer together whenever the version or context differs,
// so the old picture is lost and the new one is undefined until a camera draws into it. A rebuild
// ends with framebuffer 0 bound; callers bind theirs afterwards.
void Renderer::Impl::EnsureTarget(Texture& t) {
    if (t.gpu.context == context && t.gpu.version == t.Version()) return;
    // In the same context the target is already in `uploaded`, so only the first build in a
    // context adds it to the list.
    if (t.gpu.context == context) {
        glDeleteTextures(1, &t.gpu.texture);
        glDeleteFramebuffers(1, &t.gpu.framebuffer);
        glDeleteRenderbuffers(1, &t.gpu.depth);
    } else {
        for (auto& candidate : textures.All()) {
            if (candidate.get() == &t) uploaded.push_back(candidate);
        }
    }
    t.gpu = Texture::Gpu{};
    t.gpu.context = context;
    glGenTextures(1, &t.gpu.texture);
    glBindTexture(GL_TEXTURE_2D, t.gpu.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Targets have no mipmaps, and GL's default minifying filter expects them, so the filter has
    // to be set explicitly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &t.gpu.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.gpu.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.Width(), t.Height());
    glGenFramebuffers(1, &t.gpu.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.gpu.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.gpu.texture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.gpu.depth);
    // Failure is only logged. The version is stored all the same, so the message comes once per
    // version and not every frame.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("render target " + std::to_string(t.Width()) + "x" + std::to_string(t.Height()) +
                   " is not usable");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    t.gpu.version = t.Version();
    t.gpu.width = t.Width();
    t.gpu.height = t.Height();
}

}  // namespace tiptoe
