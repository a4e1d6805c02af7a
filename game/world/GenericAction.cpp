/*
 * Turns contact with a trigger volume into a delayed run of hooks. Objects that pass Counts either
 * start DelayedAction directly in auto mode or cause a callback to be emitted through the world's
 * GamePlayEvents; that callback leads through DoAction to the same routine.
 */
#include "game/world/GenericAction.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/core/World.h"
#include "game/core/GamePlayEvents.h"

namespace tiptoe {

void GenericAction::Start() {
    RegisterAction();
}

bool GenericAction::Counts(const GameObject& object) const {
    return std::find(tagsToDetect.begin(), tagsToDetect.end(), object.Tag()) != tagsToDetect.end() &&
           LayerInMask(object.Layer(), layersToDetect);
}

void GenericAction::OnTriggerEnter(Collider& other) {
    if (!Counts(other.Object())) return;
    if (autoAction) {
        StartRoutine(DelayedAction());
        return;
    }
    RegisterAction();
    onEnteringTrigger.Invoke();
}

void GenericAction::OnTriggerExit(Collider& other) {
    // Leaving does not stop a run that has already started: its delays continue and onDoingAction
    // still fires.
    if (!Counts(other.Object())) return;
    if (!autoAction) UnRegisterAction();
    onExitingTrigger.Invoke();
}

void GenericAction::RegisterAction() {
    // The callback can outlive this component, so it holds a Ref and tests it before the call
    // instead of capturing a bare this.
    Ref<GenericAction> self(this);
    GamePlayEvents::Of(GetWorld()).actionOffered.Emit([self] {
        if (self) self->DoAction();
    });
}

void GenericAction::UnRegisterAction() {
    GamePlayEvents::Of(GetWorld()).actionOffered.Emit({});
}

void GenericAction::DoAction() {
    StartRoutine(DelayedAction());
}

Routine GenericAction::DelayedAction() {
    // The delays add up: 0.5 and 1.0 seconds fire the hook about 1.5 seconds after the start.
    co_await WaitSeconds{onDoActionDelay};
    co_await WaitSeconds{onDoActionEventDelay};
    // Cleared before the hook runs, so an action that the hook itself offers is not wiped out
    // afterwards.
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
