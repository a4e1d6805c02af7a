/*
 * Runs an action point's side of an interaction: it clears the on-screen offer, fires the
 * configured hook, or passes item requests on to the player. The player is looked up through the
 * level flow on each call and never stored, so a world without a flow or a husband turns the item
 * operations into no-ops. A hand-over takes two calls in order: the item is selected first, then
 * dropped at a target.
 */
#include "game/world/GenericActionListener.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "game/core/GamePlayEvents.h"
#include "game/core/LevelFlow.h"
#include "game/player/FirstPersonController.h"

namespace tiptoe {

namespace {
// Null when the world has no level flow or the flow has no husband; callers test for it.
FirstPersonController* Player(const World& world) {
    LevelFlow* flow = LevelFlow::Of(world);
    return flow ? flow->Husband() : nullptr;
}
}  // namespace

void GenericActionListener::HideEffect() {
    if (indicationParticles) indicationParticles->SetActive(false);
}

void GenericActionListener::DoAction() {
    HideEffect();
    // The empty offer goes out before the hook runs, so an action offered by the hook itself comes
    // later and is not wiped by this one.
    GamePlayEvents::Of(GetWorld()).actionOffered.Emit({});
    onDoingAction.Invoke();
}

void GenericActionListener::SetAnimatedPickableItem(std::string itemName) {
    if (FirstPersonController* player = Player(GetWorld())) player->SetAnimatedItemToDrop(std::move(itemName));
}

void GenericActionListener::DropAnimatedPickableItem(GameObject* target) {
    HideEffect();
    FirstPersonController* player = Player(GetWorld());
    if (!player) return;
    // The target is set first because DropAnimatedItem takes no argument and has to find it on the
    // player.
    player->SetAnimatedItemTarget(target);
    player->DropAnimatedItem();
}

void GenericActionListener::Register(TypeBuilder<GenericActionListener>& type) {
    type.Field("indicationParticles", &GenericActionListener::indicationParticles);
    type.Field("onDoingAction", &GenericActionListener::onDoingAction);
    // Hooks refer to these operations by text, so renaming one here breaks the hooks that list it.
    type.Operation("DoAction", &GenericActionListener::DoAction);
    type.Operation("SetAnimatedPickableItem", &GenericActionListener::SetAnimatedPickableItem);
    type.Operation("DropAnimatedPickableItem", &GenericActionListener::DropAnimatedPickableItem);
}

}  // namespace tiptoe
