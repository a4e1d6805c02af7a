#pragma once
// Groups an interface subtree: its alpha multiplies every picture and text below, and it can make the
// controls below not interactable or let pointers pass through them.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

class CanvasGroup : public Component {
public:
    static void Register(TypeBuilder<CanvasGroup>& type);

    /// Opacity of the subtree, 0..1.
    float alpha = 1.0f;
    /// Controls below take presses.
    bool interactable = true;
    /// The subtree catches pointers; false lets them reach what lies below.
    bool blocksRaycasts = true;
    /// Parent groups do not apply below this one.
    bool ignoreParentGroups = false;

    float Alpha() const { return alpha; }
    /// Sets alpha, kept within 0..1.
    void SetAlpha(float value);
    void SetInteractable(bool value) { interactable = value; }
    void SetBlocksRaycasts(bool value) { blocksRaycasts = value; }
};

}  // namespace tiptoe
