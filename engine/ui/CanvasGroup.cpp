/*
 * Registers a group's fields and setter operations. SetAlpha keeps its value within 0..1, but a
 * value written straight to the field is not clamped here, so readers of alpha must clamp it
 * themselves.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

namespace tiptoe {

void CanvasGroup::Register(TypeBuilder<CanvasGroup>& type) {
    type.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    type.Operation("SetAlpha", &CanvasGroup::SetAlpha)
        .Operation("SetInteractable", &CanvasGroup::SetInteractable)
        .Operation("SetBlocksRaycasts", &CanvasGroup::SetBlocksRaycasts);
}

void CanvasGroup::SetAlpha(float value) { alpha = std::clamp(value, 0.0f, 1.0f); }

}  // namespace tiptoe
