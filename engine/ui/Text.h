#pragma once
// A text in the interface (DejaVu Sans through stb_truetype): size in canvas units, colour, alignment
// inside the rectangle, words wrapped at the rectangle's width.
#include <array>
#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace tiptoe {

template <>
struct EnumNames<TextAnchor> {
    static constexpr std::array names{"UpperLeft",  "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                      "MiddleRight", "LowerLeft",  "LowerCenter", "LowerRight"};
};

class Text : public Graphic {
public:
    static void Register(TypeBuilder<Text>& type);

    std::string text;
    float fontSize = 24.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    /// Wraps words at the rectangle's width (else lines run on).
    bool wrap = true;
    float lineSpacing = 1.0f;

    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }

    void Paint(DrawList2D& list, const GraphicPaint& paint) override;
};

}  // namespace tiptoe
