/*
 * Press, release, cancel and disable all end in SetHeld, so held_ and the virtual button change
 * together.
 */
#pragma once
// An on-screen button that holds a named virtual button ("Jump", "Fire1") while pressed.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/PointerTarget.h"

namespace tiptoe {

class OnScreenButton : public Component, public PointerTarget {
public:
    static void Register(TypeBuilder<OnScreenButton>& type);

    std::string buttonName = "Jump";

    bool Interactable() const override { return true; }
    bool Held() const { return held_; }
    void OnPointerDown(const PointerInfo&) override { SetHeld(true); }
    void OnPointerUp(const PointerInfo&, bool) override { SetHeld(false); }
    void OnPointerCancel() override { SetHeld(false); }
    // Disabling can come in the middle of a press; letting go here keeps the virtual button from
    // staying down with no release to follow.
    void OnDisable() override { SetHeld(false); }

private:
    void SetHeld(bool held);
    bool held_ = false;
};

}  // namespace tiptoe
