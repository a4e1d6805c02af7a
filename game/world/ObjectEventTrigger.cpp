/*
 * Forwards an object's enable and disable callbacks to hooks, and gives hooks access to the level
 * flow. It keeps no state of its own: the flow is looked up on each call, and without one GameOver
 * and DistractWife do nothing.
 */
#include "game/world/ObjectEventTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/LevelFlow.h"
#include "game/wife/WifeAI.h"
#include "game/world/GenericTrigger.h"

namespace tiptoe {

void ObjectEventTrigger::OnEnable() { onEnableEvent.Invoke(); }

void ObjectEventTrigger::OnDisable() { onDisableEvent.Invoke(); }

// The routine keeps a reference to onFadingEvent, so this component has to last until the hook has
// fired.
void ObjectEventTrigger::ShowFadingPanel() { StartRoutine(FadeAround(GetWorld(), onFadingEvent)); }

void ObjectEventTrigger::GameOver() {
    if (LevelFlow* flow = LevelFlow::Of(GetWorld())) flow->GameOver();
}

void ObjectEventTrigger::DistractWife() {
    LevelFlow* flow = LevelFlow::Of(GetWorld());
    if (!flow) return;
    flow->EnableWife(true);
    flow->EnablePlayer(true);
    // The flow may have no wife; the two enabling calls above have then still been made, and no
    // target is set.
    if (WifeAI* wife = flow->Wife()) wife->SetCustomTarget(flow->WifeDistractionPoint());
}

void ObjectEventTrigger::Register(TypeBuilder<ObjectEventTrigger>& type) {
    type.Field("onEnableEvent", &ObjectEventTrigger::onEnableEvent);
    type.Field("onFadingEvent", &ObjectEventTrigger::onFadingEvent);
    type.Field("onDisableEvent", &ObjectEventTrigger::onDisableEvent);
    type.Operation("ShowFadingPanel", &ObjectEventTrigger::ShowFadingPanel);
    type.Operation("GameOver", &ObjectEventTrigger::GameOver);
    type.Operation("DistractWife", &ObjectEventTrigger::DistractWife);
}

}  // namespace tiptoe
