#pragma once
// The forward renderer: a Subsystem that draws every camera in its LateFrame (render-target cameras
// first, then the screen cameras by depth), with one sun and its shadow map, lamps (a few per object),
// lighting in linear space written out as sRGB, then the overlay (the interface). It exists only when a window is open; headless worlds have none, and the components
// (MeshRenderer, Camera, Light) simply find no renderer to join.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Shaders.h"
#include "engine/core/World.h"

namespace tiptoe {

class Window;
class Camera;
class Light;
class MeshRenderer;
class Mesh;
class Texture;
class TextureLibrary;
class MeshLibrary;
class OverlayPainter;
class RenderRoom;
class RenderPortal;
struct QualityLevel;
struct Vertex2D;
struct DrawCommand2D;

/// What one frame drew, as plain data (the benchmark replays it with bare GL calls).
struct FrameRecord {
    struct Draw {
        std::shared_ptr<const Mesh> mesh;
        Mat4 model{1.0f};
        Vec4 color{1.0f};
        Vec2 tiling{1.0f};
        std::shared_ptr<Texture> texture;
        std::shared_ptr<Texture> normalMap;
        /// The lamps that light this draw, as the shader's uniforms hold them.
        int lightCount = 0;
        std::array<Vec4, shaders::kMaxLightsPerObject> lightPosRange{}, lightColor{}, lightSpot{};
    };
    enum class PassKind { Shadow, Target, Screen };
    struct Pass {
        PassKind kind = PassKind::Screen;
        Mat4 viewProj{1.0f};
        std::shared_ptr<Texture> target;  // Target passes
        Vec4 viewport{0.0f};              // pixels: x, y, width, height
        bool clearColor = false;
        bool clearDepth = false;
        Vec4 clear{0.0f};
        std::vector<Draw> draws;
    };
    std::vector<Pass> passes;
    Mat4 lightViewProj{1.0f};
    Vec3 toSun{0.0f, 1.0f, 0.0f};
    Vec3 sunColor{1.0f};  // linear light, as the shader gets it
    Vec3 ambient{0.3f};   // linear
    float shadowStrength = 0.0f;
    int shadowMapSize = 0;
    int shadowFilter = 0;
    int msaa = 0;
    bool edgeFilter = false;  // the view went into the window through the edge filter
    int sceneWidth = 0;  // size the 3D view was drawn at
    int sceneHeight = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    std::vector<Vertex2D> overlayVertices;
    std::vector<uint32_t> overlayIndices;
    std::vector<DrawCommand2D> overlayCommands;
};

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int culled = 0;
    /// Renderers left out because their room cannot be seen from the camera (all cameras of the frame).
    int roomCulled = 0;
    /// Times the map of the still shadows was drawn (RenderOptions::stillShadows): 0 in most frames, 1
    /// when what never moves, the sun or the quality level changed.
    int stillShadowDraws = 0;
    /// The fragment shader's invocations of each part of the frame, from the driver's pipeline statistics;
    /// filled only while RenderOptions::countFragments is on and the driver has the counter.
    struct Fragments {
        bool counted = false;
        uint64_t shadow = 0;       // the sun's shadow map
        uint64_t target = 0;       // cameras drawing into textures (the wife's view)
        uint64_t opaque = 0;       // the screen cameras' opaque surfaces
        uint64_t transparent = 0;  // the screen cameras' see-through surfaces
        uint64_t present = 0;      // the view's resolve and scaling into the window
        uint64_t overlay = 0;      // the interface
        uint64_t Total() const { return shadow + target + opaque + transparent + present + overlay; }
    } fragments;
};

/// Switches for measuring what each part of the drawing saves (the benchmarks turn them off and on in
/// turns); the game leaves them all on.
struct RenderOptions {
    /// Opaque surfaces nearest first, so the depth test spares the shading of what lies behind.
    bool frontToBack = true;
    /// Rooms not seen through an opening from the camera's room are not drawn (RenderRoom, RenderPortal).
    bool roomCulling = true;
    /// A screen camera whose whole picture a later one clears and paints over is not drawn.
    bool skipCoveredCameras = true;
    /// The quality level's anti-aliasing, multisampling or the edge filter (off: neither, whatever the
    /// level asks).
    bool antiAliasing = true;
    /// Count the fragment shader's invocations of each pass into RenderStats::fragments (a benchmark's
    /// switch: each count waits for the driver to finish the pass).
    bool countFragments = false;
    /// What never moves (StaticBatch's meshes) is drawn into a shadow map of its own once, and each frame's
    /// shadow map starts as a copy of it, so only what moves is drawn into it every frame.
    bool stillShadows = true;
    /// Draws with this level instead of the World's (a benchmark's switch for trying a level's settings
    /// out; null: the World's).
    const QualityLevel* quality = nullptr;
};

class Renderer : public Subsystem {
public:
    /// Uses the window's current GL context; call Init before the first frame.
    Renderer(World& world, Window& window);
    ~Renderer() override;

    /// Compiles the shaders and makes the buffers; false with `error` set when the GL driver refuses.
    bool Init(std::string& error);
    /// Draws the frame (called by the world, after the interface and audio).
    void LateFrame(World& world) override;

    /// Draws the current state again and writes it as a PNG; false (logged) on failure.
    bool Screenshot(const std::filesystem::path& file);
    /// Frees every GL object now (the context is about to go); the renderer draws nothing afterwards.
    void ReleaseGpu();

    /// What is drawn: the components join on enable and leave on disable.
    void Add(MeshRenderer& renderer);
    void Remove(MeshRenderer& renderer);
    void Add(Camera& camera);
    void Remove(Camera& camera);
    void Add(Light& light);
    void Remove(Light& light);
    void Add(RenderRoom& room);
    void Remove(RenderRoom& room);
    void Add(RenderPortal& portal);
    void Remove(RenderPortal& portal);
    /// Painters draw over the 3D view in the order added (the interface).
    void AddOverlay(OverlayPainter* painter);
    void RemoveOverlay(OverlayPainter* painter);

    /// Pictures and render targets of this world (also provided as world services).
    TextureLibrary& Textures();
    /// Meshes of this world, loaded once.
    MeshLibrary& Meshes();
    /// Counts of the last frame.
    const RenderStats& Stats() const;
    RenderOptions& Options();
    /// Copies what the next frame draws into `record` (once).
    void CaptureNextFrame(FrameRecord* record);
    /// Size the 3D view was last drawn at, in pixels.
    void SceneSize(int& width, int& height) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tiptoe
