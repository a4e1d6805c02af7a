#pragma once
// An action point on a trigger volume. The player walking in offers the action button (or, in auto
// mode, acts at once); the action runs after two delays, hides the button and fires onDoingAction.
// An object counts as the player when its tag is listed and its layer is in layersToDetect (the empty
// default mask never detects anything). Each press or entry starts another run: a hook that must run once
// makes the point inert itself (for example by switching it off).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventHook.h"

namespace tiptoe {

class GameObject;
template <class T>
class TypeBuilder;

class GenericAction : public Component {
public:
    std::vector<std::string> tagsToDetect{"Player"};
    int32_t layersToDetect = 0;
    bool autoAction = false;
    float onDoActionDelay = 0.0f;
    float onDoActionEventDelay = 0.0f;
    /// Fired when the player enters (button mode only).
    EventHook onEnteringTrigger;
    EventHook onExitingTrigger;
    /// The action itself.
    EventHook onDoingAction;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    /// Binds the action button to this point's DoAction and shows it.
    void RegisterAction();
    /// Clears the action button and hides it.
    void UnRegisterAction();
    /// Starts the delayed action.
    void DoAction();
    /// Whether `object` counts as the player here (tag and layer).
    bool Counts(const GameObject& object) const;

    static void Register(TypeBuilder<GenericAction>& type);

private:
    Routine DelayedAction();
};

}  // namespace tiptoe
