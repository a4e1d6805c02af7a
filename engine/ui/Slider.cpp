/*
 * Keeps one value and derives the fill and handle anchors from it. Pointer positions become a
 * fraction, then a value, and go through SetValue like calls from code, so cleaning, drawing and
 * reporting happen in one place.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace tiptoe {

void Slider::Register(TypeBuilder<Slider>& type) {
    type.Base<Selectable>();
    type.Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("value", &Slider::value_)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect);
    type.Operation("SetValue", &Slider::SetValue);
}

float Slider::Clean(float value) const {
    // The bounds are ordered first because std::clamp needs lo <= hi, and a slider may run from 10
    // down to 0.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    value = std::clamp(value, lo, hi);
    return wholeNumbers ? std::round(value) : value;
}

float Slider::NormalizedValue() const {
    // An empty range would divide by zero; it shows as 0.
    if (maxValue == minValue) return 0.0f;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValue(float value) {
    float v = Clean(value);
    // Compared after cleaning, so a drag that rounds to the same whole number reports nothing.
    if (v == value_) return;
    value_ = v;
    // The value and visuals are up to date before listeners run.
    UpdateVisuals();
    onValueChanged.Invoke();
    valueChanged_.Emit(value_);
}

void Slider::SetValueWithoutNotify(float value) {
    value_ = Clean(value);
    UpdateVisuals();
}

void Slider::Awake() {
    Selectable::Awake();
    // The stored value may come from a field and has not been through Clean yet.
    value_ = Clean(value_);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float f = NormalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin.x = 0.0f;
        fill->anchorMax.x = f;
    }
    if (RectTransform* handle = handleRect.Get()) {
        handle->anchorMin.x = f;
        handle->anchorMax.x = f;
    }
}

void Slider::SetFromPointer(const PointerInfo& info) {
    float width = info.rect.Size().x;
    // A rectangle without width gives no usable fraction, so the value stays.
    if (width <= 0.0f) return;
    SetNormalizedValue(std::clamp((info.position.x - info.rect.min.x) / width, 0.0f, 1.0f));
}

void Slider::OnPointerDown(const PointerInfo& info) {
    Selectable::OnPointerDown(info);
    SetFromPointer(info);
}

void Slider::OnPointerDrag(const PointerInfo& info) { SetFromPointer(info); }

}  // namespace tiptoe
