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
