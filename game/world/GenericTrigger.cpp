/*
 * Turns physics enter and exit callbacks into hooks, filtered by tag and layer, and remembers the
 * last object to enter so that a hook can act on it. The remembered object is updated before the
 * hooks run, and that order decides what AllowItemToPick sees when a hook calls it. The fade is a
 * free routine, so other components can run it with a hook of their own.
 */
#include "game/world/GenericTrigger.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/core/World.h"
#include "game/core/GamePlayEvents.h"
#include "game/player/PickableItem.h"

namespace tiptoe {

// Both parameters are references used again after the wait, so the world and the hook must outlive
// that second.
Routine FadeAround(World& world, const EventHook& hook) {
    GamePlayEvents::Of(world).fadeRequested.Emit(true);
    co_await WaitSeconds{1.0f};
    hook.Invoke();
    // Heard by the interface alive now: the hook may have ended the one that showed the panel.
    GamePlayEvents::Of(world).fadeRequested.Emit(false);
}

// Both tests must pass: with the default tag list, an object tagged "Player" on a layer outside
// the mask does not count. An empty tag list counts nothing.
bool GenericTrigger::Counts(const GameObject& object) const {
    return std::find(tagsToDetect.begin(), tagsToDetect.end(), object.Tag()) != tagsToDetect.end() &&
           LayerInMask(object.Layer(), layersToDetect);
}

void GenericTrigger::OnTriggerEnter(Collider& other) {
    GameObject& object = other.Object();
    // Stored before the hook fires, so a hook that calls AllowItemToPick reaches the object that
    // has just entered.
    collidedObject.Reset(&object);
    if (Counts(object)) onEnteringTrigger.Invoke();
}

void GenericTrigger::OnTriggerExit(Collider& other) {
    // Cleared before the hook fires, so AllowItemToPick called from onExitingTrigger returns at
    // once.
    collidedObject.Reset();
    if (Counts(other.Object())) onExitingTrigger.Invoke();
}

void GenericTrigger::ShowFadingPanel() {
    StartRoutine(FadeAround(GetWorld(), onFading));
}

void GenericTrigger::AllowItemToPick(bool flag) {
    if (!collidedObject) return;
    // An object without a PickableItem is passed over silently; entries are stored without regard
    // to what they carry.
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
