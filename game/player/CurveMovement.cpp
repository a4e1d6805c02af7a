/*
 * Flies an object to a target captured beforehand: SetTarget stores the end pose, Move stores the
 * start and launches the Movement routine, which blends the enabled channels each frame. Landing
 * then moves the object under the play area, raises OnComplete and plays a sound, even if no
 * channel was enabled.
 */
#include "game/player/CurveMovement.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Tween.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/SoundController.h"
#include "game/core/LevelFlow.h"

namespace tiptoe {

// Copies the target's pose, so later movement of the target does not bend the flight. A null
// target keeps the previous end.
void CurveMovement::SetTarget(GameObject* targetPoint) {
    if (!targetPoint) return;
    end = targetPoint->GetTransform().Position();
    targetEulerAngles = targetPoint->GetTransform().EulerAngles();
}

void CurveMovement::Move(Vec3 start1, float delay) {
    OnStart.Invoke();
    start = start1;
    delayTime = delay;
    // The angles are taken after OnStart but before the delay, so a turn made by an OnStart
    // listener counts and one made during the delay does not.
    eulerAngles = GetTransform().EulerAngles();
    movementRoutine = StartRoutine(Movement());
}

void CurveMovement::Move(float delay) {
    Move(GetTransform().Position(), delay);
}

Routine CurveMovement::Movement() {
    if (delayTime > 0.0f) co_await WaitSeconds{delayTime};
    float elapsed = 0.0f;
    // Unlike the angles, the starting scale is read after the delay.
    const Vec3 initialScale = GetTransform().LocalScale();
    Transform& t = GetTransform();
    Tween flight(elapsed, kDuration, Tween::Stop::Passed);
    while (flight.Step(DeltaTime())) {
        // The last step has t a little above 1; the blends clamp it, so the flight ends exactly at `end`.
        const float f = std::clamp(elapsed / kDuration, 0.0f, 1.0f);
        if (isPosition) {
            // Halfway, with a curve value of 1, a height of 0.5 and direction 1, the object is 0.5
            // above the straight line. The curve should return to 0 at time 1, because its lift is
            // added on top of the end point too.
            float h = heightFactor * std::clamp(animationCurve.Evaluate(elapsed / kDuration), 0.0f, 1.0f);
            t.SetPosition(glm::mix(start, end, f) + Vec3(0.0f, h * static_cast<float>(directionFactor), 0.0f));
        }
        if (isScale) t.SetLocalScale(glm::mix(initialScale, targetScale, f));
        // Each angle is blended as a plain number, so 350° to 10° turns the long way.
        if (isRotation) t.SetEulerAngles(glm::mix(eulerAngles, targetEulerAngles, f));
        co_await NextFrame{};
    }
    LevelFlow* flow = LevelFlow::Of(GetWorld());
    GameObject* playArea = flow ? flow->PlayArea() : nullptr;
    // The parent changes before OnComplete, so listeners find the object already in its new place.
    Object().SetParent(playArea, true);
    OnComplete.Invoke();
    if (SoundController::instance()) SoundController::instance()->PlayBuySound();
    movementRoutine = {};
}

void CurveMovement::Register(TypeBuilder<CurveMovement>& type) {
    type.Field("animationCurve", &CurveMovement::animationCurve);
    type.Field("isPosition", &CurveMovement::isPosition);
    type.Field("isRotation", &CurveMovement::isRotation);
    type.Field("isScale", &CurveMovement::isScale);
    type.Field("directionFactor", &CurveMovement::directionFactor);
    type.Field("heightFactor", &CurveMovement::heightFactor);
    type.Field("name", &CurveMovement::name);
    type.Field("targetScale", &CurveMovement::targetScale);
    type.Field("OnStart", &CurveMovement::OnStart);
    type.Field("OnComplete", &CurveMovement::OnComplete);
    type.Operation("SetTarget", &CurveMovement::SetTarget);
    // Move is overloaded, so the cast picks the version that takes only a delay.
    type.Operation("Move", static_cast<void (CurveMovement::*)(float)>(&CurveMovement::Move));
}

}  // namespace tiptoe
