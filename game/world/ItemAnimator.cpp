/*
 * Forwards trigger and animation names unchanged to the referenced animator, and does nothing
 * while none is set. Both calls are registered as operations, so a hook can name them and supply
 * the text.
 */
#include "game/world/ItemAnimator.h"

#include "engine/anim/Animator.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

void ItemAnimator::SetAnimatorTrigger(std::string triggerName) {
    if (itemAnimator) itemAnimator->SetTrigger(triggerName);
}

void ItemAnimator::PlayAnimation(std::string animationName) {
    if (itemAnimator) itemAnimator->Play(animationName);
}

void ItemAnimator::Register(TypeBuilder<ItemAnimator>& type) {
    type.Field("itemAnimator", &ItemAnimator::itemAnimator);
    type.Operation("SetAnimatorTrigger", &ItemAnimator::SetAnimatorTrigger);
    type.Operation("PlayAnimation", &ItemAnimator::PlayAnimation);
}

}  // namespace tiptoe
