/*
 * Relays an object's switching on and off to hooks, and gives cut scenes a few operations on the
 * level: fade, fail, and hand play back after the distraction. The fade uses the routine shared
 * with GenericTrigger, run on this component with its own hook. The level operations go through
 * the current manager and do nothing without one.
 */
#include "game/world/ObjectEventTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/level/GamePlayManager.h"
#include "game/level/LevelBasedParams.h"
#include "game/wife/WifeAI.h"
#include "game/world/GenericTrigger.h"

namespace tiptoe {

void ObjectEventTrigger::OnEnable() { onEnableEvent.Invoke(); }

void ObjectEventTrigger::OnDisable() { onDisableEvent.Invoke(); }

// The routine keeps a reference to onFadingEvent during its wait, so the hook has to be a member,
// not a temporary.
void ObjectEventTrigger::ShowFadingPanel() { StartRoutine(FadeAround(onFadingEvent)); }

void ObjectEventTrigger::GameOver() {
    if (GamePlayManager::Instance) GamePlayManager::Instance->GameOver();
}

void ObjectEventTrigger::DistractWife() {
    GamePlayManager* manager = GamePlayManager::Instance;
    if (!manager) return;
    manager->EnableWife(true);
    manager->EnablePlayer(true);
    // The wife and the player are enabled before she gets her target. With no current level, or no
    // distraction point in it, the target passed is null.
    if (manager->wifeAI)
        manager->wifeAI->SetCustomTarget(manager->currentLevel ? manager->currentLevel->wifeDistractionPoint.Get() : nullptr);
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
