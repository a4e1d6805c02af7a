/*
 * Filters trigger entries and exits by tag and layer, fires the matching hooks, and remembers the
 * latest entrant so that a hook can allow or forbid picking it up. It also supplies the fade
 * routine that runs a hook behind the fading panel. That routine works through the current
 * game-play manager's UI, and its hook fires even when there is no manager or UI.
 */
#include "game/world/GenericTrigger.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/level/GamePlayManager.h"
#include "game/player/PickableItem.h"
#include "game/ui/GamePlayUIManager.h"
#include "game/ui/ImageFader.h"

namespace tiptoe {

// The hook is held by reference across the wait, so it must outlive the routine. The callers pass
// a hook that is a member of the component starting the routine.
Routine FadeAround(const EventHook& hook) {
    GamePlayManager* manager = GamePlayManager::Instance;
    GamePlayUIManager* ui = manager ? manager->uiManager.Get() : nullptr;
    if (ui) ui->ShowFadingPanel();
    co_await WaitSeconds{1.0f};
    hook.Invoke();
    // The hook may have ended the scene's manager: look it up again.
    manager = GamePlayManager::Instance;
    ui = manager ? manager->uiManager.Get() : nullptr;
    if (ui && ui->fadingPanel) ui->fadingPanel->FadeOut(1.0f);
}

bool GenericTrigger::Counts(const GameObject& object) const {
    return std::find(tagsToDetect.begin(), tagsToDetect.end(), object.Tag()) != tagsToDetect.end() &&
           LayerInMask(object.Layer(), layersToDetect);
}

void GenericTrigger::OnTriggerEnter(Collider& other) {
    GameObject& object = other.Object();
    // Stored before the hook fires, so an onEnteringTrigger hook that calls AllowItemToPick acts
    // on the object that has just entered.
    collidedObject.Reset(&object);
    if (Counts(object)) onEnteringTrigger.Invoke();
}

void GenericTrigger::OnTriggerExit(Collider& other) {
    // Cleared before the exit hook, so AllowItemToPick called from onExitingTrigger finds no
    // object and does nothing. The test below uses the collider's own object and does not depend
    // on this field.
    collidedObject.Reset();
    if (Counts(other.Object())) onExitingTrigger.Invoke();
}

void GenericTrigger::ShowFadingPanel() {
    StartRoutine(FadeAround(onFading));
}

void GenericTrigger::AllowItemToPick(bool flag) {
    // Nothing happens when no object is remembered or when the remembered one carries no
    // PickableItem.
    if (!collidedObject) return;
    if (PickableItem* item = collidedObject->GetComponent<PickableItem>()) item->AllowItemToPick(flag);
}

void GenericTrigger::Register(TypeBuilder<GenericTrigger>& type) {
    type.Field("tagsToDetect", &GenericTrigger::tagsToDetect);
    type.Field("layersToDetect", &GenericTrigger::layersToDetect);
    type.Field("onFading", &GenericTrigger::onFading);
    type.Field("onEnteringTrigger", &GenericTrigger::onEnteringTrigger);
    type.Field("onExitingTrigger", &GenericTrigger::onExitingTrigger);
    type.Operation("ShowFadingPanel", &GenericTrigger::ShowFadingPanel);
    type.Operation("AllowItemToPick", &GenericTrigger::AllowItemToPick);
}

}  // namespace tiptoe
