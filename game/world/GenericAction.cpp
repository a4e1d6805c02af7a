/*
 * Turns a trigger volume into an action point that shares the game-play UI's action button. A
 * counting object entering either binds the button or, in auto mode, starts the action directly.
 * Both ways lead to DelayedAction, which waits, releases the button and fires the action hook. The
 * UI is looked up afresh for each bind or release, and without one those steps do nothing while
 * the hooks still run.
 */
#include "game/world/GenericAction.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/level/GamePlayManager.h"
#include "game/ui/GamePlayUIManager.h"

namespace tiptoe {

namespace {
GamePlayUIManager* Ui() {
    GamePlayManager* manager = GamePlayManager::Instance;
    return manager ? manager->uiManager.Get() : nullptr;
}
}  // namespace

// Binds the button as soon as the component starts, whatever the mode and before anything has
// entered the volume.
void GenericAction::Start() {
    RegisterAction();
}

bool GenericAction::Counts(const GameObject& object) const {
    return std::find(tagsToDetect.begin(), tagsToDetect.end(), object.Tag()) != tagsToDetect.end() &&
           LayerInMask(object.Layer(), layersToDetect);
}

void GenericAction::OnTriggerEnter(Collider& other) {
    if (!Counts(other.Object())) return;
    // Auto mode returns before the button is bound, and onEnteringTrigger stays silent.
    if (autoAction) {
        StartRoutine(DelayedAction());
        return;
    }
    RegisterAction();
    onEnteringTrigger.Invoke();
}

void GenericAction::OnTriggerExit(Collider& other) {
    if (!Counts(other.Object())) return;
    // An auto-mode entry binds no button, so its exit leaves the UI alone. The exit hook fires in
    // both modes, and a run already waiting in DelayedAction is not stopped here.
    if (!autoAction) UnRegisterAction();
    onExitingTrigger.Invoke();
}

void GenericAction::RegisterAction() {
    GamePlayUIManager* ui = Ui();
    if (!ui) return;
    // The UI keeps this callback and may still hold it when the component is gone, so it captures
    // a Ref and tests it at the press instead of relying on a bare pointer.
    Ref<GenericAction> self(this);
    ui->AddGenericActionListener([self] {
        if (self) self->DoAction();
    });
}

void GenericAction::UnRegisterAction() {
    if (GamePlayUIManager* ui = Ui()) ui->RemoveGenericActionListener();
}

void GenericAction::DoAction() {
    StartRoutine(DelayedAction());
}

Routine GenericAction::DelayedAction() {
    // The two waits add up: delays of 0.5 and 1.0 fire the hook about 1.5 seconds after the press.
    // The button is left bound meanwhile.
    co_await WaitSeconds{onDoActionDelay};
    co_await WaitSeconds{onDoActionEventDelay};
    // Released before the hook, so that a hook which binds a new action does not have it cleared
    // straight away.
    UnRegisterAction();
    onDoingAction.Invoke();
}

void GenericAction::Register(TypeBuilder<GenericAction>& type) {
    type.Field("tagsToDetect", &GenericAction::tagsToDetect);
    type.Field("layersToDetect", &GenericAction::layersToDetect);
    type.Field("autoAction", &GenericAction::autoAction);
    type.Field("onDoActionDelay", &GenericAction::onDoActionDelay);
    type.Field("onDoActionEventDelay", &GenericAction::onDoActionEventDelay);
    type.Field("onEnteringTrigger", &GenericAction::onEnteringTrigger);
    type.Field("onExitingTrigger", &GenericAction::onExitingTrigger);
    type.Field("onDoingAction", &GenericAction::onDoingAction);
    type.Operation("RegisterAction", &GenericAction::RegisterAction);
    type.Operation("UnRegisterAction", &GenericAction::UnRegisterAction);
    type.Operation("DoAction", &GenericAction::DoAction);
}

}  // namespace tiptoe
