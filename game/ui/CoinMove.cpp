/*
 * Flies a coin with a per-frame routine: SetCoinsMove stores the end points and starts Flight,
 * which works out the position afresh each frame and removes the object at the end.
 */
#include "game/ui/CoinMove.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Tween.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "game/core/SoundController.h"

namespace tiptoe {

namespace {
constexpr float kFlightSeconds = 1.0f;
constexpr float kArcWidth = 600.0f;
}  // namespace

void CoinMove::SetCoinsMove(Vec3 start1, RectTransform* target1) {
    OnStart.Invoke();
    rectTransform = Object().GetComponent<RectTransform>();
    targetRectTransform = target1;
    start = start1;
    StartRoutine(Flight());
}

Routine CoinMove::Flight() {
    float elapsed = 0.0f;
    Tween flight(elapsed, kFlightSeconds, Tween::Stop::Passed);
    while (flight.Step(DeltaTime())) {
        float f = elapsed / kFlightSeconds;
        // The curve value is limited to 0..1, so the offset stays within 600 before
        // directionFactor. A value of 0.5 with factor -1 moves the coin 300 to the left of the
        // straight line.
        float side = kArcWidth * std::clamp(animationCurve.Evaluate(f), 0.0f, 1.0f);
        Vec2 from(start.x, start.y);
        // If the target is gone, the coin aims at its own start and only the sideways arc remains.
        Vec2 to = targetRectTransform ? targetRectTransform->GetWorldPosition() : from;
        Vec2 at = from + (to - from) * std::clamp(f, 0.0f, 1.0f) + Vec2(side * directionFactor, 0.0f);
        if (rectTransform) rectTransform->SetWorldPosition(at);
        co_await NextFrame{};
    }
    // Listeners run before Destroy, while the coin is still there.
    OnComplete.Invoke();
    if (SoundController::instance()) SoundController::instance()->PlayPickUpSound();
    GetWorld().Destroy(&Object());
}

void CoinMove::Register(TypeBuilder<CoinMove>& type) {
    type.Field("animationCurve", &CoinMove::animationCurve);
    type.Field("directionFactor", &CoinMove::directionFactor);
    type.Field("rectTransform", &CoinMove::rectTransform);
    type.Field("targetRectTransform", &CoinMove::targetRectTransform);
    type.Field("start", &CoinMove::start);
    type.Field("OnStart", &CoinMove::OnStart);
    type.Field("OnComplete", &CoinMove::OnComplete);
}

}  // namespace tiptoe
