/*
 * Works out whether a control can be used and which tint follows from that, and links the control
 * to its target graphic while enabled. Awake has to fill targetGraphic before OnEnable makes the
 * link.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace tiptoe {

void Selectable::Register(TypeBuilder<Selectable>& type) {
    type.Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("normalColor", &Selectable::normalColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor);
    type.Operation("SetInteractable", &Selectable::SetInteractable);
}

bool Selectable::IsInteractable() const {
    if (!interactable || !IsActiveAndEnabled()) return false;
    // Walks from the nearest group outwards. A group's own switch is tested before
    // ignoreParentGroups ends the walk, so it can still refuse.
    for (const GameObject* o = &Object(); o; o = o->Parent()) {
        if (const CanvasGroup* g = o->GetComponent<CanvasGroup>(); g && g->Enabled()) {
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) break;
        }
    }
    return true;
}

Vec4 Selectable::CurrentTint() const {
    if (!IsInteractable()) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic.Reset(Object().GetComponent<Graphic>());
}

void Selectable::OnEnable() {
    if (Graphic* g = targetGraphic.Get()) g->tintSource.Reset(this);
}

void Selectable::OnDisable() {
    pressed_ = false;
    // Clears the link only if it is still this control's, since another Selectable may have taken
    // over the same graphic.
    if (Graphic* g = targetGraphic.Get(); g && g->tintSource.Get() == this) g->tintSource.Reset();
}

}  // namespace tiptoe
