/*
 * Turns the target's bearing into a marker position each frame: an angle in the floor plane, then
 * a fraction of the strip, then an anchored x.
 */
#include "game/ui/RadarArrows.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace tiptoe {

float RadarArrows::AngleToTarget(const Transform& viewer, const Transform& target) {
    Vec3 to = target.Position() - viewer.Position();
    Vec3 forward = viewer.Forward();
    Vec3 right = viewer.Rotation() * Axis::Right;
    // For a level viewer, a target 2 units ahead and 2 to the right gives atan2(2, 2), which is 45
    // degrees.
    float ahead = to.x * forward.x + to.z * forward.z;
    float aside = to.x * right.x + to.z * right.z;
    if (ahead == 0.0f && aside == 0.0f) return 0.0f;
    return glm::degrees(std::atan2(aside, ahead));
}

float RadarArrows::MarkerFraction(float degrees) const {
    // The minimum of 1 rules out division by zero and a negative angle that would swap the sides.
    // With 90, a bearing of 45 gives 0.5 and 135 clamps to 1.
    float full = std::max(fullTurnAngle, 1.0f);
    return std::clamp(degrees / full, -1.0f, 1.0f);
}

void RadarArrows::LateUpdate() {
    if (!arrow) return;
    GameObject& marker = arrow->Object();
    const bool shown = viewer && target && target->ActiveInHierarchy();
    if (marker.ActiveSelf() != shown) marker.SetActive(shown);
    if (!shown) return;
    auto* strip = Object().GetComponent<RectTransform>();
    // Leaves room for the marker's own width: a strip of 400 and a marker of 40 give 180.
    float halfWidth = strip ? 0.5f * (strip->sizeDelta.x - arrow->sizeDelta.x) : 0.0f;
    float x = MarkerFraction(AngleToTarget(viewer->GetTransform(), target->GetTransform())) * std::max(halfWidth, 0.0f);
    arrow->SetAnchoredPosition({x, arrow->anchoredPosition.y});
}

void RadarArrows::Register(TypeBuilder<RadarArrows>& type) {
    type.Field("viewer", &RadarArrows::viewer)
        .Field("target", &RadarArrows::target)
        .Field("arrow", &RadarArrows::arrow)
        .Field("fullTurnAngle", &RadarArrows::fullTurnAngle);
}

}  // namespace tiptoe
