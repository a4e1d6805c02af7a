#pragma once
// A value between minValue and maxValue set by dragging along the slider (left to right). It shows the
// value by stretching its fill rectangle and moving its handle, and reports changes through
// onValueChanged (bound calls and listeners) and ValueChanged() (typed listeners that get the value).
#include "engine/core/EventHook.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/Selectable.h"

namespace tiptoe {

class RectTransform;

class Slider : public Selectable {
public:
    static void Register(TypeBuilder<Slider>& type);

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    EventHook onValueChanged;
    /// Stretched from the left to the value (its anchorMax.x is the normalised value).
    Ref<RectTransform> fillRect;
    /// Placed at the value (its anchors' x are the normalised value).
    Ref<RectTransform> handleRect;

    float Value() const { return value_; }
    /// Sets the value (clamped, rounded for whole numbers); reports it when it changed.
    void SetValue(float value);
    /// Sets the value without reporting it.
    void SetValueWithoutNotify(float value);
    /// The value as a fraction 0..1 of the range.
    float NormalizedValue() const;
    void SetNormalizedValue(float fraction) { SetValue(minValue + (maxValue - minValue) * fraction); }
    Signal<float>::Sink ValueChanged() { return Signal<float>::Sink(valueChanged_); }

    void Awake() override;
    void OnPointerDown(const PointerInfo& info) override;
    void OnPointerDrag(const PointerInfo& info) override;

private:
    float Clean(float value) const;
    void UpdateVisuals();
    void SetFromPointer(const PointerInfo& info);

    float value_ = 0.0f;
    Signal<float> valueChanged_;
};

}  // namespace tiptoe
