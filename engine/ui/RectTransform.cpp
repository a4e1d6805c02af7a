/*
 * Computes a rectangle from its parent's and converts between anchored and window positions with
 * the help of UiSystem. Layout also records the size that SetSizeWithCurrentAnchors later works
 * from.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace tiptoe {

void RectTransform::Register(TypeBuilder<RectTransform>& type) {
    type.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}

UiRect RectTransform::Layout(const UiRect& parent) const {
    Vec2 size = parent.Size();
    Vec2 aMin = parent.min + anchorMin * size;
    Vec2 aMax = parent.min + anchorMax * size;
    Vec2 own = (aMax - aMin) + sizeDelta;
    // With a parent 0..200 wide, both anchors and the pivot at 0.5, sizeDelta 100 and
    // anchoredPosition 10, the pivot lands at 110 and the rectangle spans 60..160.
    Vec2 pivotAt = aMin + (aMax - aMin) * pivot + anchoredPosition;
    UiRect r;
    r.min = pivotAt - own * pivot;
    r.max = r.min + own;
    lastSize_ = own;
    return r;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    if (axis < 0 || axis > 1) return;
    // The anchor box's extent on that axis comes from the parent; keep the difference in sizeDelta.
    float anchorExtent = lastSize_[axis] - sizeDelta[axis];
    sizeDelta[axis] = size - anchorExtent;
    // Stored at once so that a second call before the next layout derives the same anchor extent.
    lastSize_[axis] = size;
}

Vec2 RectTransform::GetWorldPosition() const {
    const UiSystem* ui = GetWorld().Get<UiSystem>();
    return ui ? ui->PivotPosition(Object()) : anchoredPosition;
}

void RectTransform::SetWorldPosition(const Vec2& position) {
    const UiSystem* ui = GetWorld().Get<UiSystem>();
    if (!ui) {
        anchoredPosition = position;
        return;
    }
    // The pivot moves with anchoredPosition in the parent's (possibly scaled) space.
    Vec2 now = ui->PivotPosition(Object());
    Vec2 scale = ui->ScreenScale(Object());
    // The window distance is divided by the parent's scale: 50 pixels at scale 2 add 25. A zero
    // scale counts as 1 to avoid dividing by zero.
    anchoredPosition += (position - now) / Vec2(scale.x == 0.0f ? 1.0f : scale.x, scale.y == 0.0f ? 1.0f : scale.y);
}

}  // namespace tiptoe
