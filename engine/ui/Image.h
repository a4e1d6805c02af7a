#pragma once
// A picture in the interface: a sprite (shipped file, built-in shape or run-time pixels) or a camera's
// render target (renderTexture names it, as the camera's targetTexture does), tinted by colour, drawn
// whole or filled part way (horizontally, vertically or radially) by fillAmount.
#include <array>
#include <memory>
#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace tiptoe {

/// Simple stretches the picture; Sliced keeps its borders (Texture::sliceBorder or spriteBorder) at their
/// size and stretches the middle; Filled shows part of it.
enum class ImageType { Simple, Filled, Sliced };
template <>
struct EnumNames<ImageType> {
    static constexpr std::array names{"Simple", "Filled", "Sliced"};
};
enum class FillMethod { Horizontal, Vertical, Radial360 };
template <>
struct EnumNames<FillMethod> {
    static constexpr std::array names{"Horizontal", "Vertical", "Radial360"};
};

class Image : public Graphic {
public:
    static void Register(TypeBuilder<Image>& type);

    Sprite sprite;
    /// Name of a render target to show instead of the sprite (the wife's view).
    std::string renderTexture;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    /// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    /// Fraction shown when filled, 0..1.
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    /// Keeps the picture's width to height ratio inside the rectangle.
    bool preserveAspect = false;
    /// Sliced: border in picture pixels (left, bottom, right, top); all 0 takes the picture's own.
    Vec4 spriteBorder{0.0f};
    /// Sliced: canvas units per border pixel.
    float borderScale = 1.0f;

    void SetSprite(const Sprite& s) { sprite = s; }
    const Sprite& GetSprite() const { return sprite; }
    /// Sets fillAmount, kept within 0..1.
    void SetFillAmount(float amount);

    void Paint(DrawList2D& list, const GraphicPaint& paint) override;

private:
    void PaintSliced(DrawList2D& list, Vec2 topLeft, Vec2 bottomRight, const Vec4& color,
                     const std::shared_ptr<Texture>& texture, float scale) const;
};

}  // namespace tiptoe
