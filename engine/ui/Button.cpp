/*
 * Turns a release inside the button into a run of its click hook, through the same Press that
 * other callers use, so both obey IsInteractable.
 */
#include "engine/ui/Button.h"

namespace tiptoe {

void Button::Register(TypeBuilder<Button>& type) {
    type.Base<Selectable>();
    type.Field("onClick", &Button::onClick);
    type.Operation("Press", &Button::Press);
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerUp(const PointerInfo& info, bool inside) {
    Selectable::OnPointerUp(info, inside);
    if (inside) Press();
}

}  // namespace tiptoe
