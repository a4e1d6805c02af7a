#pragma once
// A household item the husband can carry. Picked, it flies into his hand in an easing motion, hides in
// the inventory and tells the controller it has arrived; dropped, it reappears at the hand, falls under
// physics and grows back to its size in the level; handed over, it flies along its CurveMovement.
//
// The object carries a Rigidbody, a collider on the layer PickableItem and, while it may be picked, the
// tag "pickableItem" (what the interaction ray looks for).
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/core/Math.h"
#include "game/core/ItemCategory.h"

namespace tiptoe {

class GameObject;
class Rigidbody;
template <class T>
class TypeBuilder;

class PickableItem : public Component {
public:
    ItemCategory itemType = ItemCategory::Pin;
    bool isPickable = true;
    /// Where the item flies when picked: the player's hand unless changed.
    Ref<GameObject> destinationTransform;
    /// Optional effect shown while the item lies in the level.
    Ref<GameObject> indicationParticles;
    /// Carried pose, relative to the destination.
    Vec3 pickedUpPosition{0.0f};
    Vec3 pickedUpRotation{0.0f};
    Vec3 pickedUpScale{0.15f};
    EventHook onItemPicked;
    EventHook onItemDropped;

    /// Seconds a flight or a scale-back takes (the summed frame times).
    static constexpr float _speed = 0.7f;

    void Start() override;

    /// Starts the flight into the destination.
    void PickItem();
    void SetPlayerHandAsDestination();
    void SetCustomDestination(GameObject* target);
    /// Puts the item back into the level where the hand is; it falls and grows back after 0.2 s.
    void DropItem();
    bool IsItemPickable() const { return isPickable; }
    /// Makes the item pickable ("pickableItem") or not ("temp", effect hidden).
    void AllowItemToPick(bool flag);
    /// Starts the hand-over flight along the item's CurveMovement (nothing without one).
    void CurveMovementToTarget();

    /// The item's scale in the level, restored after a drop.
    Vec3 ActualScale() const { return _ActualScale; }

    static void Register(TypeBuilder<PickableItem>& type);

private:
    Routine PickFlight();
    Routine ScaleBack();
    void OnItemPicked();
    void OnItemDropped();
    void SetKinematic(bool kinematic);
    /// While it flies (kinematic) the item passes through the husband instead of pushing him.
    void PassThroughPlayer();
    void ShowEffect(bool show);

    Ref<Rigidbody> rb;
    Vec3 _ActualScale{0.1f};
    float _fraction = 0.0f;
};

}  // namespace tiptoe
