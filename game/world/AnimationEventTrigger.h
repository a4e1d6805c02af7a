#pragma once
// A relay whose operations are called by events placed in animation clips: switch an object on or off,
// play a state on another animator, fire a hook.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class Animator;
class GameObject;
template <class T>
class TypeBuilder;

class AnimationEventTrigger : public Component {
public:
    Ref<GameObject> objectToEnable;
    Ref<GameObject> objectToDisable;
    Ref<Animator> objectToAnimate;
    EventHook animationCustomEvent;

    void EnableObject();
    void DisableObject();
    /// Plays the state named `animationName` on objectToAnimate.
    void PlayAnimation(std::string animationName);
    void InvokeAnimationCustomEvent();

    static void Register(TypeBuilder<AnimationEventTrigger>& type);
};


}  // namespace tiptoe
