/*
 * Draws a picture as geometry in a DrawList2D. Paint settles the colour, the texture and the
 * rectangle in that order, then takes one path: up to nine patches for a sliced picture, one quad
 * for a whole picture or a straight fill, a triangle fan for a radial fill. A named render target
 * wins over the sprite's own texture, which wins over its path. Where a sprite yields no texture,
 * the rectangle is still added, with a null texture.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/DrawList2D.h"
#include "engine/render/Texture.h"

namespace tiptoe {

namespace {
constexpr float kPi = 3.14159265358979f;
}

void Image::Register(TypeBuilder<Image>& type) {
    type.Base<Graphic>();
    type.Field("sprite", &Image::sprite)
        .Field("renderTexture", &Image::renderTexture)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("spriteBorder", &Image::spriteBorder)
        .Field("borderScale", &Image::borderScale);
    type.Operation("SetFillAmount", &Image::SetFillAmount);
}

void Image::PaintSliced(DrawList2D& list, Vec2 tl, Vec2 br, const Vec4& c,
                        const std::shared_ptr<Texture>& texture, float scale) const {
    Vec4 border = spriteBorder;
    if (border == Vec4(0.0f))
        border = Vec4(texture->sliceBorder[0], texture->sliceBorder[1], texture->sliceBorder[2],
                      texture->sliceBorder[3]);
    const Vec2 size = glm::max(br - tl, Vec2(0.0f));
    // Window pixels of each border, all shrunk by one factor when the rectangle is too small for them
    // (so round corners stay round).
    Vec4 px = border * borderScale * scale;
    // Borders of 20 and 20 in a width of 30 give 30 / 40 = 0.75. The smaller of the two factors
    // then shrinks all four borders.
    float fitX = px.x + px.z > size.x && px.x + px.z > 0.0f ? size.x / (px.x + px.z) : 1.0f;
    float fitY = px.y + px.w > size.y && px.y + px.w > 0.0f ? size.y / (px.y + px.w) : 1.0f;
    px *= std::min(fitX, fitY);
    const Vec2 tex(static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
    // Column edges left to right, row edges top to bottom (window y grows down; v grows up).
    const float xs[4] = {tl.x, tl.x + px.x, br.x - px.z, br.x};
    // The border is stored as left, bottom, right, top, so the top row takes w and the bottom row
    // y.
    const float ys[4] = {tl.y, tl.y + px.w, br.y - px.y, br.y};
    // The cuts in the texture use the border in picture pixels, before any scaling or shrinking: a
    // 64 pixel wide picture with 16 on each side is cut at 0, 0.25, 0.75 and 1.
    const float us[4] = {0.0f, border.x / tex.x, 1.0f - border.z / tex.x, 1.0f};
    const float vs[4] = {1.0f, 1.0f - border.w / tex.y, border.y / tex.y, 0.0f};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Skips patches without area: those of a zero border, or the middle when the borders
            // fill the whole rectangle.
            if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
            list.AddRect(Vec2(xs[col], ys[row]), Vec2(xs[col + 1], ys[row + 1]), Vec2(us[col], vs[row + 1]),
                         Vec2(us[col + 1], vs[row]), c, texture);
        }
    }
}

void Image::SetFillAmount(float amount) {
    fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

void Image::Paint(DrawList2D& list, const GraphicPaint& paint) {
    Vec4 c = PaintColor(paint);
    if (c.a <= 0.0f) return;
    std::shared_ptr<Texture> texture;
    if (!renderTexture.empty()) {
        if (auto* lib = GetWorld().Get<TextureLibrary>()) texture = lib->FindTarget(renderTexture);
        // A named target that is not found draws nothing, rather than falling back to the sprite.
        if (!texture) return;  // the camera has not drawn yet
    } else if (sprite.texture) {
        texture = sprite.texture;
    } else if (!sprite.path.empty()) {
        if (auto* lib = GetWorld().Get<TextureLibrary>()) texture = lib->Get(sprite.path);
    }

    // Screen space with y down: top-left tl, bottom-right br. Work in a y-up frame: (x, -y).
    Vec2 tl = paint.topLeft, br = paint.bottomRight;
    if (preserveAspect && texture && texture->Height() > 0) {
        float aspect = static_cast<float>(texture->Width()) / static_cast<float>(texture->Height());
        Vec2 size = br - tl, center = (tl + br) * 0.5f;
        // Shrinks the side that is too long and keeps the centre: a square picture in a 200 x 100
        // rectangle is drawn 100 x 100, with 50 free on the left and right.
        if (size.x / std::max(size.y, 1e-6f) > aspect) {
            size.x = size.y * aspect;
        } else {
            size.y = size.x / aspect;
        }
        tl = center - size * 0.5f;
        br = center + size * 0.5f;
    }
    // Sliced pictures leave here, so fillAmount has no effect on them. Without a texture there are
    // no borders to keep, and the plain rectangle below is drawn.
    if (type == ImageType::Sliced && texture) {
        PaintSliced(list, tl, br, c, texture, paint.scale);
        return;
    }
    float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    if (type != ImageType::Filled || amount >= 1.0f) {
        list.AddRect(tl, br, Vec2(0, 0), Vec2(1, 1), c, texture);
        return;
    }
    if (amount <= 0.0f) return;
    if (fillMethod == FillMethod::Horizontal) {
        // The quad and its u range are cut by the same fraction, so the picture is uncovered and
        // not squeezed: 0.25 from the right shows u from 0.75 to 1.
        float w = (br.x - tl.x) * amount;
        if (fillOrigin == 1) {
            list.AddRect(Vec2(br.x - w, tl.y), br, Vec2(1 - amount, 0), Vec2(1, 1), c, texture);
        } else {
            list.AddRect(tl, Vec2(tl.x + w, br.y), Vec2(0, 0), Vec2(amount, 1), c, texture);
        }
        return;
    }
    if (fillMethod == FillMethod::Vertical) {
        float h = (br.y - tl.y) * amount;
        if (fillOrigin == 1) {  // from the top
            // v grows upwards while y grows downwards, so the top part of the picture is v from 1
            // - amount to 1.
            list.AddRect(tl, Vec2(br.x, tl.y + h), Vec2(0, 1 - amount), Vec2(1, 1), c, texture);
        } else {
            list.AddRect(Vec2(tl.x, br.y - h), br, Vec2(0, 0), Vec2(1, amount), c, texture);
        }
        return;
    }
    // Radial: a fan from the centre, each ray cut at the rectangle's edge. Angles are measured in a
    // y-up frame, counter-clockwise from +x.
    const float startAngle[4] = {-0.5f * kPi, 0.0f, 0.5f * kPi, kPi};
    float a0 = startAngle[std::clamp(fillOrigin, 0, 3)];
    // Clockwise is a negative angle in the y-up frame. An amount of 0.25 from the top (origin 2)
    // runs from pi/2 down to 0, the upper right quarter.
    float sweep = amount * 2.0f * kPi * (fillClockwise ? -1.0f : 1.0f);
    Vec2 center = (tl + br) * 0.5f, half = (br - tl) * 0.5f;
    uint32_t packed = PackColor(c);
    std::vector<Vertex2D> v{{center, Vec2(0.5f, 0.5f), packed}};
    std::vector<uint32_t> idx;
    // A full turn gets 64 segments and a quarter 16; small amounts still get 2.
    const int steps = std::max(2, static_cast<int>(std::ceil(amount * 64.0f)));
    for (int i = 0; i <= steps; ++i) {
        float a = a0 + sweep * static_cast<float>(i) / static_cast<float>(steps);
        Vec2 d(std::cos(a), std::sin(a));
        // The larger component of a unit vector is at least about 0.707, so this never divides by
        // zero. At 45 degrees t is about 1.414 and unit becomes (1, 1), the corner.
        float t = 1.0f / std::max(std::abs(d.x), std::abs(d.y));  // to the unit square's edge
        Vec2 unit = d * t;                                        // -1..1 both ways
        // Subtracting y turns the y-up ray back into window coordinates; the texture coordinates
        // below keep y up, as v does.
        Vec2 p(center.x + unit.x * half.x, center.y - unit.y * half.y);
        v.push_back({p, Vec2(0.5f + 0.5f * unit.x, 0.5f + 0.5f * unit.y), packed});
        // Vertex 0 is the centre and ray i is vertex i + 1, so each triangle joins the centre, the
        // previous ray and this one: i = 1 gives 0, 1, 2.
        if (i > 0) idx.insert(idx.end(), {0u, static_cast<uint32_t>(i), static_cast<uint32_t>(i + 1)});
    }
    list.AddTriangles(v, idx, texture);
}

}  // namespace tiptoe
