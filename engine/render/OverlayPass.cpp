/*
 * Gathers the painters' triangles on the CPU, copies them into the frame record when one is being
 * made, then uploads them once and issues one draw per command. It draws into whichever
 * framebuffer is bound at the time.
 */
#include "engine/render/RendererImpl.h"

// The overlay pass: the interface's painters fill one list of 2D triangles, drawn over the 3D view at
// the window's size.

namespace tiptoe {

using namespace render_detail;

void Renderer::Impl::DrawOverlay(int width, int height) {
    overlayList.Clear();
    // Depth is not tested, so a later painter covers an earlier one.
    for (OverlayPainter* p : overlays) p->PaintOverlay(overlayList, width, height);
    // Done before the early return, so a frame without interface still overwrites the record's
    // lists.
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
    // Alpha has its own factors: 0.5 over an opaque pixel gives 0.5 + 1 * 0.5 = 1, where the
    // colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(overlay.id);
    glUniform2f(overlay.screen, static_cast<float>(width), static_cast<float>(height));
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(overlayList.Vertices().size() * sizeof(Vertex2D)),
                 overlayList.Vertices().data(), GL_STREAM_DRAW);
    // The index buffer binding is stored in the bound vertex array, so overlayVao has to be bound
    // first.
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
        // firstIndex counts indices, GL wants bytes: 6 becomes 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace tiptoe
