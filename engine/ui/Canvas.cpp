#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace tiptoe {

void Canvas::Register(TypeBuilder<Canvas>& type) {
    type.Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortingOrder", &Canvas::sortingOrder);
}

float Canvas::ScaleFor(Vec2 windowSize) const {
    // Both sizes are raised to at least 1, which keeps the divisions and logarithms below finite.
    Vec2 ref = glm::max(referenceResolution, Vec2(1.0f));
    Vec2 size = glm::max(windowSize, Vec2(1.0f));
    // Blend in log space so that halving one side and doubling the other cancel out.
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // For a 1280 x 720 reference, a 2560 x 720 window has ratios 2 and 1; m = 0.5 gives about
    // 1.41.
    return std::exp(std::log(size.x / ref.x) * (1.0f - m) + std::log(size.y / ref.y) * m);
}

}  // namespace tiptoe
