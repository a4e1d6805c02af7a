#pragma once
// Moves its object from a start point to an end point in half a second, optionally lifted along an arc
// whose profile is an animation curve, scaled to a target scale and turned to target angles; lands under
// the level's play area. The player's hand-over of an item uses it; scene hooks may start it too.
#include <string>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/core/Math.h"

namespace tiptoe {

class GameObject;
template <class T>
class TypeBuilder;

class CurveMovement : public Component {
public:
    /// Height profile of the arc over normalised time 0 to 1 (values read within 0..1).
    AnimationCurve animationCurve;
    bool isPosition = false;
    bool isRotation = false;
    bool isScale = false;
    /// 1 lifts, -1 dips, 0 flies straight.
    int directionFactor = 0;
    /// Arc height in world units for a curve value of 1.
    float heightFactor = 0.5f;
    /// A label; nothing reads it.
    std::string name;
    Vec3 targetScale{1.0f};
    /// World Euler angles at the end, taken from the target.
    Vec3 targetEulerAngles{0.0f};
    Vec3 start{0.0f};
    Vec3 eulerAngles{0.0f};
    Vec3 end{0.0f};
    float delayTime = 0.0f;
    RoutineHandle movementRoutine;
    EventHook OnStart;
    EventHook OnComplete;

    /// Seconds of one flight, whatever the distance.
    static constexpr float kDuration = 0.5f;

    /// The end is the target's world position, the end angles its world Euler angles.
    void SetTarget(GameObject* targetPoint);
    /// Flies from start1 after `delay` seconds (a second call flies alongside the first).
    void Move(Vec3 start1, float delay);
    /// Flies from where the object is now.
    void Move(float delay);

    static void Register(TypeBuilder<CurveMovement>& type);

private:
    Routine Movement();
};

}  // namespace tiptoe
