#pragma once
// An interface control that takes pointer presses and drags (buttons, sliders, the on-screen joystick).
// The interface finds it on the object of the graphic under the pointer or above it, and sends it the
// rest of that pointer's presses until release.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace tiptoe {

struct PointerInfo {
    int64_t pointer = 0;
    /// Pointer position in canvas units (y up).
    Vec2 position{0.0f};
    /// The control's rectangle in canvas units.
    UiRect rect;
};

class PointerTarget {
public:
    virtual ~PointerTarget() = default;
    /// Takes presses now (its own switch; canvas groups and the object's activity are checked by the caller).
    virtual bool Interactable() const = 0;
    virtual void OnPointerDown(const PointerInfo&) {}
    virtual void OnPointerDrag(const PointerInfo&) {}
    /// Released; `inside` when the pointer is still over the control.
    virtual void OnPointerUp(const PointerInfo&, bool /*inside*/) {}
    /// The press ended without a release (the control was switched off).
    virtual void OnPointerCancel() {}
};

}  // namespace tiptoe
