#pragma once
// The radar strip at the top of the game-play screen: a marker that slides along it to show which way
// the wife is from where the husband faces. Straight ahead puts it in the middle; a quarter turn or
// more to one side pins it to that end (so "behind you, on the left" still reads as "turn left"). The
// marker hides while she is not in the level.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class GameObject;
class RectTransform;
class Transform;
template <class T>
class TypeBuilder;

class RadarArrows : public Component {
public:
    /// Whose facing the strip follows (the husband).
    Ref<GameObject> viewer;
    /// What the marker points at (the wife).
    Ref<GameObject> target;
    /// The marker, a child of the strip; its anchored x is set every frame.
    Ref<RectTransform> arrow;
    /// The angle to one side, in degrees, that puts the marker at the strip's end.
    float fullTurnAngle = 90.0f;

    /// Where the marker goes for a target at `degrees` to the right (negative: left), as a fraction
    /// of the strip's half width: -1 its left end, 1 its right end.
    float MarkerFraction(float degrees) const;
    /// The target's direction from the viewer in degrees to the right of his facing, in (-180, 180];
    /// taken in the floor's plane, so looking up or down changes nothing.
    static float AngleToTarget(const Transform& viewer, const Transform& target);

    void LateUpdate() override;

    static void Register(TypeBuilder<RadarArrows>& type);
};

}  // namespace tiptoe
