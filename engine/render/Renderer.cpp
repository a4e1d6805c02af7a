/*
 * Runs a whole frame in Draw and keeps the lists of what takes part in it. Components enter and
 * leave through Add and Remove, which store plain pointers, so each has to be removed before it is
 * destroyed. LateFrame and Screenshot both end in Draw, which settles sizes and quality before any
 * pass, because later steps depend on them. Target and screen cameras share DrawCamera; the caller
 * binds the framebuffer first.
 */
#include "engine/render/RendererImpl.h"

// The renderer's face and the order of a frame: the sun and its shadow map, the lamps, the cameras
// that draw into textures, the screen cameras by depth, the view into the window, the interface.
#include <atomic>

#include <stb_image_write.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/render/RenderRoom.h"
#include "engine/render/Window.h"

namespace tiptoe {

using namespace render_detail;

namespace {

// Gives each renderer its own number, 1 for the first and 2 for the next, so TextureId can tell a
// texture uploaded by another renderer from one of its own.
std::atomic<unsigned> gNextContext{1};

}  // namespace

#ifdef GL_FRAGMENT_SHADER_INVOCATIONS_ARB
// Counts for as long as the object lives. With a null `into`, the option off or no query object,
// `into_` stays unset and the destructor does nothing. GL allows one active query of a kind, so
// two of these must not overlap.
Renderer::Impl::FragmentCount::FragmentCount(Impl& impl, uint64_t* into) : impl_(impl) {
    if (!into || !impl.options.countFragments || !impl.fragmentQuery) return;
    into_ = into;
    glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, impl.fragmentQuery);
}

Renderer::Impl::FragmentCount::~FragmentCount() {
    if (!into_) return;
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    GLuint64 n = 0;
    // Waits for the GPU to finish the pass. The result is added, so several scopes may feed one
    // counter.
    glGetQueryObjectui64v(impl_.fragmentQuery, GL_QUERY_RESULT, &n);
    *into_ += n;
}
#else
// Same signature without the counter, so callers need no conditional code.
Renderer::Impl::FragmentCount::FragmentCount(Impl& impl, uint64_t*) : impl_(impl) {}
Renderer::Impl::FragmentCount::~FragmentCount() = default;
#endif

Renderer::Impl::Impl(World& w, Window& win)
    : world(w), window(win), textures(w.Scenes().ContentRoot()), meshes(w.Scenes().ContentRoot()),
      context(gNextContext++) {}

// Without Init, or with a window of zero size, it returns before anything is reset: the last stats
// remain and a requested capture waits for the next real frame.
void Renderer::Impl::Draw() {
    if (!ready) return;
    int ww = 0, wh = 0;
    window.DrawableSize(ww, wh);
    if (ww <= 0 || wh <= 0) return;
    stats = RenderStats{};
    stats.fragments.counted = options.countFragments && fragmentQuery;
    RenderStats::Fragments& counts = stats.fragments;
    // Comparing one library is enough: both start from the same root and are changed together
    // here.
    if (const auto& root = world.Scenes().ContentRoot(); root != meshes.ContentRoot()) {
        meshes.SetContentRoot(root);
        textures.SetContentRoot(root);
    }
    // The request is moved out of `capture`, so exactly one frame is recorded. The record has to
    // live until this call ends.
    recording = capture;
    capture = nullptr;
    if (recording) *recording = FrameRecord{};

    const QualityLevel& quality = options.quality ? *options.quality : QualitySettings::Current(world);
    // A 1280x720 window at a scale of 0.75 gives 960x540; a very small scale still leaves one
    // pixel.
    int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(ww) * quality.renderScale)));
    int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(wh) * quality.renderScale)));
    // A level asking for 8 samples on a driver with at most 4 gets 4. A request of 1, or a limit
    // of 1, ends as 0, which means no multisampling.
    int samples = quality.msaa > 1 && options.antiAliasing ? std::min(quality.msaa, maxSamples) : 0;
    if (samples < 2) samples = 0;
    const bool filter = quality.edgeFilter && options.antiAliasing;
    EnsureSceneTarget(sw, sh, samples, filter, ww, wh);
    if (recording) {
        recording->msaa = samples;
        recording->edgeFilter = filter;
        recording->sceneWidth = sw;
        recording->sceneHeight = sh;
        recording->windowWidth = ww;
        recording->windowHeight = wh;
    }

    std::vector<Camera*> order = cameras;
    // Sorts a copy, leaving `cameras` in join order; the stable sort lets cameras of equal depth
    // keep that order from frame to frame.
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
        FragmentCount count(*this, &counts.shadow);
        DrawShadowMap(*view, quality, sun);
    }
    ApplySun(sun, quality);
    CollectLamps();

    {
        FragmentCount count(*this, &counts.target);
        DrawTargetCameras(order);
    }
    // No count around this call: the screen cameras' opaque and see-through surfaces have counters
    // of their own, and queries cannot nest.
    DrawScreenCameras(order, sw, sh);
    {
        FragmentCount count(*this, &counts.present);
        PresentScene(sw, sh, ww, wh);
    }
    {
        FragmentCount count(*this, &counts.overlay);
        DrawOverlay(ww, wh);
    }
    glEnable(GL_DEPTH_TEST);
    recording = nullptr;
}

void Renderer::Impl::DrawCamera(Camera& cam, int tw, int th, FrameRecord::PassKind kind,
                                std::shared_ptr<Texture> target) {
    // `rect` is a share of the target: x, y, width, height. (0.5, 0, 0.5, 1) on 1280x720 gives a
    // viewport at 640,0 of 640x720.
    Vec4 rc = glm::clamp(cam.rect, Vec4(0.0f), Vec4(1.0f));
    int x = static_cast<int>(rc.x * tw), y = static_cast<int>(rc.y * th);
    int w = std::max(1, static_cast<int>(rc.z * tw)), h = std::max(1, static_cast<int>(rc.w * th));
    glViewport(x, y, w, h);
    // glClear ignores the viewport, so without the scissor this camera would wipe the parts of the
    // picture that belong to others.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    // SolidColor clears colour and depth, Nothing clears neither, and any other setting clears
    // depth alone, keeping the picture drawn so far.
    bool clearColor = cam.clearFlags == CameraClear::SolidColor;
    bool clearDepth = cam.clearFlags != CameraClear::Nothing;
    if (clearColor) glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1.0f);
    glClear((clearColor ? GL_COLOR_BUFFER_BIT : 0) | (clearDepth ? GL_DEPTH_BUFFER_BIT : 0));
    glDisable(GL_SCISSOR_TEST);
    Mat4 viewProj = CameraViewProj(cam, tw, th);
    Collect(viewProj, cam.cullingMask, cam.GetTransform().Position(), false);
    FrameRecord::Pass* pass = nullptr;
    if (recording) {
        // Points into the `passes` vector, so no other pass may be added until DrawItems has
        // finished with it.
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
        // Has to come before the bind, since a rebuild leaves framebuffer 0 bound.
        EnsureTarget(*target);
        glBindFramebuffer(GL_FRAMEBUFFER, target->gpu.framebuffer);
        DrawCamera(*c, tw, th, FrameRecord::PassKind::Target, target);
    }
}

void Renderer::Impl::DrawScreenCameras(const std::vector<Camera*>& order, int sw, int sh) {
    // Framebuffer 0 is the window itself; otherwise the multisampled buffer is preferred where
    // there is one, and PresentScene follows later.
    GLuint sceneFbo = scene.direct ? 0 : (scene.msFbo ? scene.msFbo : scene.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glViewport(0, 0, sw, sh);
    // Black shows wherever no camera's rectangle reaches, and gives a camera that clears nothing a
    // defined start.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (size_t i = 0; i < order.size(); ++i) {
        // A camera whose whole picture a later one paints over is not drawn (a scene's idle camera under
        // the player's).
        if (order[i]->targetTexture.empty() && !(options.skipCoveredCameras && Overdrawn(order, i))) {
            drawingScreen = true;
            DrawCamera(*order[i], sw, sh, FrameRecord::PassKind::Screen, nullptr);
            drawingScreen = false;
        }
    }
    glBindVertexArray(0);
}

// ---------------------------------------------------------------- the subsystem

Renderer::Renderer(World& world, Window& window) : impl_(std::make_unique<Impl>(world, window)) {}

// Deletes GL objects, so the context must still be current unless ReleaseGpu ran earlier.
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
    // Draws afresh because the back buffer's content is undefined after a swap. A pending capture
    // is used up by this frame.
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
    // With 720 rows, output row 0 is copied from row 719 and row 719 from row 0.
    for (int y = 0; y < h; ++y) std::copy_n(pixels.data() + (h - 1 - y) * row, row, flipped.data() + y * row);
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    std::error_code ec;
    // The error code is not examined; if the folder could not be made, writing the file fails
    // below and is logged.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), w, h, 4, flipped.data(), static_cast<int>(row))) {
        Log::Error("screenshot " + file.string() + ": cannot write the file");
        return false;
    }
    return true;
}

// `rendererSlot` is the index in `renderers`, and a value of 0 or more means already joined. The
// room is looked up only here, so a renderer moved under another room has to be removed and added
// again; -1 means no room.
void Renderer::Add(MeshRenderer& r) {
    if (r.rendererSlot >= 0) return;
    RenderRoom* room = r.Object().GetComponentInParent<RenderRoom>();
    r.roomId = room ? impl_->RoomId(room->room) : -1;
    r.rendererSlot = static_cast<int>(impl_->renderers.size());
    impl_->renderers.push_back(&r);
}

void Renderer::Remove(MeshRenderer& r) {
    int slot = r.rendererSlot;
    if (slot < 0) return;
    auto& list = impl_->renderers;
    // The last entry fills the gap, which avoids shifting the list: removing A from A, B, C leaves
    // C, B. If `r` is itself the last, it is assigned to itself, so its slot must be set to -1
    // after these lines.
    list[slot] = list.back();
    list[slot]->rendererSlot = slot;
    list.pop_back();
    r.rendererSlot = -1;
    // The entry is keyed by address; left behind, it could be matched by a later renderer at the
    // same place.
    if (auto it = impl_->blended.find(&r); it != impl_->blended.end()) {
        if (impl_->ready) {
            glDeleteVertexArrays(1, &it->second.gpu.vao);
            glDeleteBuffers(1, &it->second.gpu.vbo);
            glDeleteBuffers(1, &it->second.gpu.ibo);
        }
        impl_->blended.erase(it);
    }
}

// The search makes a second Add harmless, and join order decides between cameras of equal depth.
void Renderer::Add(Camera& c) {
    if (std::find(impl_->cameras.begin(), impl_->cameras.end(), &c) == impl_->cameras.end())
        impl_->cameras.push_back(&c);
}
void Renderer::Remove(Camera& c) {
    std::erase(impl_->cameras, &c);
}
void Renderer::Add(Light& l) {
    if (std::find(impl_->lights.begin(), impl_->lights.end(), &l) == impl_->lights.end())
        impl_->lights.push_back(&l);
}
void Renderer::Remove(Light& l) {
    std::erase(impl_->lights, &l);
}
void Renderer::Add(RenderRoom& room) {
    impl_->RoomId(room.room);
    if (std::find(impl_->rooms.begin(), impl_->rooms.end(), &room) == impl_->rooms.end())
        impl_->rooms.push_back(&room);
}
void Renderer::Remove(RenderRoom& room) {
    std::erase(impl_->rooms, &room);
}
void Renderer::Add(RenderPortal& portal) {
    if (std::find(impl_->portals.begin(), impl_->portals.end(), &portal) == impl_->portals.end())
        impl_->portals.push_back(&portal);
}
void Renderer::Remove(RenderPortal& portal) {
    std::erase(impl_->portals, &portal);
}
// Nothing checks for duplicates: a painter added twice is listed twice, and RemoveOverlay takes
// out both.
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
// Only the pointer is kept, so the record must outlive the next drawn frame; null withdraws a
// request.
void Renderer::CaptureNextFrame(FrameRecord* record) {
    impl_->capture = record;
}
void Renderer::SceneSize(int& width, int& height) const {
    width = impl_->scene.width;
    height = impl_->scene.height;
}

}  // namespace tiptoe
