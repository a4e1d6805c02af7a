/*
 * Carries out an action point's work when its button is pressed, and passes item hand-over
 * requests on to the player. DoAction clears the effect and the button before it fires the hook,
 * and that hook can in turn call the two item operations by name. The manager, its UI and the
 * player are fetched on each call, so nothing is cached, and whichever is absent is skipped.
 */
#include "game/world/GenericActionListener.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/level/GamePlayManager.h"
#include "game/player/FirstPersonController.h"
#include "game/ui/GamePlayUIManager.h"

namespace tiptoe {

namespace {
FirstPersonController* Player() {
    GamePlayManager* manager = GamePlayManager::Instance;
    return manager ? manager->player.Get() : nullptr;
}
}  // namespace

void GenericActionListener::HideEffect() {
    if (indicationParticles) indicationParticles->SetActive(false);
}

void GenericActionListener::DoAction() {
    HideEffect();
    GamePlayManager* manager = GamePlayManager::Instance;
    // The button is cleared before the hook runs; the other way round, an action bound by the hook
    // would be wiped.
    if (manager && manager->uiManager) manager->uiManager->RemoveGenericActionListener();
    onDoingAction.Invoke();
}

// Only selects the item. It must come before DropAnimatedPickableItem, which hands over whatever
// the player has selected.
void GenericActionListener::SetAnimatedPickableItem(std::string itemName) {
    if (FirstPersonController* player = Player()) player->SetAnimatedItemToDrop(std::move(itemName));
}

void GenericActionListener::DropAnimatedPickableItem(GameObject* target) {
    // The effect goes off even when there is no player to hand anything over.
    HideEffect();
    FirstPersonController* player = Player();
    if (!player) return;
    // The target is set first because DropAnimatedItem takes no argument and has to find it on the
    // player.
    player->SetAnimatedItemTarget(target);
    player->DropAnimatedItem();
}

void GenericActionListener::Register(TypeBuilder<GenericActionListener>& type) {
    type.Field("indicationParticles", &GenericActionListener::indicationParticles);
    type.Field("onDoingAction", &GenericActionListener::onDoingAction);
    type.Operation("DoAction", &GenericActionListener::DoAction);
    type.Operation("SetAnimatedPickableItem", &GenericActionListener::SetAnimatedPickableItem);
    type.Operation("DropAnimatedPickableItem", &GenericActionListener::DropAnimatedPickableItem);
}

}  // namespace tiptoe
