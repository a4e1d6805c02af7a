/*
 * Lays out the string at window scale on each paint and adds one textured rectangle per glyph, all
 * in the same colour and from the same atlas.
 */
#include "engine/ui/Text.h"

#include <vector>

#include "engine/render/DrawList2D.h"

namespace tiptoe {

void Text::Register(TypeBuilder<Text>& type) {
    type.Base<Graphic>();
    type.Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("lineSpacing", &Text::lineSpacing);
    type.Operation("SetText", &Text::SetText);
}

void Text::Paint(DrawList2D& list, const GraphicPaint& paint) {
    Vec4 c = PaintColor(paint);
    if (c.a <= 0.0f || text.empty()) return;
    auto font = Font::Default();
    if (!font) return;
    // Kept between calls to reuse its memory, one per thread; it has to be cleared before each
    // layout or glyphs of the previous text would be drawn again.
    static thread_local std::vector<GlyphQuad> quads;
    quads.clear();
    auto atlas = font->Layout(text, fontSize * paint.scale, paint.topLeft, paint.bottomRight - paint.topLeft, alignment,
                              wrap, lineSpacing, quads);
    for (const GlyphQuad& q : quads) list.AddRect(q.topLeft, q.bottomRight, q.uvMin, q.uvMax, c, atlas);
}

}  // namespace tiptoe
