#pragma once
// Base of the controls a player presses (Button, Slider): the interactable switch and the colour tint of
// their target graphic for the normal, pressed and disabled states.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/PointerTarget.h"

namespace tiptoe {

class Graphic;

class Selectable : public Component, public PointerTarget {
public:
    static void Register(TypeBuilder<Selectable>& type);

    bool interactable = true;
    /// The graphic tinted by the state (the one on the same object when not set).
    Ref<Graphic> targetGraphic;
    Vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    void SetInteractable(bool value) { interactable = value; }
    /// Interactable itself, enabled, and every canvas group above lets it be.
    bool IsInteractable() const;
    bool Interactable() const override { return interactable; }
    /// The tint of the current state.
    Vec4 CurrentTint() const;
    bool Pressed() const { return pressed_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(const PointerInfo&) override { pressed_ = true; }
    void OnPointerUp(const PointerInfo&, bool) override { pressed_ = false; }
    void OnPointerCancel() override { pressed_ = false; }

private:
    bool pressed_ = false;
};

}  // namespace tiptoe
