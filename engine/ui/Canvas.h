#pragma once
// The root of an interface tree drawn over the 3D view. Its rectangle is the whole window, measured in
// units of the reference resolution: the window's size is matched to it by width, height or a blend
// (matchWidthOrHeight 0 = width, 1 = height), so the layout looks the same on every screen.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SubsystemMember.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/UiSystem.h"

namespace tiptoe {

class Canvas : public SubsystemMember<UiSystem, Canvas> {
public:
    static void Register(TypeBuilder<Canvas>& type);

    Vec2 referenceResolution{1280.0f, 720.0f};
    float matchWidthOrHeight = 0.5f;
    /// Canvases draw in increasing order; higher ones are on top (and hit first).
    int sortingOrder = 0;

    /// Window pixels per canvas unit for a window of the given size.
    float ScaleFor(Vec2 windowSize) const;

};

}  // namespace tiptoe
