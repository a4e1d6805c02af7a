#include "engine/render/Renderer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <unordered_map>

#include "engine/render/GL.h"
#include <stb_image_write.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderRoom.h"
#include "engine/render/RoomVisibility.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"

namespace tiptoe {

namespace {

std::atomic<unsigned> gNextContext{1};

struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizei count = 0;
};

struct LitProgram {
    GLuint id = 0;
    GLint model = -1, viewProj = -1, normalMatrix = -1, lightViewProj = -1, tiling = -1, color = -1;
    GLint texture = -1, shadowMap = -1, toSun = -1, sunColor = -1, ambient = -1, shadowStrength = -1;
    GLint shadowFilter = -1, shadowTexel = -1, normalMap = -1, lightCount = -1, lightPosRange = -1;
    GLint lightColor = -1, lightSpot = -1;
};

struct DepthProgram {
    GLuint id = 0;
    GLint model = -1, viewProj = -1;
};

struct OverlayProgram {
    GLuint id = 0;
    GLint screen = -1, texture = -1;
};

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

GLuint LinkProgram(const char* vertex, const char* fragment, bool gles, const char* name,
                   std::string& error) {
    const std::string header = shaders::ShaderHeader(gles);
    GLuint vs = CompileStage(GL_VERTEX_SHADER, header + vertex, error);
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
    const GLint sizes[] = {3, 3, 2, 4, 4};
    size_t offset = 0;
    for (GLuint i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        offset += static_cast<size_t>(sizes[i]) * sizeof(float);
    }
}

struct Plane {
    Vec3 n;
    float d;
};

std::array<Plane, 6> FrustumPlanes(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    std::array<Vec4, 6> raw{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    std::array<Plane, 6> planes{};
    for (int i = 0; i < 6; ++i) {
        float len = glm::length(Vec3(raw[i]));
        planes[i] = Plane{Vec3(raw[i]) / len, raw[i].w / len};
    }
    return planes;
}

/// The frustum narrowed to the screen rectangle x0..x1, y0..y1 (normalised device coordinates).
std::array<Plane, 6> FrustumPlanes(const Mat4& m, float x0, float x1, float y0, float y1) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    std::array<Vec4, 6> raw{r0 - x0 * r3, x1 * r3 - r0, r1 - y0 * r3, y1 * r3 - r1, r3 + r2, r3 - r2};
    std::array<Plane, 6> planes{};
    for (int i = 0; i < 6; ++i) {
        float len = std::max(glm::length(Vec3(raw[i])), 1e-12f);
        planes[i] = Plane{Vec3(raw[i]) / len, raw[i].w / len};
    }
    return planes;
}

bool SphereVisible(const std::array<Plane, 6>& planes, const Vec3& c, float r) {
    for (const Plane& p : planes) {
        if (glm::dot(p.n, c) + p.d < -r) return false;
    }
    return true;
}

float ToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

Vec3 ToLinear(Vec3 c) {
    return Vec3(ToLinear(c.r), ToLinear(c.g), ToLinear(c.b));
}

/// True when the renderer's weights change the mesh's shape (it then draws its own blended copy).
bool Deformed(const MeshRenderer& r, const Mesh& mesh) {
    return !mesh.blendShapes.empty() && std::any_of(r.blendShapeWeights.begin(), r.blendShapeWeights.end(),
                                                    [](float w) { return w != 0.0f; });
}

}  // namespace

struct Renderer::Impl {
    Impl(World& w, Window& win)
        : world(w), window(win), textures(w.Scenes().ContentRoot()), meshes(w.Scenes().ContentRoot()) {}

    // One visible mesh in one pass.
    struct Item {
        MeshRenderer* renderer = nullptr;
        const Mesh* mesh = nullptr;
        const GpuMesh* gpu = nullptr;
        Mat4 model{1.0f};
        Texture* texture = nullptr;
        Texture* normalMap = nullptr;
        Vec3 center{0.0f};
        float radius = 0.0f;
        float distance = 0.0f;
        int lightCount = 0;
        std::array<uint16_t, shaders::kMaxLightsPerObject> lights{};
        /// The part of the screen its room is seen through (normalised device coordinates): drawing is
        /// cut to it, so a room seen through a doorway costs the doorway's pixels only.
        ScreenRect clip = ScreenRect::Full();
    };
    // A lamp as the shader gets it, for one frame.
    struct LampData {
        Vec4 positionRange{0.0f};
        Vec4 color{0.0f};  // linear, times intensity
        Vec4 spot{0.0f, 0.0f, 0.0f, -2.0f};
        float strength = 0.0f;
        int room = -1;
    };
    // The sun's part of one frame.
    struct SunState {
        Light* light = nullptr;
        Vec3 toSun{0.0f, 1.0f, 0.0f};
        Vec3 color{0.0f};
        Vec3 ambient{0.0f};
        bool shadows = false;
        Mat4 lightViewProj{1.0f};
    };
    struct Blended {
        GpuMesh gpu;
        unsigned version = ~0u;
        const Mesh* mesh = nullptr;
        std::vector<Vec3> positions, normals;
    };
    struct SceneTarget {
        int width = 0, height = 0, samples = -1;
        bool direct = true;  // draw straight into the window
        GLuint msFbo = 0, msColor = 0, msDepth = 0;
        GLuint fbo = 0, color = 0, depth = 0;
    };

    World& world;
    Window& window;
    TextureLibrary textures;
    MeshLibrary meshes;
    unsigned context = gNextContext++;
    bool ready = false;
    bool gles = false;
    int maxSamples = 0;

    std::vector<MeshRenderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<OverlayPainter*> overlays;
    std::vector<RenderRoom*> rooms;
    std::vector<RenderPortal*> portals;
    std::unordered_map<std::string, int> roomIds;  // room names, numbered as first met; never shrinks
    RoomGraph roomGraph;                            // this frame's, from the rooms and portals
    std::vector<char> shadowRooms;                  // rooms some camera sees this frame, by room id
    bool shadowRoomsKnown = false;                  // false: the shadow pass takes every room

    LitProgram lit;
    DepthProgram depth;
    OverlayProgram overlay;
    std::unordered_map<const Mesh*, std::pair<std::shared_ptr<const Mesh>, GpuMesh>> gpuMeshes;
    std::unordered_map<const MeshRenderer*, Blended> blended;
    std::vector<std::weak_ptr<Texture>> uploaded;
    std::shared_ptr<Texture> white = MakeBuiltinSprite("white");
    GLuint dummyShadow = 0;
    std::shared_ptr<Texture> flatNormal = Texture::FromPixels(1, 1, {128, 128, 255, 255});
    SceneTarget scene;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    GLuint overlayVao = 0, overlayVbo = 0, overlayIbo = 0;
    DrawList2D overlayList;
    std::vector<Item> items;
    std::vector<Item> transparent;
    std::vector<LampData> lamps;       // the frame's lamps
    std::vector<uint16_t> lampsInView;  // of those, the ones that reach into the current pass's view
    RenderStats stats;
    RenderOptions options;
    FrameRecord* capture = nullptr;
    FrameRecord* recording = nullptr;

    bool Init(std::string& error);
    void Release();
    void Draw();
    SunState PrepareSun(const Camera* view, const QualityLevel& quality);
    void DrawShadowMap(const Camera& view, const QualityLevel& quality, SunState& sun);
    void ApplySun(const SunState& sun, const QualityLevel& quality);
    void CollectLamps();
    void AssignLamps(Item& item) const;
    void SetLampUniforms(const Item& item);
    void DrawCamera(Camera& cam, int tw, int th, FrameRecord::PassKind kind, std::shared_ptr<Texture> target);
    void DrawTargetCameras(const std::vector<Camera*>& order);
    void DrawScreenCameras(const std::vector<Camera*>& order, int sw, int sh);
    void PresentScene(int sw, int sh, int ww, int wh);
    const GpuMesh* Upload(const Mesh& mesh, GpuMesh& gpu, const std::vector<Vec3>* positions,
                          const std::vector<Vec3>* normals, bool dynamic);
    const GpuMesh* MeshFor(MeshRenderer& r, const Mesh& mesh);
    GLuint TextureId(Texture* t);
    void EnsureTarget(Texture& t);
    void EnsureSceneTarget(int sw, int sh, int samples, int ww, int wh);
    void EnsureShadowMap(int size);
    void ReleaseSceneTarget();
    const Mesh* Resolve(MeshRenderer& r);
    void Collect(const Mat4& viewProj, int mask, const Vec3& eye, bool casters);
    int RoomId(const std::string& name);
    void BuildRoomGraph();
    void FindShadowRooms(const std::vector<Camera*>& order, int sw, int sh);
    void DrawItems(const Mat4& viewProj, const Vec4& viewport, FrameRecord::Pass* pass);
    void DrawDepthItems(const Mat4& viewProj, FrameRecord::Pass* pass);
    void DrawOverlay(int width, int height);
    void Record(FrameRecord::Pass* pass, const Item& item);
};

// ---------------------------------------------------------------- set-up

bool Renderer::Impl::Init(std::string& error) {
    gles = !gl::IsDesktop();
    lit.id = LinkProgram(shaders::kLitVertex, shaders::kLitFragment, gles, "lit", error);
    depth.id = lit.id ? LinkProgram(shaders::kDepthVertex, shaders::kDepthFragment, gles, "depth", error) : 0;
    overlay.id = depth.id
                     ? LinkProgram(shaders::kOverlayVertex, shaders::kOverlayFragment, gles, "overlay", error)
                     : 0;
    if (!overlay.id) return false;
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
    glUseProgram(lit.id);
    glUniform1i(lit.texture, 0);
    glUniform1i(lit.shadowMap, 1);
    glUniform1i(lit.normalMap, 2);
    glUseProgram(overlay.id);
    glUniform1i(overlay.texture, 0);
    glUseProgram(0);

    // A 1x1 shadow map that always reads "lit", bound when shadows are off.
    glGenTextures(1, &dummyShadow);
    glBindTexture(GL_TEXTURE_2D, dummyShadow);
    GLuint one = 0xffffffffu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &one);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);

    glGenVertexArrays(1, &overlayVao);
    glGenBuffers(1, &overlayVbo);
    glGenBuffers(1, &overlayIbo);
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
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex2D, color)));
    glBindVertexArray(0);

    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "GL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    ready = true;
    return true;
}

void Renderer::Impl::ReleaseSceneTarget() {
    GLuint fbos[] = {scene.msFbo, scene.fbo};
    GLuint rbs[] = {scene.msColor, scene.msDepth, scene.color, scene.depth};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(4, rbs);
    scene = SceneTarget{};
}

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
    glDeleteVertexArrays(1, &overlayVao);
    glDeleteBuffers(1, &overlayVbo);
    glDeleteBuffers(1, &overlayIbo);
    glDeleteProgram(lit.id);
    glDeleteProgram(depth.id);
    glDeleteProgram(overlay.id);
    ready = false;
}

// ---------------------------------------------------------------- resources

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
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindVertexArray(0);
    return &gpu;
}

const Mesh* Renderer::Impl::Resolve(MeshRenderer& r) {
    if (!r.resolvedMesh || r.resolvedName != r.mesh) {
        r.resolvedMesh = meshes.Get(r.mesh);
        r.resolvedName = r.mesh;
    }
    return r.resolvedMesh.get();
}

const GpuMesh* Renderer::Impl::MeshFor(MeshRenderer& r, const Mesh& mesh) {
    if (Deformed(r, mesh)) {
        Blended& b = blended[&r];
        if (b.version != r.BlendVersion() || b.mesh != &mesh) {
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
    if (!entry.second.vao) {
        entry.first = r.resolvedMesh;  // keeps the mesh alive while its buffers exist
        Upload(mesh, entry.second, nullptr, nullptr, false);
    }
    return &entry.second;
}

GLuint Renderer::Impl::TextureId(Texture* t) {
    if (!t) t = white.get();
    if (t->IsRenderTarget()) {
        EnsureTarget(*t);
        return t->gpu.texture;
    }
    if (t->gpu.context == context && t->gpu.version == t->Version()) return t->gpu.texture;
    if (t->gpu.context != context) {
        t->gpu = Texture::Gpu{};
        glGenTextures(1, &t->gpu.texture);
        t->gpu.context = context;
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

void Renderer::Impl::EnsureTarget(Texture& t) {
    if (t.gpu.context == context && t.gpu.version == t.Version()) return;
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
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("render target " + std::to_string(t.Width()) + "x" + std::to_string(t.Height()) +
                   " is not usable");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    t.gpu.version = t.Version();
    t.gpu.width = t.Width();
    t.gpu.height = t.Height();
}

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

void Renderer::Impl::EnsureShadowMap(int size) {
    if (shadowSize == size) return;
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    shadowTex = shadowFbo = 0;
    shadowSize = size;
    if (size <= 0) return;
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("the " + std::to_string(size) + " shadow map is not usable");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ---------------------------------------------------------------- drawing

void Renderer::Impl::Collect(const Mat4& viewProj, int mask, const Vec3& eye, bool casters) {
    items.clear();
    transparent.clear();
    const auto planes = FrustumPlanes(viewProj);
    // The rooms this camera sees (the sun's shadows come from anywhere, so its pass looks at them all).
    RoomView view;
    if (!casters && options.roomCulling) view = RoomView::Compute(roomGraph, viewProj, eye);
    if (!casters) {
        lampsInView.clear();
        for (size_t i = 0; i < lamps.size(); ++i) {
            if (!view.LampSeen(roomGraph, lamps[i].room)) continue;
            if (SphereVisible(planes, Vec3(lamps[i].positionRange), lamps[i].positionRange.w))
                lampsInView.push_back(static_cast<uint16_t>(i));
        }
    }
    // A room seen through an opening shows only what lies inside the part of the screen it is seen
    // through: the view's frustum narrowed to that rectangle, one per room, made when first needed.
    std::vector<std::array<Plane, 6>> roomPlanes;
    std::vector<char> roomPlanesMade;
    if (view.active) {
        roomPlanes.resize(view.seen.size());
        roomPlanesMade.assign(view.seen.size(), 0);
    }
    auto planesOf = [&](int room) -> const std::array<Plane, 6>& {
        if (room < 0 || !view.active || !roomPlanesMade[static_cast<size_t>(room)]) {
            if (room < 0 || !view.active) return planes;
            const ScreenRect& s = view.seen[static_cast<size_t>(room)];
            roomPlanes[static_cast<size_t>(room)] = FrustumPlanes(viewProj, s.x0, s.x1, s.y0, s.y1);
            roomPlanesMade[static_cast<size_t>(room)] = 1;
        }
        return roomPlanes[static_cast<size_t>(room)];
    };
    for (MeshRenderer* r : renderers) {
        if (!(static_cast<unsigned>(mask) & (1u << r->Object().Layer()))) continue;
        if (casters && (!r->castShadows || r->color.a < 1.0f)) continue;
        // The sun reaches into a room only through its openings, and what stands in a room shades only
        // that room: the shadow map needs the rooms some camera sees, the outside, and what is filed
        // under no room.
        if (casters && shadowRoomsKnown && r->roomId >= 0 && static_cast<size_t>(r->roomId) < shadowRooms.size() &&
            !shadowRooms[static_cast<size_t>(r->roomId)]) {
            ++stats.roomCulled;
            continue;
        }
        const Mesh* mesh = Resolve(*r);
        if (!mesh || mesh->indices.empty()) continue;
        const Mat4& model = r->GetTransform().LocalToWorld();
        Vec3 center = Vec3(model * Vec4(mesh->boundsCenter, 1.0f));
        float scale =
            std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
        const float radius = mesh->boundsRadius * scale;
        ScreenRect clip = ScreenRect::Full();
        const bool filed = view.active && r->roomId >= 0 && static_cast<size_t>(r->roomId) < roomGraph.rooms.size() &&
                           roomGraph.rooms[static_cast<size_t>(r->roomId)].present;
        if (view.active) {
            const bool seen = filed ? view.Seen(roomGraph, r->roomId) : view.SeenLoose(roomGraph, center, radius);
            if (!seen || (filed && !SphereVisible(planesOf(r->roomId), center, radius))) {
                ++stats.roomCulled;
                continue;
            }
            if (filed) clip = view.seen[static_cast<size_t>(r->roomId)];
        }
        if (!SphereVisible(planes, center, radius)) {
            ++stats.culled;
            continue;
        }
        Item item;
        item.renderer = r;
        item.mesh = mesh;
        item.model = model;
        item.center = center;
        item.radius = radius;
        item.clip = clip;
        if (!casters) {
            item.texture = r->texture.empty() ? nullptr : textures.Get(r->texture).get();
            item.normalMap = r->normalMap.empty() ? nullptr : textures.Get(r->normalMap).get();
            AssignLamps(item);
        }
        item.distance = glm::length(center - eye);
        (r->color.a < 1.0f ? transparent : items).push_back(item);
    }
    // Opaque ones nearest first: on software GL the pixels are the cost, and a surface drawn behind one
    // already there fails the depth test before its shading. The shadow pass writes depth only, so there
    // fewer state changes (grouped by mesh) are worth more. Transparent ones go back to front.
    if (casters || !options.frontToBack) {
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.texture != b.texture) return a.texture < b.texture;
            if (a.normalMap != b.normalMap) return a.normalMap < b.normalMap;
            return a.mesh < b.mesh;
        });
    } else {
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.distance < b.distance; });
    }
    std::sort(transparent.begin(), transparent.end(),
              [](const Item& a, const Item& b) { return a.distance > b.distance; });
}

int Renderer::Impl::RoomId(const std::string& name) {
    auto [it, added] = roomIds.emplace(name, static_cast<int>(roomIds.size()));
    return it->second;
}

// The rooms' boxes and the openings in world space, as they stand this frame.
void Renderer::Impl::BuildRoomGraph() {
    roomGraph.rooms.assign(roomIds.size(), RoomGraph::Room{});
    roomGraph.portals.clear();
    if (rooms.empty()) return;
    for (RenderRoom* r : rooms) {
        RoomGraph::Room& room = roomGraph.rooms[static_cast<size_t>(RoomId(r->room))];
        room.present = true;
        if (!r->HasBox()) continue;
        const Mat4& m = r->GetTransform().LocalToWorld();
        RoomBox box{Vec3(1e30f), Vec3(-1e30f)};
        for (int i = 0; i < 8; ++i) {
            Vec3 corner = r->center + r->size * 0.5f * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
            Vec3 w = Vec3(m * Vec4(corner, 1.0f));
            box.min = glm::min(box.min, w);
            box.max = glm::max(box.max, w);
        }
        room.boxes.push_back(box);
    }
    for (RenderPortal* p : portals) {
        auto back = roomIds.find(p->back), front = roomIds.find(p->front);
        if (back == roomIds.end() || front == roomIds.end()) continue;  // leads to no room: nothing to see
        RoomGraph::Portal portal;
        portal.back = back->second;
        portal.front = front->second;
        const Mat4& m = p->GetTransform().LocalToWorld();
        const Vec2 h = p->size * 0.5f;
        const Vec2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
        for (int i = 0; i < 4; ++i) portal.corners[i] = Vec3(m * Vec4(corners[i], 0.0f, 1.0f));
        portal.normal = glm::normalize(Vec3(m[2]));
        roomGraph.portals.push_back(portal);
    }
    roomGraph.Join();
}

namespace {

/// True when a screen camera drawn later clears the colour over all of this one's rectangle, so nothing
/// this one draws would stay on the screen.
bool Overdrawn(const std::vector<Camera*>& order, size_t index) {
    const Camera& c = *order[index];
    if (!c.targetTexture.empty()) return false;
    const Vec4 r = glm::clamp(c.rect, Vec4(0.0f), Vec4(1.0f));
    for (size_t j = index + 1; j < order.size(); ++j) {
        const Camera& later = *order[j];
        if (!later.targetTexture.empty() || later.clearFlags != CameraClear::SolidColor) continue;
        const Vec4 l = glm::clamp(later.rect, Vec4(0.0f), Vec4(1.0f));
        if (l.x <= r.x && l.y <= r.y && l.x + l.z >= r.x + r.z && l.y + l.w >= r.y + r.w) return true;
    }
    return false;
}

int Clamped(float v, int size) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * static_cast<float>(size)); }

/// The camera's view-projection for a target of tw x th pixels (its rect's share of them).
Mat4 CameraViewProj(const Camera& cam, int tw, int th) {
    const int w = std::max(1, Clamped(cam.rect.z, tw)), h = std::max(1, Clamped(cam.rect.w, th));
    return cam.ProjectionMatrix(static_cast<float>(w) / static_cast<float>(h)) * cam.ViewMatrix();
}

}  // namespace

void Renderer::Impl::FindShadowRooms(const std::vector<Camera*>& order, int sw, int sh) {
    shadowRoomsKnown = options.roomCulling && !rooms.empty();
    shadowRooms.assign(roomGraph.rooms.size(), 0);
    for (size_t i = 0; i < order.size(); ++i) {
        Camera* c = order[i];
        if (!shadowRoomsKnown) break;
        if (options.skipCoveredCameras && Overdrawn(order, i)) continue;
        const bool target = !c->targetTexture.empty();
        const int tw = target ? std::max(1, static_cast<int>(c->targetSize.x)) : sw;
        const int th = target ? std::max(1, static_cast<int>(c->targetSize.y)) : sh;
        const RoomView v = RoomView::Compute(roomGraph, CameraViewProj(*c, tw, th), c->GetTransform().Position());
        if (!v.active) shadowRoomsKnown = false;
        for (size_t i = 0; shadowRoomsKnown && i < v.seen.size(); ++i) shadowRooms[i] |= v.Seen(roomGraph, static_cast<int>(i));
    }
}

void Renderer::Impl::CollectLamps() {
    lamps.clear();
    for (Light* l : lights) {
        if (!l->IsLamp() || l->intensity <= 0.0f || l->range <= 0.0f) continue;
        if (lamps.size() >= 0xffff) break;
        LampData d;
        d.positionRange = Vec4(l->GetTransform().Position(), l->range);
        d.color = Vec4(ToLinear(Vec3(l->color)) * l->intensity, 1.0f);
        if (l->type == LightType::Spot) {
            float half = glm::radians(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f);
            d.spot = Vec4(l->Direction(), std::cos(half));
        }
        d.strength = l->intensity * std::max({d.color.r, d.color.g, d.color.b});
        d.room = roomGraph.RoomAt(Vec3(d.positionRange));
        lamps.push_back(d);
    }
}

// Keeps the lamps that light this object most: each lamp's strength where it first reaches the
// object's bounding sphere. Lamps whose range misses the sphere do not count at all.
void Renderer::Impl::AssignLamps(Item& item) const {
    item.lightCount = 0;
    std::array<float, shaders::kMaxLightsPerObject> score{};
    const int room = item.renderer->roomId;
    for (uint16_t index : lampsInView) {
        const LampData& lamp = lamps[index];
        if (options.roomCulling && !roomGraph.Near(lamp.room, room)) continue;
        float gap = glm::length(Vec3(lamp.positionRange) - item.center) - item.radius;
        if (gap >= lamp.positionRange.w) continue;
        float d = std::max(gap, 0.0f);
        float s = lamp.strength / (1.0f + d * d);
        int slot = item.lightCount;
        if (slot == shaders::kMaxLightsPerObject) {
            slot = static_cast<int>(std::min_element(score.begin(), score.end()) - score.begin());
            if (score[slot] >= s) continue;
        } else {
            ++item.lightCount;
        }
        score[slot] = s;
        item.lights[slot] = index;
    }
}

void Renderer::Impl::Record(FrameRecord::Pass* pass, const Item& item) {
    if (!pass) return;
    FrameRecord::Draw d;
    d.mesh = item.renderer->resolvedMesh;
    if (auto it = blended.find(item.renderer); it != blended.end() && Deformed(*item.renderer, *item.mesh)) {
        // The record holds the shape as drawn, blend shapes applied.
        auto shaped = std::make_shared<Mesh>(*item.mesh);
        shaped->positions = it->second.positions;
        shaped->normals = it->second.normals;
        shaped->blendShapes.clear();
        d.mesh = shaped;
    }
    d.model = item.model;
    d.lightCount = item.lightCount;
    for (int i = 0; i < item.lightCount; ++i) {
        const LampData& lamp = lamps[item.lights[i]];
        d.lightPosRange[i] = lamp.positionRange;
        d.lightColor[i] = lamp.color;
        d.lightSpot[i] = lamp.spot;
    }
    d.normalMap = nullptr;
    if (item.normalMap) {
        for (auto& t : textures.All()) {
            if (t.get() == item.normalMap) d.normalMap = t;
        }
    }
    d.color = item.renderer->color;
    d.tiling = item.renderer->tiling;
    if (item.texture) {
        for (auto& t : textures.All()) {
            if (t.get() == item.texture) d.texture = t;
        }
    }
    pass->draws.push_back(std::move(d));
}

void Renderer::Impl::SetLampUniforms(const Item& item) {
    std::array<Vec4, shaders::kMaxLightsPerObject> posRange{}, color{}, spot{};
    for (int i = 0; i < item.lightCount; ++i) {
        const LampData& lamp = lamps[item.lights[i]];
        posRange[i] = lamp.positionRange;
        color[i] = lamp.color;
        spot[i] = lamp.spot;
    }
    glUniform1i(lit.lightCount, item.lightCount);
    if (item.lightCount == 0) return;
    glUniform4fv(lit.lightPosRange, item.lightCount, &posRange[0][0]);
    glUniform4fv(lit.lightColor, item.lightCount, &color[0][0]);
    glUniform4fv(lit.lightSpot, item.lightCount, &spot[0][0]);
}

void Renderer::Impl::DrawItems(const Mat4& viewProj, const Vec4& viewport, FrameRecord::Pass* pass) {
    glUniformMatrix4fv(lit.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    // Items of a room seen through an opening are cut to the opening's rectangle on the screen (rounded
    // outwards to whole pixels); the rest draw unclipped.
    ScreenRect boundClip = ScreenRect::Full();
    auto applyClip = [&](const ScreenRect& c) {
        if (c.x0 == boundClip.x0 && c.y0 == boundClip.y0 && c.x1 == boundClip.x1 && c.y1 == boundClip.y1) return;
        boundClip = c;
        const ScreenRect full = ScreenRect::Full();
        if (c.x0 <= full.x0 && c.y0 <= full.y0 && c.x1 >= full.x1 && c.y1 >= full.y1) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        const float px0 = std::floor(viewport.x + (c.x0 + 1.0f) * 0.5f * viewport.z) - 1.0f;
        const float py0 = std::floor(viewport.y + (c.y0 + 1.0f) * 0.5f * viewport.w) - 1.0f;
        const float px1 = std::ceil(viewport.x + (c.x1 + 1.0f) * 0.5f * viewport.z) + 1.0f;
        const float py1 = std::ceil(viewport.y + (c.y1 + 1.0f) * 0.5f * viewport.w) + 1.0f;
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(px0), static_cast<GLint>(py0), static_cast<GLsizei>(px1 - px0),
                  static_cast<GLsizei>(py1 - py0));
    };
    auto drawList = [&](std::vector<Item>& list) {
        const GpuMesh* boundMesh = nullptr;
        Texture* boundTexture = reinterpret_cast<Texture*>(1);
        Texture* boundNormalMap = reinterpret_cast<Texture*>(1);
        int boundLightCount = -1;
        std::array<uint16_t, shaders::kMaxLightsPerObject> boundLights{};
        for (const Item& item : list) {
            MeshRenderer& r = *item.renderer;
            applyClip(item.clip);
            const GpuMesh* gpu = MeshFor(r, *item.mesh);
            if (gpu != boundMesh) {
                glBindVertexArray(gpu->vao);
                boundMesh = gpu;
            }
            if (item.texture != boundTexture) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, TextureId(item.texture));
                boundTexture = item.texture;
            }
            if (item.normalMap != boundNormalMap) {
                glActiveTexture(GL_TEXTURE2);
                glBindTexture(GL_TEXTURE_2D, TextureId(item.normalMap ? item.normalMap : flatNormal.get()));
                glActiveTexture(GL_TEXTURE0);
                boundNormalMap = item.normalMap;
            }
            if (item.lightCount != boundLightCount ||
                !std::equal(item.lights.begin(), item.lights.begin() + item.lightCount, boundLights.begin())) {
                SetLampUniforms(item);
                boundLightCount = item.lightCount;
                boundLights = item.lights;
            }
            glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.model)));
            glUniformMatrix4fv(lit.model, 1, GL_FALSE, &item.model[0][0]);
            glUniformMatrix3fv(lit.normalMatrix, 1, GL_FALSE, &normal[0][0]);
            glUniform4fv(lit.color, 1, &r.color[0]);
            glUniform2fv(lit.tiling, 1, &r.tiling[0]);
            glDrawElements(GL_TRIANGLES, gpu->count, GL_UNSIGNED_INT, nullptr);
            ++stats.drawCalls;
            stats.triangles += gpu->count / 3;
            Record(pass, item);
        }
    };
    drawList(items);
    if (!transparent.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        drawList(transparent);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glDisable(GL_SCISSOR_TEST);
}

void Renderer::Impl::DrawDepthItems(const Mat4& viewProj, FrameRecord::Pass* pass) {
    glUniformMatrix4fv(depth.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    const GpuMesh* boundMesh = nullptr;
    for (const Item& item : items) {
        const GpuMesh* gpu = MeshFor(*item.renderer, *item.mesh);
        if (gpu != boundMesh) {
            glBindVertexArray(gpu->vao);
            boundMesh = gpu;
        }
        glUniformMatrix4fv(depth.model, 1, GL_FALSE, &item.model[0][0]);
        glDrawElements(GL_TRIANGLES, gpu->count, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        Record(pass, item);
    }
}

void Renderer::Impl::DrawOverlay(int width, int height) {
    overlayList.Clear();
    for (OverlayPainter* p : overlays) p->PaintOverlay(overlayList, width, height);
    if (recording) {
        recording->overlayVertices = overlayList.Vertices();
        recording->overlayIndices = overlayList.Indices();
        recording->overlayCommands = overlayList.Commands();
    }
    if (overlayList.Empty()) return;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(overlay.id);
    glUniform2f(overlay.screen, static_cast<float>(width), static_cast<float>(height));
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(overlayList.Vertices().size() * sizeof(Vertex2D)),
                 overlayList.Vertices().data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(overlayList.Indices().size() * sizeof(uint32_t)),
                 overlayList.Indices().data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const DrawCommand2D& c : overlayList.Commands()) {
        if (c.texture && !c.texture->IsRenderTarget() && c.texture->gpu.context != context) {
            uploaded.push_back(
                c.texture);  // interface-made textures (font atlases) are released with the rest
        }
        glBindTexture(GL_TEXTURE_2D, TextureId(c.texture.get()));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

// The sun of this frame: the first enabled directional light, its colours in linear light, and
// whether it casts shadows at this quality.
Renderer::Impl::SunState Renderer::Impl::PrepareSun(const Camera* view, const QualityLevel& quality) {
    SunState sun;
    for (Light* l : lights) {
        if (!l->IsLamp()) {
            sun.light = l;
            break;
        }
    }
    Light* l = sun.light;
    sun.toSun = l ? -l->Direction() : glm::normalize(Vec3(0.3f, 1.0f, 0.2f));
    sun.color = l ? ToLinear(Vec3(l->color)) * l->intensity : Vec3(0.0f);
    sun.ambient = ToLinear(l ? Vec3(l->ambientColor) : Vec3(0.6f));
    sun.shadows = l && l->shadows && l->shadowStrength > 0.0f && quality.shadowMapSize > 0 && view;
    return sun;
}

void Renderer::Impl::DrawShadowMap(const Camera& view, const QualityLevel& quality, SunState& sun) {
    const Transform& ct = view.GetTransform();
    float reach = quality.shadowDistance;
    Vec3 center = ct.Position() + ct.Forward() * (reach * 0.4f);
    float r = reach * 0.6f;
    const float back = 60.0f;
    Vec3 up = std::abs(sun.toSun.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Mat4 lightView = glm::lookAt(center + sun.toSun * back, center, up);
    Mat4 proj = glm::ortho(-r, r, -r, r, 0.1f, back * 2.0f);
    // Snap to whole texels so the shadow edges stay still while the camera moves.
    Vec4 origin = proj * lightView * Vec4(0, 0, 0, 1);
    float halfSize = static_cast<float>(shadowSize) * 0.5f;
    Vec2 snapped = glm::round(Vec2(origin) * halfSize) / halfSize;
    proj[3][0] += snapped.x - origin.x;
    proj[3][1] += snapped.y - origin.y;
    sun.lightViewProj = proj * lightView;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(depth.id);
    Collect(sun.lightViewProj, -1, center, true);
    FrameRecord::Pass* pass = nullptr;
    if (recording) {
        pass = &recording->passes.emplace_back();
        pass->kind = FrameRecord::PassKind::Shadow;
        pass->viewProj = sun.lightViewProj;
    }
    DrawDepthItems(sun.lightViewProj, pass);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::Impl::ApplySun(const SunState& sun, const QualityLevel& quality) {
    float strength = sun.shadows ? sun.light->shadowStrength : 0.0f;
    int filter = sun.shadows ? quality.shadowFilter : 0;
    glUseProgram(lit.id);
    glUniformMatrix4fv(lit.lightViewProj, 1, GL_FALSE, &sun.lightViewProj[0][0]);
    glUniform3fv(lit.toSun, 1, &sun.toSun[0]);
    glUniform3fv(lit.sunColor, 1, &sun.color[0]);
    glUniform3fv(lit.ambient, 1, &sun.ambient[0]);
    glUniform1f(lit.shadowStrength, strength);
    glUniform1i(lit.shadowFilter, filter);
    glUniform1f(lit.shadowTexel, sun.shadows ? 1.0f / static_cast<float>(shadowSize) : 0.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sun.shadows ? shadowTex : dummyShadow);
    glActiveTexture(GL_TEXTURE0);
    if (recording) {
        recording->lightViewProj = sun.lightViewProj;
        recording->toSun = sun.toSun;
        recording->sunColor = sun.color;
        recording->ambient = sun.ambient;
        recording->shadowStrength = strength;
        recording->shadowMapSize = sun.shadows ? shadowSize : 0;
        recording->shadowFilter = filter;
    }
}

void Renderer::Impl::DrawCamera(Camera& cam, int tw, int th, FrameRecord::PassKind kind,
                                std::shared_ptr<Texture> target) {
    Vec4 rc = glm::clamp(cam.rect, Vec4(0.0f), Vec4(1.0f));
    int x = static_cast<int>(rc.x * tw), y = static_cast<int>(rc.y * th);
    int w = std::max(1, static_cast<int>(rc.z * tw)), h = std::max(1, static_cast<int>(rc.w * th));
    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    bool clearColor = cam.clearFlags == CameraClear::SolidColor;
    bool clearDepth = cam.clearFlags != CameraClear::Nothing;
    if (clearColor) glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1.0f);
    glClear((clearColor ? GL_COLOR_BUFFER_BIT : 0) | (clearDepth ? GL_DEPTH_BUFFER_BIT : 0));
    glDisable(GL_SCISSOR_TEST);
    Mat4 viewProj = CameraViewProj(cam, tw, th);
    Collect(viewProj, cam.cullingMask, cam.GetTransform().Position(), false);
    FrameRecord::Pass* pass = nullptr;
    if (recording) {
        pass = &recording->passes.emplace_back();
        pass->kind = kind;
        pass->viewProj = viewProj;
        pass->target = std::move(target);
        pass->viewport = Vec4(x, y, w, h);
        pass->clearColor = clearColor;
        pass->clearDepth = clearDepth;
        pass->clear = cam.backgroundColor;
    }
    DrawItems(viewProj, Vec4(x, y, w, h), pass);
}

// Cameras that draw into textures (the wife's view) go first, so the screen can show them.
void Renderer::Impl::DrawTargetCameras(const std::vector<Camera*>& order) {
    for (Camera* c : order) {
        if (c->targetTexture.empty()) continue;
        int tw = std::max(1, static_cast<int>(c->targetSize.x)),
            th = std::max(1, static_cast<int>(c->targetSize.y));
        std::shared_ptr<Texture> target = textures.Target(c->targetTexture, tw, th);
        EnsureTarget(*target);
        glBindFramebuffer(GL_FRAMEBUFFER, target->gpu.framebuffer);
        DrawCamera(*c, tw, th, FrameRecord::PassKind::Target, target);
    }
}

void Renderer::Impl::DrawScreenCameras(const std::vector<Camera*>& order, int sw, int sh) {
    GLuint sceneFbo = scene.direct ? 0 : (scene.msFbo ? scene.msFbo : scene.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glViewport(0, 0, sw, sh);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (size_t i = 0; i < order.size(); ++i) {
        // A camera whose whole picture a later one paints over is not drawn (a scene's idle camera under
        // the player's).
        if (order[i]->targetTexture.empty() && !(options.skipCoveredCameras && Overdrawn(order, i)))
            DrawCamera(*order[i], sw, sh, FrameRecord::PassKind::Screen, nullptr);
    }
    glBindVertexArray(0);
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

void Renderer::Impl::Draw() {
    if (!ready) return;
    int ww = 0, wh = 0;
    window.DrawableSize(ww, wh);
    if (ww <= 0 || wh <= 0) return;
    stats = RenderStats{};
    if (const auto& root = world.Scenes().ContentRoot(); root != meshes.ContentRoot()) {
        meshes.SetContentRoot(root);
        textures.SetContentRoot(root);
    }
    recording = capture;
    capture = nullptr;
    if (recording) *recording = FrameRecord{};

    const QualityLevel& quality = QualitySettings::Current(world);
    int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(ww) * quality.renderScale)));
    int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(wh) * quality.renderScale)));
    int samples = quality.msaa > 1 && options.multisample ? std::min(quality.msaa, maxSamples) : 0;
    if (samples < 2) samples = 0;
    EnsureSceneTarget(sw, sh, samples, ww, wh);
    if (recording) {
        recording->msaa = samples;
        recording->sceneWidth = sw;
        recording->sceneHeight = sh;
        recording->windowWidth = ww;
        recording->windowHeight = wh;
    }

    std::vector<Camera*> order = cameras;
    std::stable_sort(order.begin(), order.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    Camera* view = nullptr;  // the screen camera drawn last decides where shadows go
    for (Camera* c : order) {
        if (c->targetTexture.empty()) view = c;
    }

    SunState sun = PrepareSun(view, quality);
    EnsureShadowMap(sun.shadows ? quality.shadowMapSize : 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    BuildRoomGraph();
    if (sun.shadows) {
        FindShadowRooms(order, sw, sh);
        DrawShadowMap(*view, quality, sun);
    }
    ApplySun(sun, quality);
    CollectLamps();

    DrawTargetCameras(order);
    DrawScreenCameras(order, sw, sh);
    PresentScene(sw, sh, ww, wh);
    DrawOverlay(ww, wh);
    glEnable(GL_DEPTH_TEST);
    recording = nullptr;
}

// ---------------------------------------------------------------- the subsystem

Renderer::Renderer(World& world, Window& window) : impl_(std::make_unique<Impl>(world, window)) {}

Renderer::~Renderer() {
    impl_->Release();
}

bool Renderer::Init(std::string& error) {
    return impl_->Init(error);
}

void Renderer::LateFrame(World&) {
    impl_->Draw();
}

void Renderer::ReleaseGpu() {
    impl_->Release();
}

bool Renderer::Screenshot(const std::filesystem::path& file) {
    if (!impl_->ready) {
        Log::Warning("screenshot " + file.string() + ": nothing is drawn (no renderer)");
        return false;
    }
    impl_->Draw();
    int w = 0, h = 0;
    impl_->window.DrawableSize(w, h);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (!impl_->gles) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL reads the bottom row first; PNG wants the top first. The window has no alpha to keep.
    std::vector<uint8_t> flipped(pixels.size());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) std::copy_n(pixels.data() + (h - 1 - y) * row, row, flipped.data() + y * row);
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), w, h, 4, flipped.data(), static_cast<int>(row))) {
        Log::Error("screenshot " + file.string() + ": cannot write the file");
        return false;
    }
    return true;
}

void Renderer::Add(MeshRenderer* r) {
    if (r->rendererSlot >= 0) return;
    RenderRoom* room = r->Object().GetComponentInParent<RenderRoom>();
    r->roomId = room ? impl_->RoomId(room->room) : -1;
    r->rendererSlot = static_cast<int>(impl_->renderers.size());
    impl_->renderers.push_back(r);
}

void Renderer::Remove(MeshRenderer* r) {
    int slot = r->rendererSlot;
    if (slot < 0) return;
    auto& list = impl_->renderers;
    list[slot] = list.back();
    list[slot]->rendererSlot = slot;
    list.pop_back();
    r->rendererSlot = -1;
    if (auto it = impl_->blended.find(r); it != impl_->blended.end()) {
        if (impl_->ready) {
            glDeleteVertexArrays(1, &it->second.gpu.vao);
            glDeleteBuffers(1, &it->second.gpu.vbo);
            glDeleteBuffers(1, &it->second.gpu.ibo);
        }
        impl_->blended.erase(it);
    }
}

void Renderer::Add(Camera* c) {
    if (std::find(impl_->cameras.begin(), impl_->cameras.end(), c) == impl_->cameras.end())
        impl_->cameras.push_back(c);
}
void Renderer::Remove(Camera* c) {
    std::erase(impl_->cameras, c);
}
void Renderer::Add(Light* l) {
    if (std::find(impl_->lights.begin(), impl_->lights.end(), l) == impl_->lights.end())
        impl_->lights.push_back(l);
}
void Renderer::Remove(Light* l) {
    std::erase(impl_->lights, l);
}
void Renderer::Add(RenderRoom* room) {
    impl_->RoomId(room->room);
    if (std::find(impl_->rooms.begin(), impl_->rooms.end(), room) == impl_->rooms.end())
        impl_->rooms.push_back(room);
}
void Renderer::Remove(RenderRoom* room) {
    std::erase(impl_->rooms, room);
}
void Renderer::Add(RenderPortal* portal) {
    if (std::find(impl_->portals.begin(), impl_->portals.end(), portal) == impl_->portals.end())
        impl_->portals.push_back(portal);
}
void Renderer::Remove(RenderPortal* portal) {
    std::erase(impl_->portals, portal);
}
void Renderer::AddOverlay(OverlayPainter* p) {
    impl_->overlays.push_back(p);
}
void Renderer::RemoveOverlay(OverlayPainter* p) {
    std::erase(impl_->overlays, p);
}
TextureLibrary& Renderer::Textures() {
    return impl_->textures;
}
MeshLibrary& Renderer::Meshes() {
    return impl_->meshes;
}
const RenderStats& Renderer::Stats() const {
    return impl_->stats;
}
RenderOptions& Renderer::Options() {
    return impl_->options;
}
void Renderer::CaptureNextFrame(FrameRecord* record) {
    impl_->capture = record;
}
void Renderer::SceneSize(int& width, int& height) const {
    width = impl_->scene.width;
    height = impl_->scene.height;
}

}  // namespace tiptoe
