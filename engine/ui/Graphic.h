#pragma once
// Base of everything drawn in the interface (Image, Text): a colour, whether it catches pointers, and an
// alpha cross-fade over game time (or real time) that multiplies the colour's alpha.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

class DrawList2D;
struct UiRect;
class Selectable;

/// Where and how one graphic is drawn this frame (window pixels, origin top left).
struct GraphicPaint {
    Vec2 topLeft{0.0f};
    Vec2 bottomRight{0.0f};
    /// Window pixels per canvas unit, including scale (for text sizes).
    float scale = 1.0f;
    /// Alpha of the canvas groups above.
    float groupAlpha = 1.0f;
};

class Graphic : public Component {
public:
    static void Register(TypeBuilder<Graphic>& type);

    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Catches pointers (and so blocks what lies below).
    bool raycastTarget = true;

    void SetColor(const Vec4& c) { color = c; }
    /// Fades the graphic's own opacity factor to `alpha` over `duration` seconds of game time (real time
    /// with ignoreTimeScale); a fade still running is replaced, starting from where it got to.
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    /// The cross-fade factor now (1 until a fade says otherwise).
    float FadeAlpha() const;
    /// True while a cross-fade has not reached its target.
    bool Fading() const;
    /// colour alpha x fade factor x the alpha of the canvas groups above.
    float EffectiveAlpha() const;

    /// Adds this graphic's geometry.
    virtual void Paint(DrawList2D& list, const GraphicPaint& paint) = 0;

    /// The button or slider whose state tints this graphic (set by that control).
    Ref<Selectable> tintSource;

protected:
    /// color with the control's tint and the fade, group alpha applied.
    Vec4 PaintColor(const GraphicPaint& paint) const;

private:
    double Now(bool unscaled) const;

    float fadeFrom_ = 1.0f;
    float fadeTo_ = 1.0f;
    double fadeStart_ = 0.0;
    float fadeDuration_ = 0.0f;
    bool fadeUnscaled_ = false;
};

}  // namespace tiptoe
