/*
 * Turns calls by name into single actions on other objects. The operations share no state and need
 * no order; each works on its own reference and, apart from the hook, does nothing when that
 * reference is empty.
 */
#include "game/world/AnimationEventTrigger.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

void AnimationEventTrigger::EnableObject() {
    if (objectToEnable) objectToEnable->SetActive(true);
}

void AnimationEventTrigger::DisableObject() {
    if (objectToDisable) objectToDisable->SetActive(false);
}

void AnimationEventTrigger::PlayAnimation(std::string animationName) {
    // The name comes with the call, so one component can play several states on the same animator.
    if (objectToAnimate) objectToAnimate->Play(animationName);
}

void AnimationEventTrigger::InvokeAnimationCustomEvent() { animationCustomEvent.Invoke(); }

void AnimationEventTrigger::Register(TypeBuilder<AnimationEventTrigger>& type) {
    type.Field("objectToEnable", &AnimationEventTrigger::objectToEnable);
    type.Field("objectToDisable", &AnimationEventTrigger::objectToDisable);
    type.Field("objectToAnimate", &AnimationEventTrigger::objectToAnimate);
    type.Field("animationCustomEvent", &AnimationEventTrigger::animationCustomEvent);
    // The clip events find these operations by their text, so renaming one here cuts off the clips
    // that still use the old name.
    type.Operation("EnableObject", &AnimationEventTrigger::EnableObject);
    type.Operation("DisableObject", &AnimationEventTrigger::DisableObject);
    type.Operation("PlayAnimation", &AnimationEventTrigger::PlayAnimation);
    type.Operation("InvokeAnimationCustomEvent", &AnimationEventTrigger::InvokeAnimationCustomEvent);
}

}  // namespace tiptoe
