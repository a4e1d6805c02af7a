/*
 * Turns the motion between successive pointer positions into axis input, starting from the
 * position stored at the press.
 */
#include "engine/ui/LookPad.h"

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

namespace tiptoe {

void LookPad::Register(TypeBuilder<LookPad>& type) {
    type.Field("sensitivity", &LookPad::sensitivity)
        .Field("horizontalAxis", &LookPad::horizontalAxis)
        .Field("verticalAxis", &LookPad::verticalAxis);
}

void LookPad::OnPointerDrag(const PointerInfo& info) {
    // Measured before last_ is overwritten; x going from 100 to 110 at sensitivity 0.08 adds 0.8.
    Vec2 delta = info.position - last_;
    last_ = info.position;
    if (InputSystem* input = GetWorld().Get<InputSystem>()) {
        input->AddAxisDelta(horizontalAxis, delta.x * sensitivity);
        input->AddAxisDelta(verticalAxis, delta.y * sensitivity);
    }
}

}  // namespace tiptoe
