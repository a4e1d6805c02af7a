#pragma once
// Lets hooks drive an item's animator (a drawer that opens, a kettle that shakes).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class Animator;
template <class T>
class TypeBuilder;

class ItemAnimator : public Component {
public:
    Ref<Animator> itemAnimator;

    void SetAnimatorTrigger(std::string triggerName);
    void PlayAnimation(std::string animationName);

    static void Register(TypeBuilder<ItemAnimator>& type);
};

}  // namespace tiptoe
