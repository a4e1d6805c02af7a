#pragma once
// The rectangle of an interface object, anchored to its parent's rectangle (units of the canvas's
// reference resolution, y up, like common engines):
//   the anchors (anchorMin, anchorMax: fractions of the parent) give a box; sizeDelta is added to that
//   box's size; the pivot (fraction of the own rectangle) sits at the anchor box's matching point plus
//   anchoredPosition. The object's Transform local scale scales the rectangle around the pivot.
// An interface object without a RectTransform fills its parent.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

/// An axis-aligned rectangle (min corner, max corner).
struct UiRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class RectTransform : public Component {
public:
    static void Register(TypeBuilder<RectTransform>& type);

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};

    void SetAnchoredPosition(const Vec2& p) { anchoredPosition = p; }
    void SetSizeDelta(const Vec2& s) { sizeDelta = s; }
    /// Sets the size along one axis (0 x, 1 y) whatever the anchors are.
    void SetSizeWithCurrentAnchors(int axis, float size);

    /// The rectangle inside a parent rectangle (before this object's scale).
    UiRect Layout(const UiRect& parent) const;
    /// The rectangle's size from the last layout.
    Vec2 RectSize() const { return lastSize_; }

    /// Where the pivot is on the screen, in window coordinates with the origin at the bottom left (the
    /// "world position" of an interface object); needs a live interface.
    Vec2 GetWorldPosition() const;
    /// Moves the object so that its pivot lands on the given bottom-left-origin window position.
    void SetWorldPosition(const Vec2& position);

private:
    mutable Vec2 lastSize_{100.0f, 100.0f};
};

}  // namespace tiptoe
