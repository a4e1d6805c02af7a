#pragma once
// Flies one coin image from a start point into a target rectangle along a sideways arc shaped by a
// curve, in one second of game time, then removes the coin.
#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/core/Math.h"

namespace tiptoe {

class RectTransform;
template <class T>
class TypeBuilder;

class CoinMove : public Component {
public:
    /// Sideways offset profile over the flight, evaluated at the flight fraction.
    AnimationCurve animationCurve;
    /// Multiplies the sideways offset; its sign chooses the side of the arc.
    float directionFactor = 1.0f;
    /// The coin's own rectangle, moved every frame.
    Ref<RectTransform> rectTransform;
    /// The rectangle the coin flies to; read again every frame.
    Ref<RectTransform> targetRectTransform;
    /// Interface world position (window units, origin bottom left) where the flight starts.
    Vec3 start{0.0f};
    EventHook OnStart;
    EventHook OnComplete;

    /// Starts a flight from `start1` to `target1`; the coin destroys itself when it lands.
    void SetCoinsMove(Vec3 start1, RectTransform* target1);

    static void Register(TypeBuilder<CoinMove>& type);

private:
    Routine Flight();
};

}  // namespace tiptoe
