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
        .Field("preserveAspect", &Image::preserveAspect);
    type.Operation("SetFillAmount", &Image::SetFillAmount);
}

void Image::SetFillAmount(float amount) { fillAmount = std::clamp(amount, 0.0f, 1.0f); }

void Image::Paint(DrawList2D& list, const GraphicPaint& paint) {
    Vec4 c = PaintColor(paint);
    if (c.a <= 0.0f) return;
    std::shared_ptr<Texture> texture;
    if (!renderTexture.empty()) {
        if (auto* lib = GetWorld().Get<TextureLibrary>()) texture = lib->FindTarget(renderTexture);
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
        if (size.x / std::max(size.y, 1e-6f) > aspect) {
            size.x = size.y * aspect;
        } else {
            size.y = size.x / aspect;
        }
        tl = center - size * 0.5f;
        br = center + size * 0.5f;
    }
    float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    if (type == ImageType::Simple || amount >= 1.0f) {
        list.AddRect(tl, br, Vec2(0, 0), Vec2(1, 1), c, texture);
        return;
    }
    if (amount <= 0.0f) return;
    if (fillMethod == FillMethod::Horizontal) {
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
    float sweep = amount * 2.0f * kPi * (fillClockwise ? -1.0f : 1.0f);
    Vec2 center = (tl + br) * 0.5f, half = (br - tl) * 0.5f;
    uint32_t packed = PackColor(c);
    std::vector<Vertex2D> v{{center, Vec2(0.5f, 0.5f), packed}};
    std::vector<uint32_t> idx;
    const int steps = std::max(2, static_cast<int>(std::ceil(amount * 64.0f)));
    for (int i = 0; i <= steps; ++i) {
        float a = a0 + sweep * static_cast<float>(i) / static_cast<float>(steps);
        Vec2 d(std::cos(a), std::sin(a));
        float t = 1.0f / std::max(std::abs(d.x), std::abs(d.y));  // to the unit square's edge
        Vec2 unit = d * t;                                           // -1..1 both ways
        Vec2 p(center.x + unit.x * half.x, center.y - unit.y * half.y);
        v.push_back({p, Vec2(0.5f + 0.5f * unit.x, 0.5f + 0.5f * unit.y), packed});
        if (i > 0) idx.insert(idx.end(), {0u, static_cast<uint32_t>(i), static_cast<uint32_t>(i + 1)});
    }
    list.AddTriangles(v, idx, texture);
}

}  // namespace tiptoe
