#pragma once
// The on-screen movement stick: a press inside its rectangle and a drag within movementRange of its
// centre set the Horizontal and Vertical axes (-1..1); the handle child follows the finger. Works with
// touch and with the mouse.
#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/PointerTarget.h"

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

class RectTransform;

class OnScreenJoystick : public Component, public PointerTarget {
public:
    static void Register(TypeBuilder<OnScreenJoystick>& type);

    /// Distance from the centre, in canvas units, that gives full deflection.
    float movementRange = 60.0f;
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    /// Moved with the finger (its anchoredPosition is the offset from the centre).
    Ref<RectTransform> handle;

    /// Current deflection, each axis -1..1.
    Vec2 Value() const { return value_; }

    bool Interactable() const override { return true; }
    void OnPointerDown(const PointerInfo& info) override;
    void OnPointerDrag(const PointerInfo& info) override;
    void OnPointerUp(const PointerInfo& info, bool inside) override;
    void OnPointerCancel() override;
    void OnDisable() override;

private:
    void Set(Vec2 value);

    Vec2 value_{0.0f};
};

}  // namespace tiptoe
