/*
 * Turns the lists left by Collect into GL draws. DrawItems uploads the view matrix and runs the
 * opaque list, then the transparent one, sharing one ItemClip so the scissor state carries over
 * between them. DrawList skips mesh, texture and lamp bindings that match the previous item, then
 * hands each item to Record. The lit program must already be in use, and `lamps` must be unchanged
 * since Collect, because items refer to lamps by index.
 */
#include "engine/render/RendererImpl.h"

// The opaque pass: a camera's opaque surfaces drawn lit (sun, shadows, its lamps), nearest first;
// the per-item drawing here serves the transparent list too.

namespace tiptoe {

using namespace render_detail;

void Renderer::Impl::DrawItems(const Mat4& viewProj, const Vec4& viewport, FrameRecord::Pass* pass) {
    glUniformMatrix4fv(lit.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    ItemClip clip{viewport};
    // A target camera's lists are counted as one, around the whole camera.
    {
        FragmentCount count(*this, drawingScreen ? &stats.fragments.opaque : nullptr);
        DrawOpaque(clip, pass);
    }
    FragmentCount count(*this, drawingScreen ? &stats.fragments.transparent : nullptr);
    DrawTransparent(clip, pass);
    // The last item may have left the scissor on, which would cut later clears and draws too.
    glDisable(GL_SCISSOR_TEST);
}

// Items of a room seen through an opening are cut to the opening's rectangle on the screen (rounded
// outwards to whole pixels); the rest draw unclipped.
void Renderer::Impl::ItemClip::Apply(const ScreenRect& c) {
    if (c.x0 == bound.x0 && c.y0 == bound.y0 && c.x1 == bound.x1 && c.y1 == bound.y1) return;
    bound = c;
    const ScreenRect full = ScreenRect::Full();
    if (c.x0 <= full.x0 && c.y0 <= full.y0 && c.x1 >= full.x1 && c.y1 >= full.y1) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // Maps -1..1 to pixels, with one spare pixel on each side. For an 800 wide viewport at x 0, x0
    // = -0.5 gives 200, then 199; x1 = 0.5 gives 600, then 601, so the width is 402.
    const float px0 = std::floor(viewport.x + (c.x0 + 1.0f) * 0.5f * viewport.z) - 1.0f;
    const float py0 = std::floor(viewport.y + (c.y0 + 1.0f) * 0.5f * viewport.w) - 1.0f;
    const float px1 = std::ceil(viewport.x + (c.x1 + 1.0f) * 0.5f * viewport.z) + 1.0f;
    const float py1 = std::ceil(viewport.y + (c.y1 + 1.0f) * 0.5f * viewport.w) + 1.0f;
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(px0), static_cast<GLint>(py0), static_cast<GLsizei>(px1 - px0),
              static_cast<GLsizei>(py1 - py0));
}

void Renderer::Impl::DrawOpaque(ItemClip& clip, FrameRecord::Pass* pass) {
    DrawList(items, clip, pass);
}

void Renderer::Impl::DrawList(const std::vector<Item>& list, ItemClip& clip, FrameRecord::Pass* pass) {
    const GpuMesh* boundMesh = nullptr;
    // Address 1 matches no real texture, while null is a valid value here (an untextured item), so
    // the first item always binds.
    Texture* boundTexture = reinterpret_cast<Texture*>(1);
    Texture* boundNormalMap = reinterpret_cast<Texture*>(1);
    // No item has -1 lamps, so the first item sends its lamp count even when that is 0.
    int boundLightCount = -1;
    std::array<uint16_t, shaders::kMaxLightsPerObject> boundLights{};
    for (const Item& item : list) {
        MeshRenderer& r = *item.renderer;
        clip.Apply(item.clip);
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
            // Without a map the flat one is bound, but null is remembered, so a following item
            // without a map skips the bind.
            glBindTexture(GL_TEXTURE_2D, TextureId(item.normalMap ? item.normalMap : flatNormal.get()));
            glActiveTexture(GL_TEXTURE0);
            boundNormalMap = item.normalMap;
        }
        // Only the first lightCount slots are compared, and in order: the same lamps in other
        // slots are sent again.
        if (item.lightCount != boundLightCount ||
            !std::equal(item.lights.begin(), item.lights.begin() + item.lightCount, boundLights.begin())) {
            SetLampUniforms(item);
            boundLightCount = item.lightCount;
            boundLights = item.lights;
        }
        // The inverse transpose keeps normals perpendicular under uneven scale: a scale of (2, 1,
        // 1) multiplies a normal's x by 0.5.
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
    // The count is sent even at 0, to replace the previous item's.
    if (item.lightCount == 0) return;
    glUniform4fv(lit.lightPosRange, item.lightCount, &posRange[0][0]);
    glUniform4fv(lit.lightColor, item.lightCount, &color[0][0]);
    glUniform4fv(lit.lightSpot, item.lightCount, &spot[0][0]);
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
        // The weights are already in the positions, so keeping the shapes would allow them to be
        // applied twice.
        shaped->blendShapes.clear();
        d.mesh = shaped;
    }
    d.model = item.model;
    d.lightCount = item.lightCount;
    for (int i = 0; i < item.lightCount; ++i) {
        // Copied by value, as an index means nothing once CollectLamps refills `lamps`.
        const LampData& lamp = lamps[item.lights[i]];
        d.lightPosRange[i] = lamp.positionRange;
        d.lightColor[i] = lamp.color;
        d.lightSpot[i] = lamp.spot;
    }
    d.normalMap = nullptr;
    if (item.normalMap) {
        // The item has only a raw pointer; the owning one is found by address, so the record can
        // keep the texture alive.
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

}  // namespace tiptoe
