#include "engine/render/RendererImpl.h"

// The shadow pass: the frame's sun, its shadow map drawn depth-only around the view camera, and the
// sun's uniforms for the lit passes.
#include "engine/core/Log.h"
#include "engine/render/Light.h"

namespace tiptoe {

using namespace render_detail;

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

namespace {

// Casters further than this from the shadow box along the sun's direction (towards it or away) are left
// out of the map; the house's own extent widens it where needed.
constexpr float kShadowDepthReach = 60.0f;
// Past this many texels a side the still map is not made (and everything is drawn each frame).
constexpr int kMaxStillTexels = 4096;

// FNV-1a over a value's bytes.
size_t Hash(const void* data, size_t n, size_t h = 14695981039346656037ull) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

}  // namespace

// The meshes StaticBatch made that cast shadows, their box and a signature that changes when one of
// them comes, goes or moves (the sum of each one's hash, so the renderers' order does not count).
void Renderer::Impl::GatherStillCasters() {
    stillItems.clear();
    stillBox = RoomBox{Vec3(1e30f), Vec3(-1e30f)};
    stillSignature = 0;
    for (MeshRenderer* r : renderers) {
        if (!r->staticBatched || !r->castShadows || r->color.a < 1.0f) continue;
        const Mesh* mesh = Resolve(*r);
        if (!mesh || mesh->indices.empty()) continue;
        Item item;
        item.renderer = r;
        item.mesh = mesh;
        item.model = r->GetTransform().LocalToWorld();
        const RoomBox box = WorldBox(*mesh, item.model);
        stillBox.min = glm::min(stillBox.min, box.min);
        stillBox.max = glm::max(stillBox.max, box.max);
        size_t h = Hash(&r, sizeof r);
        h = Hash(&mesh, sizeof mesh, h);
        stillSignature += Hash(&item.model[0][0], sizeof(Mat4), h);
        stillItems.push_back(item);
    }
    std::sort(stillItems.begin(), stillItems.end(), [](const Item& a, const Item& b) { return a.mesh < b.mesh; });
}

void Renderer::Impl::DrawShadowMap(const Camera& view, const QualityLevel& quality, SunState& sun) {
    const Transform& ct = view.GetTransform();
    const float reach = quality.shadowDistance;
    const Vec3 center = ct.Position() + ct.Forward() * (reach * 0.4f);
    const float r = reach * 0.6f;
    const float texel = 2.0f * r / static_cast<float>(shadowSize);
    GatherStillCasters();
    // The sun's view is fixed to the house (the middle of what never moves), not to the camera: the frame's
    // map is then a window of whole texels on a grid that stays put, and its depths are those of the still
    // map, so the still map's texels can be copied into it as they are.
    const bool anyStill = !stillItems.empty();
    const Vec3 anchor = anyStill ? (stillBox.min + stillBox.max) * 0.5f : center;
    float back = kShadowDepthReach;
    if (anyStill) back = std::max(back, glm::dot(glm::abs(sun.toSun), (stillBox.max - stillBox.min) * 0.5f) + 1.0f);
    const Vec3 up = std::abs(sun.toSun.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 lightView = glm::lookAt(anchor + sun.toSun * back, anchor, up);
    // Texel corners lie on the world origin's place in the sun's view and every texel from it, so the
    // shadow edges stay still while the camera moves.
    const Vec2 origin = Vec2(lightView * Vec4(0, 0, 0, 1));
    const Vec2 mid = Vec2(lightView * Vec4(center, 1));
    const glm::ivec2 first = glm::ivec2(glm::round((mid - r - origin) / texel));
    const Vec2 lo = origin + Vec2(first) * texel, hi = lo + static_cast<float>(shadowSize) * texel;
    sun.lightViewProj = glm::ortho(lo.x, hi.x, lo.y, hi.y, 0.1f, back * 2.0f) * lightView;

    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(depth.id);
    const bool copy = anyStill && options.stillShadows && !gles && UpdateStillShadows(lightView, origin, texel, back);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    // A window wholly inside the still map is overwritten by the copy; clearing it first is wasted (a
    // 16 MB write at High).
    const bool covered = copy && glm::all(glm::greaterThanEqual(first, still.first)) &&
                         glm::all(glm::lessThanEqual(first + glm::ivec2(shadowSize), still.first + still.size));
    if (!covered) glClear(GL_DEPTH_BUFFER_BIT);
    if (copy) CopyStillShadows(first);
    stillCopied = copy;
    Collect(sun.lightViewProj, -1, center, true);
    stillCopied = false;
    FrameRecord::Pass* pass = nullptr;
    if (recording) {
        pass = &recording->passes.emplace_back();
        pass->kind = FrameRecord::PassKind::Shadow;
        pass->viewProj = sun.lightViewProj;
        // The record lists what the map holds, the copied meshes too.
        if (copy)
            for (const Item& item : stillItems) Record(pass, item);
    }
    DrawDepthItems(items, sun.lightViewProj, pass);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws the still map again when what it holds or how it is seen changed; false when it cannot be made
// (too large, or the driver refuses it), and the frame then draws every caster itself.
bool Renderer::Impl::UpdateStillShadows(const Mat4& lightView, Vec2 origin, float texel, float depthRange) {
    Vec2 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner(i & 1 ? stillBox.max.x : stillBox.min.x, i & 2 ? stillBox.max.y : stillBox.min.y,
                          i & 4 ? stillBox.max.z : stillBox.min.z);
        const Vec2 p = Vec2(lightView * Vec4(corner, 1.0f));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const glm::ivec2 first = glm::ivec2(glm::floor((lo - origin) / texel));
    const glm::ivec2 size = glm::max(glm::ivec2(glm::ceil((hi - origin) / texel)) - first, glm::ivec2(1));
    if (size.x > kMaxStillTexels || size.y > kMaxStillTexels) return false;
    const Vec2 from = origin + Vec2(first) * texel, to = origin + Vec2(first + size) * texel;
    const Mat4 viewProj = glm::ortho(from.x, to.x, from.y, to.y, 0.1f, depthRange * 2.0f) * lightView;
    if (still.drawn && still.casters == stillSignature && still.first == first && still.size == size &&
        still.lightViewProj == viewProj)
        return true;
    if (still.size != size || !still.fbo) {
        if (!still.fbo) glGenFramebuffers(1, &still.fbo);
        if (!still.depth) glGenRenderbuffers(1, &still.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, still.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, still.fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, still.depth);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Error("the " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                       " map of the still shadows is not usable; every shadow is drawn each frame");
            still = StillShadows{still.fbo, still.depth};
            return false;
        }
    }
    still.first = first;
    still.size = size;
    still.lightViewProj = viewProj;
    still.casters = stillSignature;
    still.drawn = true;
    ++stats.stillShadowDraws;
    glBindFramebuffer(GL_FRAMEBUFFER, still.fbo);
    glViewport(0, 0, size.x, size.y);
    glClear(GL_DEPTH_BUFFER_BIT);
    DrawDepthItems(stillItems, viewProj, nullptr);
    return true;
}

// Copies the part of the still map under this frame's window (whose lower-left texel is `first`) into
// the frame's map, bound and cleared; the rest of the window holds no still caster.
void Renderer::Impl::CopyStillShadows(glm::ivec2 first) {
    const glm::ivec2 lo = glm::max(first, still.first);
    const glm::ivec2 hi = glm::min(first + glm::ivec2(shadowSize), still.first + still.size);
    if (lo.x >= hi.x || lo.y >= hi.y) return;
    const glm::ivec2 from = lo - still.first, to = lo - first, size = hi - lo;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, still.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo);
    glBlitFramebuffer(from.x, from.y, from.x + size.x, from.y + size.y, to.x, to.y, to.x + size.x, to.y + size.y,
                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
}

void Renderer::Impl::DrawDepthItems(const std::vector<Item>& list, const Mat4& viewProj, FrameRecord::Pass* pass) {
    glUniformMatrix4fv(depth.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    const GpuMesh* boundMesh = nullptr;
    for (const Item& item : list) {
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

}  // namespace tiptoe
