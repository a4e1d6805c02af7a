#pragma once
// What the files of the renderer share, and nothing outside engine/render includes: the GL objects it
// keeps, the helpers two passes use, and Renderer::Impl, whose work is spread over one file per part of
// the frame:
//   Renderer.cpp        the subsystem, the frame's order and the cameras' passes
//   RenderDevice.cpp    shaders, meshes, textures and render targets on the GPU
//   RenderCulling.cpp   what each pass draws: frustum, rooms and openings, lamps per object
//   ShadowPass.cpp      the sun, its shadow map and the depth-only drawing into it
//   OpaquePass.cpp      the lit drawing of a camera's opaque surfaces (and the drawing both lists share)
//   TransparentPass.cpp the see-through surfaces, blended back to front
//   OverlayPass.cpp     the interface over the 3D view
//   PresentPass.cpp     the view's own buffer (multisampled, scaled) and its copy into the window,
//                       through the edge filter where the quality level has it
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/GL.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/RoomVisibility.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture.h"

namespace tiptoe {

namespace render_detail {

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

struct PresentProgram {
    GLuint id = 0;
    GLint scene = -1, texel = -1;
};

inline float ToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

inline Vec3 ToLinear(Vec3 c) {
    return Vec3(ToLinear(c.r), ToLinear(c.g), ToLinear(c.b));
}

/// True when the renderer's weights change the mesh's shape (it then draws its own blended copy).
inline bool Deformed(const MeshRenderer& r, const Mesh& mesh) {
    return !mesh.blendShapes.empty() && std::any_of(r.blendShapeWeights.begin(), r.blendShapeWeights.end(),
                                                    [](float w) { return w != 0.0f; });
}

/// True when a screen camera drawn later clears the colour over all of this one's rectangle, so nothing
/// this one draws would stay on the screen.
inline bool Overdrawn(const std::vector<Camera*>& order, size_t index) {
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

inline int Clamped(float v, int size) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * static_cast<float>(size)); }

/// The world box round a mesh's bounds box as the model matrix places it (a cube round the sphere for a
/// mesh whose box is not known).
inline RoomBox WorldBox(const Mesh& mesh, const Mat4& model) {
    const Vec3 half = mesh.boundsHalfSize == Vec3(0.0f) ? Vec3(mesh.boundsRadius) : mesh.boundsHalfSize;
    const Vec3 c = Vec3(model * Vec4(mesh.boundsCenter, 1.0f));
    const Vec3 extent = glm::abs(Vec3(model[0])) * half.x + glm::abs(Vec3(model[1])) * half.y +
                        glm::abs(Vec3(model[2])) * half.z;
    return {c - extent, c + extent};
}

/// The camera's view-projection for a target of tw x th pixels (its rect's share of them).
inline Mat4 CameraViewProj(const Camera& cam, int tw, int th) {
    const int w = std::max(1, Clamped(cam.rect.z, tw)), h = std::max(1, Clamped(cam.rect.w, th));
    return cam.ProjectionMatrix(static_cast<float>(w) / static_cast<float>(h)) * cam.ViewMatrix();
}

}  // namespace render_detail

struct Renderer::Impl {
    using GpuMesh = render_detail::GpuMesh;
    using LitProgram = render_detail::LitProgram;
    using DepthProgram = render_detail::DepthProgram;
    using OverlayProgram = render_detail::OverlayProgram;
    using PresentProgram = render_detail::PresentProgram;

    Impl(World& w, Window& win);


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
    // The sun's map of what never moves (the meshes StaticBatch made), drawn on the frame map's texel
    // grid and depth range but over all of them, so each frame copies its window out of it and draws only
    // what moves. Drawn again when those meshes, the sun or the quality level change.
    struct StillShadows {
        GLuint fbo = 0, depth = 0;
        glm::ivec2 first{0};  // its lower-left texel on the sun's grid
        glm::ivec2 size{0};   // texels
        Mat4 lightViewProj{1.0f};
        size_t casters = 0;   // the signature of the meshes in it
        bool drawn = false;
    };
    struct Blended {
        GpuMesh gpu;
        unsigned version = ~0u;
        const Mesh* mesh = nullptr;
        std::vector<Vec3> positions, normals;
    };
    struct SceneTarget {
        int width = 0, height = 0, samples = -1;
        bool direct = true;   // draw straight into the window
        bool filter = false;  // copied into the window through the edge filter
        GLuint msFbo = 0, msColor = 0, msDepth = 0;
        GLuint fbo = 0, colorTexture = 0, depth = 0;
    };

    World& world;
    Window& window;
    TextureLibrary textures;
    MeshLibrary meshes;
    unsigned context = 0;  // which GL context its objects belong to (one number per renderer)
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
    PresentProgram present;
    GLuint presentVao = 0;  // empty: the present shader makes its own corners
    std::unordered_map<const Mesh*, std::pair<std::shared_ptr<const Mesh>, GpuMesh>> gpuMeshes;
    std::unordered_map<const MeshRenderer*, Blended> blended;
    std::vector<std::weak_ptr<Texture>> uploaded;
    std::shared_ptr<Texture> white = MakeBuiltinSprite("white");
    GLuint dummyShadow = 0;
    std::shared_ptr<Texture> flatNormal = Texture::FromPixels(1, 1, {128, 128, 255, 255});
    SceneTarget scene;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    StillShadows still;
    std::vector<Item> stillItems;  // this frame's still casters (StaticBatch's meshes that cast shadows)
    RoomBox stillBox;              // round all of them
    size_t stillSignature = 0;     // which meshes, where; the same whatever their order
    bool stillCopied = false;      // this frame's shadow map holds them already: Collect leaves them out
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
    GLuint fragmentQuery = 0;  // the pipeline-statistics query of RenderOptions::countFragments
    bool drawingScreen = false;  // the camera being drawn is a screen one (its lists count apart)

    // Adds the fragment shader's invocations of what is drawn in its lifetime to `into` (when counting;
    // null counts nothing, for a part inside a counted one: the driver's queries do not nest).
    class FragmentCount {
    public:
        FragmentCount(Impl& impl, uint64_t* into);
        ~FragmentCount();
        FragmentCount(const FragmentCount&) = delete;
        FragmentCount& operator=(const FragmentCount&) = delete;

    private:
        Impl& impl_;
        uint64_t* into_ = nullptr;
    };


    // Drawing is cut to the part of the screen an item's room is seen through; this keeps what the
    // scissor is set to across the opaque and the transparent list of one camera.
    struct ItemClip {
        Vec4 viewport{0.0f};  // pixels: x, y, width, height
        ScreenRect bound = ScreenRect::Full();
        void Apply(const ScreenRect& clip);
    };

    // Renderer.cpp: the frame and the cameras.
    void Draw();
    void DrawCamera(Camera& cam, int tw, int th, FrameRecord::PassKind kind, std::shared_ptr<Texture> target);
    void DrawTargetCameras(const std::vector<Camera*>& order);
    void DrawScreenCameras(const std::vector<Camera*>& order, int sw, int sh);

    // RenderDevice.cpp
    bool Init(std::string& error);
    void Release();
    const GpuMesh* Upload(const Mesh& mesh, GpuMesh& gpu, const std::vector<Vec3>* positions,
                          const std::vector<Vec3>* normals, bool dynamic);
    const GpuMesh* MeshFor(MeshRenderer& r, const Mesh& mesh);
    const Mesh* Resolve(MeshRenderer& r);
    GLuint TextureId(Texture* t);
    void EnsureTarget(Texture& t);

    // RenderCulling.cpp
    void Collect(const Mat4& viewProj, int mask, const Vec3& eye, bool casters);
    int RoomId(const std::string& name);
    void BuildRoomGraph();
    void FindShadowRooms(const std::vector<Camera*>& order, int sw, int sh);
    void CollectLamps();
    void AssignLamps(Item& item) const;

    // ShadowPass.cpp
    SunState PrepareSun(const Camera* view, const QualityLevel& quality);
    void EnsureShadowMap(int size);
    void DrawShadowMap(const Camera& view, const QualityLevel& quality, SunState& sun);
    void GatherStillCasters();
    bool UpdateStillShadows(const Mat4& lightView, Vec2 origin, float texel, float depthRange);
    void CopyStillShadows(glm::ivec2 first);
    void DrawDepthItems(const std::vector<Item>& list, const Mat4& viewProj, FrameRecord::Pass* pass);
    void ApplySun(const SunState& sun, const QualityLevel& quality);

    // OpaquePass.cpp
    void DrawItems(const Mat4& viewProj, const Vec4& viewport, FrameRecord::Pass* pass);
    void DrawOpaque(ItemClip& clip, FrameRecord::Pass* pass);
    void DrawList(const std::vector<Item>& list, ItemClip& clip, FrameRecord::Pass* pass);
    void SetLampUniforms(const Item& item);
    void Record(FrameRecord::Pass* pass, const Item& item);

    // TransparentPass.cpp
    void DrawTransparent(ItemClip& clip, FrameRecord::Pass* pass);

    // OverlayPass.cpp
    void DrawOverlay(int width, int height);

    // PresentPass.cpp
    void EnsureSceneTarget(int sw, int sh, int samples, bool filter, int ww, int wh);
    void ReleaseSceneTarget();
    void PresentScene(int sw, int sh, int ww, int wh);
};

}  // namespace tiptoe
