#pragma once
// A pressable control: a press and release over it (mouse or touch), or Press() from code and scripts,
// runs its click hook: the calls bound in the scene file, then the listeners added at run time.
#include "engine/core/EventHook.h"
#include "engine/ui/Selectable.h"

namespace tiptoe {

class Button : public Selectable {
public:
    static void Register(TypeBuilder<Button>& type);

    EventHook onClick;

    /// Runs the click hook when the button is interactable (as a tap on it would); false otherwise.
    bool Press();

    void OnPointerUp(const PointerInfo& info, bool inside) override;
};

}  // namespace tiptoe
