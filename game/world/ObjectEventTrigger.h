#pragma once
// A relay on an object that is switched on and off (a cut scene): hooks for switching on and off, the
// fade that covers a scene change, the level's failure, and the end of the wife-distraction cut scene.
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"

namespace tiptoe {

template <class T>
class TypeBuilder;

class ObjectEventTrigger : public Component {
public:
    EventHook onEnableEvent;
    EventHook onFadingEvent;
    EventHook onDisableEvent;

    void OnEnable() override;
    void OnDisable() override;

    /// Fades to dark, fires onFadingEvent after one second, then fades back over one second.
    void ShowFadingPanel();
    /// The level fails.
    void GameOver();
    /// The distraction cut scene has played: the wife and the player come back and she is sent to
    /// the level's distraction point.
    void DistractWife();

    static void Register(TypeBuilder<ObjectEventTrigger>& type);
};

}  // namespace tiptoe
