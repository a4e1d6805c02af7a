/*
 * Runs the wake-up as one timed routine that first asks LevelFlow whether the husband may still be
 * caught, and ends with no change to her if the answer is no. Otherwise it waits, switches player,
 * body, camera, particles and face together, then waits again before the fail scene. Start must
 * have run for the face to take part.
 */
#include "game/wife/SleepingWife.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/LevelFlow.h"
#include "game/wife/FacialExpressions.h"

namespace tiptoe {

void SleepingWife::Start() { _facialExpressions.Reset(Object().GetComponent<FacialExpressions>()); }

void SleepingWife::WifeSleep() {
    if (sleepingParticles) sleepingParticles->SetActive(true);
}

void SleepingWife::WifeWakeUp() { StartRoutine(WakeUp()); }

Routine SleepingWife::WakeUp() {
    if (_WifeIsAwaken) co_return;
    // Woken, she has as good as caught him: nothing completes the level now. Once it is complete, a
    // noise no longer wakes her.
    LevelFlow* flow = LevelFlow::Of(GetWorld());
    // Without a LevelFlow she still wakes, but no player is disabled and no cut scene follows.
    if (flow && !flow->MarkHusbandCaught()) co_return;
    // Set before the first wait, so a second noise during that second finds it true and ends at
    // once.
    _WifeIsAwaken = true;
    co_await WaitSeconds{1.0f};
    // Looked up again after each wait, since the flow found earlier may be gone by then.
    if ((flow = LevelFlow::Of(GetWorld()))) flow->EnablePlayer(false);
    if (Animator* body = Object().GetComponent<Animator>()) body->SetTrigger(Idle);
    if (sleepingWifeCam) sleepingWifeCam->SetActive(true);
    if (sleepingParticles) sleepingParticles->SetActive(false);
    if (_facialExpressions) _facialExpressions->ChangeExpressionAnimation("WakeUp");
    co_await WaitSeconds{4.0f};
    if ((flow = LevelFlow::Of(GetWorld()))) flow->ShowCutScene(flow->LevelFailCutScene());
}

void SleepingWife::Register(TypeBuilder<SleepingWife>& type) {
    type.Field("sleepingParticles", &SleepingWife::sleepingParticles);
    type.Field("sleepingWifeCam", &SleepingWife::sleepingWifeCam);
    type.Field("_WifeIsAwaken", &SleepingWife::_WifeIsAwaken);
    type.Operation("WifeSleep", &SleepingWife::WifeSleep);
    type.Operation("WifeWakeUp", &SleepingWife::WifeWakeUp);
}

}  // namespace tiptoe
