/*
 * Converts a pointer position into a deflection and hands it to both the input axes and the handle
 * through Set. Release, cancel and disable send zero the same way, which brings the axes to rest
 * and the handle to the centre.
 */
#include "engine/ui/OnScreenJoystick.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/RectTransform.h"

namespace tiptoe {

void OnScreenJoystick::Register(TypeBuilder<OnScreenJoystick>& type) {
    type.Field("movementRange", &OnScreenJoystick::movementRange)
        .Field("horizontalAxis", &OnScreenJoystick::horizontalAxis)
        .Field("verticalAxis", &OnScreenJoystick::verticalAxis)
        .Field("handle", &OnScreenJoystick::handle);
}

void OnScreenJoystick::Set(Vec2 value) {
    value_ = value;
    auto source = reinterpret_cast<uint64_t>(this);
    if (InputSystem* input = GetWorld().Get<InputSystem>()) {
        input->SetSourceAxis(source, horizontalAxis, value.x);
        input->SetSourceAxis(source, verticalAxis, value.y);
    }
    if (RectTransform* h = handle.Get()) h->anchoredPosition = value * movementRange;
}

void OnScreenJoystick::OnPointerDown(const PointerInfo& info) { OnPointerDrag(info); }

void OnScreenJoystick::OnPointerDrag(const PointerInfo& info) {
    // Keeps the division below from dividing by zero or flipping the direction.
    float range = movementRange > 0.0f ? movementRange : 1.0f;
    Vec2 offset = (info.position - info.rect.Center()) / range;
    float length = glm::length(offset);
    // Limits the length, not each axis, so a diagonal is no stronger than a straight push: (3, 4)
    // has length 5 and becomes (0.6, 0.8).
    Set(length > 1.0f ? offset / length : offset);
}

void OnScreenJoystick::OnPointerUp(const PointerInfo&, bool) { Set(Vec2(0.0f)); }

void OnScreenJoystick::OnPointerCancel() { Set(Vec2(0.0f)); }

void OnScreenJoystick::OnDisable() { Set(Vec2(0.0f)); }

}  // namespace tiptoe
