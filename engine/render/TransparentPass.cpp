#include "engine/render/RendererImpl.h"

// The transparent pass: surfaces with alpha below 1, after the opaque ones, back to front, blended
// over them without writing depth.

namespace tiptoe {

using namespace render_detail;

void Renderer::Impl::DrawTransparent(ItemClip& clip, FrameRecord::Pass* pass) {
    if (transparent.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawList(transparent, clip, pass);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace tiptoe
