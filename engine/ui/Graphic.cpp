/*
 * Works out a graphic's colour and opacity at the moment they are asked for. CrossFadeAlpha only
 * records a start value, a target and a clock time, from which FadeAlpha interpolates.
 * EffectiveAlpha climbs the parents to gather group alpha itself, while PaintColor takes it
 * ready-made from the GraphicPaint and adds the control's tint.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Selectable.h"

namespace tiptoe {

void Graphic::Register(TypeBuilder<Graphic>& type) {
    type.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

double Graphic::Now(bool unscaled) const {
    const Time& t = GetWorld().GetTime();
    return unscaled ? t.UnscaledTimeSinceStart() : t.TimeSinceStart();
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // Must be read before the fields below change, since FadeAlpha computes from them. A fade from
    // 1 to 0 over 2 seconds, replaced after 0.5, continues from 0.75.
    float current = FadeAlpha();
    fadeFrom_ = current;
    fadeTo_ = std::clamp(alpha, 0.0f, 1.0f);
    fadeUnscaled_ = ignoreTimeScale;
    fadeStart_ = Now(ignoreTimeScale);
    fadeDuration_ = std::max(duration, 0.0f);
}

float Graphic::FadeAlpha() const {
    if (fadeDuration_ <= 0.0f) return fadeTo_;
    // Evaluated from the clock when asked, so a fade needs no per-frame work and holds at time scale 0.
    double t = (Now(fadeUnscaled_) - fadeStart_) / fadeDuration_;
    float k = static_cast<float>(std::clamp(t, 0.0, 1.0));
    return fadeFrom_ + (fadeTo_ - fadeFrom_) * k;
}

bool Graphic::Fading() const { return FadeAlpha() != fadeTo_; }

float Graphic::EffectiveAlpha() const {
    float a = color.a * FadeAlpha();
    for (const GameObject* o = &Object(); o; o = o->Parent()) {
        if (const CanvasGroup* g = o->GetComponent<CanvasGroup>(); g && g->Enabled()) {
            a *= std::clamp(g->alpha, 0.0f, 1.0f);
            // This group's own alpha is already multiplied in; only the groups above it are left
            // out.
            if (g->ignoreParentGroups) break;
        }
    }
    return a;
}

Vec4 Graphic::PaintColor(const GraphicPaint& paint) const {
    Vec4 c = color;
    if (Selectable* s = tintSource.Get()) c *= s->CurrentTint();
    c.a *= FadeAlpha() * paint.groupAlpha;
    return c;
}

}  // namespace tiptoe
