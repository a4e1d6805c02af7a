#pragma once
// An action point the husband looks at: tagged "genericAction" with a collider on the layer
// GenericAction, so the interaction ray binds the action button to DoAction from within 3 units. It also
// hands a carried item over; a hand-over hook lists SetAnimatedPickableItem("Kettle"), then
// DropAnimatedPickableItem(target), then the task step.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/EventHook.h"

namespace tiptoe {

class GameObject;
template <class T>
class TypeBuilder;

class GenericActionListener : public Component {
public:
    /// Optional effect at the point, switched off once the action is done.
    Ref<GameObject> indicationParticles;
    EventHook onDoingAction;

    /// Hides the effect and the action button, then fires onDoingAction.
    void DoAction();
    /// Asks the player to select the carried item of that kind ("Kettle").
    void SetAnimatedPickableItem(std::string itemName);
    /// Hands the selected item over to `target`.
    void DropAnimatedPickableItem(GameObject* target);

    static void Register(TypeBuilder<GenericActionListener>& type);

private:
    void HideEffect();
};

}  // namespace tiptoe
