/*
 * Reports press and release to the input system through SetHeld, which passes on changes and
 * ignores repeats.
 */
#include "engine/ui/OnScreenButton.h"

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

namespace tiptoe {

void OnScreenButton::Register(TypeBuilder<OnScreenButton>& type) {
    type.Field("buttonName", &OnScreenButton::buttonName);
}

void OnScreenButton::SetHeld(bool held) {
    if (held == held_) return;
    held_ = held;
    if (InputSystem* input = GetWorld().Get<InputSystem>()) {
        // The object's address is the source id, which tells this button from others sharing a
        // name.
        input->SetSourceButton(reinterpret_cast<uint64_t>(this), buttonName, held);
    }
}

}  // namespace tiptoe
