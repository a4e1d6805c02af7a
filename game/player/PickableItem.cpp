/*
 * Moves an item between the level and a destination by blending its local pose frame by frame.
 * PickItem starts PickFlight, which ends in OnItemPicked; DropItem undoes that and lets ScaleBack
 * restore the size; CurveMovementToTarget leaves the motion to another component. The two blending
 * routines share _fraction, and each sets it back to 0 at its end. Start has to run before the
 * first pick, because it records the size a drop returns to.
 */
#include "game/player/PickableItem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Tween.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/SoundController.h"
#include "game/core/LevelFlow.h"
#include "game/player/CurveMovement.h"
#include "game/player/FirstPersonController.h"

namespace tiptoe {

namespace {

// Null without a LevelFlow, so each caller tests the result before using it.
FirstPersonController* Player(const World& world) {
    LevelFlow* flow = LevelFlow::Of(world);
    return flow ? flow->Husband() : nullptr;
}

// Without a LevelFlow this gives null, which DropItem passes straight to SetParent.
GameObject* PlayArea(const World& world) {
    LevelFlow* flow = LevelFlow::Of(world);
    return flow ? flow->PlayArea() : nullptr;
}

}  // namespace

// The scale is recorded here, before a flight can shrink the item. If there is a player, the
// destination becomes his hand, so a custom destination has to be set after Start.
void PickableItem::Start() {
    rb = Object().GetComponent<Rigidbody>();
    SetPlayerHandAsDestination();
    _ActualScale = GetTransform().LocalScale();
}

// Without a player the earlier destination stays.
void PickableItem::SetPlayerHandAsDestination() {
    if (FirstPersonController* player = Player(GetWorld())) destinationTransform = player->handTransform.Get();
}

void PickableItem::SetCustomDestination(GameObject* target) {
    destinationTransform = target;
}

// Looks the body up again when rb is still empty, so it also works before Start; an item without a
// body is left alone.
void PickableItem::SetKinematic(bool kinematic) {
    if (!rb) rb = Object().GetComponent<Rigidbody>();
    if (rb) rb->SetIsKinematic(kinematic);
}

void PickableItem::PassThroughPlayer() {
    // A kinematic item moved into his capsule would shove him (an item carried at its full size ends
    // its flight partly inside him). Leaving the physics world (hidden in the hand, switched off)
    // forgets the pairs, so a dropped item is solid to him again.
    FirstPersonController* player = Player(GetWorld());
    PhysicsWorld* physics = GetWorld().Get<PhysicsWorld>();
    Collider* body = player ? player->Object().GetComponent<Collider>() : nullptr;
    if (!physics || !body || !body->InWorld()) return;
    for (Collider* c : Object().GetComponentsInChildren<Collider>(true)) {
        if (c->InWorld()) physics->IgnoreCollision(*c, *body, true);
    }
}

void PickableItem::ShowEffect(bool show) {
    if (indicationParticles) indicationParticles->SetActive(show);
}

// Does not test isPickable itself. Clearing it at once tells callers that ask IsItemPickable not
// to start a second flight.
void PickableItem::PickItem() {
    isPickable = false;
    StartRoutine(PickFlight());
}

Routine PickableItem::PickFlight() {
    SetKinematic(true);
    PassThroughPlayer();
    // Reparented before the blend, because the carried pose is given in the destination's local
    // space.
    Object().SetParent(destinationTransform.Get(), true);
    const Quat target = QuatFromEuler(pickedUpRotation);
    Transform& t = GetTransform();
    // Each frame starts from where the last one left the item, so the motion eases out; the frame on
    // which the fraction reaches 1 lands exactly on the carried pose.
    Tween flight(_fraction, 1.0f);
    // A 0.07 s frame advances the fraction by 0.07 / 0.7 = 0.1.
    while (flight.Step(DeltaTime() / _speed)) {
        // Each blend covers a share of what is left: f = 0.1 leaves 0.9 of the way, then f = 0.2
        // leaves 0.9 * 0.8 = 0.72.
        const float f = flight.Clamped();
        t.SetLocalPosition(glm::mix(t.LocalPosition(), pickedUpPosition, f));
        Quat from = t.LocalRotation();
        // Take the short way round, as a normalised quaternion blend does.
        Quat to = glm::dot(from, target) < 0.0f ? -target : target;
        // The blend of two unit quaternions is shorter than 1, hence the normalising; glm::lerp
        // also requires f to lie in 0..1, which the clamped value does.
        t.SetLocalRotation(glm::normalize(glm::lerp(from, to, f)));
        t.SetLocalScale(glm::mix(t.LocalScale(), pickedUpScale, f));
        co_await NextFrame{};
    }
    _fraction = 0.0f;
    OnItemPicked();
}

// Listeners run with the item already hidden, and before the controller and the sound are told.
void PickableItem::OnItemPicked() {
    Object().SetActive(false);
    ShowEffect(false);
    onItemPicked.Invoke();
    if (FirstPersonController* player = Player(GetWorld())) player->OnItemPicking();
    if (SoundController::instance()) SoundController::instance()->PlayPickUpSound();
}

void PickableItem::DropItem() {
    SetKinematic(false);
    Object().SetParent(PlayArea(GetWorld()), true);
    isPickable = true;
    Object().SetActive(true);
    StartRoutine(ScaleBack());
    ShowEffect(true);
    onItemDropped.Invoke();
}

Routine PickableItem::ScaleBack() {
    co_await WaitSeconds{0.2f};
    Transform& t = GetTransform();
    Tween scale(_fraction, 1.0f);
    while (scale.Step(DeltaTime() / _speed)) {
        // The target is a local scale, so it is measured in the parent DropItem has just set.
        t.SetLocalScale(glm::mix(t.LocalScale(), _ActualScale, scale.Clamped()));
        co_await NextFrame{};
    }
    _fraction = 0.0f;
}

void PickableItem::OnItemDropped() {
    onItemDropped.Invoke();
}

// Allowing a pick does not turn the effect back on; DropItem does that.
void PickableItem::AllowItemToPick(bool flag) {
    isPickable = flag;
    if (flag) {
        Object().SetTag("pickableItem");
    } else {
        Object().SetTag("temp");
        ShowEffect(false);
    }
}

void PickableItem::CurveMovementToTarget() {
    auto* curve = Object().GetComponent<CurveMovement>();
    // Tested before anything changes, so an item without a curve keeps its parent, visibility and
    // physics state.
    if (!curve) return;
    Object().SetParent(nullptr, true);
    // Activated before PassThroughPlayer, which skips colliders outside the physics world, where a
    // switched-off item's are.
    Object().SetActive(true);
    ShowEffect(false);
    SetKinematic(true);
    PassThroughPlayer();
    curve->Move(GetTransform().Position(), 0.0f);
}

// destinationTransform is not registered; Start or SetCustomDestination fills it while the game
// runs.
void PickableItem::Register(TypeBuilder<PickableItem>& type) {
    type.Field("itemType", &PickableItem::itemType);
    type.Field("isPickable", &PickableItem::isPickable);
    type.Field("indicationParticles", &PickableItem::indicationParticles);
    type.Field("pickedUpPosition", &PickableItem::pickedUpPosition);
    type.Field("pickedUpRotation", &PickableItem::pickedUpRotation);
    type.Field("pickedUpScale", &PickableItem::pickedUpScale);
    type.Field("onItemPicked", &PickableItem::onItemPicked);
    type.Field("onItemDropped", &PickableItem::onItemDropped);
    type.Operation("PickItem", &PickableItem::PickItem);
    type.Operation("SetPlayerHandAsDestination", &PickableItem::SetPlayerHandAsDestination);
    type.Operation("SetCustomDestination", &PickableItem::SetCustomDestination);
    type.Operation("DropItem", &PickableItem::DropItem);
    type.Operation("AllowItemToPick", &PickableItem::AllowItemToPick);
    type.Operation("CurveMovementToTarget", &PickableItem::CurveMovementToTarget);
}

}  // namespace tiptoe
