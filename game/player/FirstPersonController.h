#pragma once
// The husband's body: a rigid body that walks, sprints, jumps and crouches from the virtual inputs, a
// camera that looks, zooms and widens while sprinting, a head-bob joint, a crosshair and a sprint bar;
// and, at the end of every physics step, a short ray from the camera that binds the two context buttons
// to what it sees, with the four-slot inventory of carried items. The action button follows the ray at
// every hit; the pick-and-drop button is bound only when its offer changes (the item in view to pick,
// else the selected item to drop), so a wall or a table in view no longer takes dropping away.
//
// Expected below it: a Rigidbody on its own object (freezeRotation, centred capsule), `playerCamera` on
// a child (pitch turns the camera, yaw turns the body), `joint` above the camera for the bob, an Image
// (the first found is the crosshair) and a CanvasGroup (the first found fades the sprint bar).
//
// Angles: yaw and pitch are kept as a player reads them (positive yaw turns right, positive pitch looks
// down); the engine's forward is -Z, so they are applied with the opposite sign.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/Sprite.h"

namespace tiptoe {

class Button;
class Camera;
class CanvasGroup;
class GameObject;
class Image;
class Inventory;
class PickableItem;
class Rigidbody;
template <class T>
class TypeBuilder;

class FirstPersonController : public Component {
public:
    // ---- camera
    Ref<Camera> playerCamera;
    float fov = 60.0f;
    bool invertCamera = false;
    bool cameraCanMove = true;
    float mouseSensitivity = 2.0f;
    float maxLookAngle = 50.0f;
    /// Configuration only (the pointer capture follows the game's panels).
    bool lockCursor = true;
    bool crosshair = true;
    Sprite crosshairImage;
    Vec4 crosshairColor{1.0f, 1.0f, 1.0f, 1.0f};

    // ---- zoom
    bool enableZoom = true;
    bool holdToZoom = false;
    KeyCode zoomKey = KeyCode::Mouse1;
    float zoomFOV = 30.0f;
    float zoomStepTime = 5.0f;

    // ---- movement
    bool playerCanMove = true;
    float walkSpeed = 5.0f;
    float maxVelocityChange = 10.0f;

    // ---- sprint
    /// While set, all movement uses sprintSpeed and drains the bar.
    bool enableSprint = true;
    bool unlimitedSprint = false;
    /// Configuration only.
    KeyCode sprintKey = KeyCode::LeftShift;
    float sprintSpeed = 7.0f;
    float sprintDuration = 5.0f;
    float sprintCooldown = 0.5f;
    float sprintFOV = 80.0f;
    float sprintFOVStepTime = 10.0f;
    bool useSprintBar = true;
    bool hideBarWhenFull = true;
    Ref<Image> sprintBarBG;
    Ref<Image> sprintBar;
    float sprintBarWidthPercent = 0.3f;
    float sprintBarHeightPercent = 0.015f;

    // ---- jump
    bool enableJump = true;
    /// Configuration only.
    KeyCode jumpKey = KeyCode::Space;
    float jumpPower = 5.0f;

    // ---- crouch
    bool enableCrouch = true;
    bool holdToCrouch = true;
    /// Configuration only.
    KeyCode crouchKey = KeyCode::LeftControl;
    float crouchHeight = 0.75f;
    float speedReduction = 0.5f;

    // ---- head bob
    bool enableHeadBob = true;
    Ref<GameObject> joint;
    float bobSpeed = 10.0f;
    Vec3 bobAmount{0.15f, 0.05f, 0.0f};

    // ---- interaction ray and inventory
    /// The icon table for item kinds.
    Ref<Inventory> inventory;
    /// Carried items become its (hidden) children.
    Ref<GameObject> handTransform;
    /// Layers the ray hits; replaced on the first frame by Default, GenericAction and PickableItem.
    int32_t layersToSee = 0;
    /// The inventory in order of picking; at most 4.
    std::vector<Ref<PickableItem>> pickableItems;
    /// The item buttons of the strip, for list indices 0 to 3, all under one panel.
    Ref<Button> item1Btn;
    Ref<Button> item2Btn;
    Ref<Button> item3Btn;
    Ref<Button> item4Btn;
    /// Invoked when a picked item has arrived in the hand.
    EventHook onItemPicking;

    /// How far the interaction ray reaches.
    static constexpr float kReach = 3.0f;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    /// False while he carries something too heavy to run with: sprint mode stays off and the button
    /// does nothing. Only a level sets it (through SetCanSprint).
    bool canSprint = true;

    /// Flips sprint mode (for an interface button); stays off while canSprint is false.
    void EnableSprint();
    /// Allows or forbids sprint mode; forbidding also ends it.
    void SetCanSprint(bool flag);

    /// Selects entry `index` (only its button shows) and offers dropping it; ignored out of range.
    void SelectItemInInventory(int index);
    /// Selects the carried item whose kind is named `itemName` (the last match wins).
    void SetAnimatedItemToDrop(std::string itemName);
    /// Gives the selected item's curve movement its destination.
    void SetAnimatedItemTarget(GameObject* target);
    /// Hands the selected item over along its curve.
    void DropAnimatedItem();
    /// A picked item arrived in the hand: selects it and fires onItemPicking.
    void OnItemPicking();

    // ---- read-outs for the interface, tests and scripts
    bool IsGrounded() const { return isGrounded; }
    bool IsSprinting() const { return isSprinting; }
    bool IsSprintCooldown() const { return isSprintCooldown; }
    float SprintRemaining() const { return sprintRemaining; }
    bool IsCrouched() const { return isCrouched; }
    bool IsZoomed() const { return isZoomed; }
    bool IsWalking() const { return isWalking; }
    int ItemIndex() const { return itemIndex; }
    float Pitch() const { return pitch; }
    /// The velocity change the last physics step applied.
    Vec3 LastVelocityChange() const { return lastVelocityChange_; }

    static void Register(TypeBuilder<FirstPersonController>& type);

private:
    void Jump();
    void Crouch();
    void CheckGround();
    void HeadBob();
    float CameraFov() const;
    void SetCameraFov(float value);
    void AddBarAlpha(float delta);

    void CastRayForGenericAction();
    /// The pickable item the ray's last hit found, if it may still be picked.
    PickableItem* ItemInView() const;
    /// Binds the pick-and-drop button to what is on offer, whenever that changes: picking the item in
    /// view, else dropping the selected item, else nothing (hidden). The one place that binds it.
    void UpdatePickDropButton();
    void PickItem(PickableItem* item);
    void AddItemInInventory(PickableItem* item);
    void RemoveItemFromInventory();
    void SetItemUI(int index);
    Image* GetCurrentItemBtnImageComponent(int index) const;
    void UnselectAllItemsInInventory();
    void HideAllItemsBtn();
    void DropItem();
    bool IsInventoryEmpty() const { return pickableItems.empty(); }
    bool IsInventoryFull() const { return pickableItems.size() == 4; }
    /// The entry at itemIndex, or null when itemIndex names no carried item.
    PickableItem* SelectedItem() const;
    bool HandIsEmpty() const;
    /// Re-lays the strip after an entry left and selects the entry that took its place.
    void RelayStripAfterRemoval();
    void SetItemButtonsActive(bool active);
    GameObject* InventoryPanel() const;

    Ref<Rigidbody> rb;
    float yaw = 0.0f;
    float pitch = 0.0f;
    Ref<Image> crosshairObject;
    bool isZoomed = false;
    bool isWalking = false;
    Ref<CanvasGroup> sprintBarCG;
    bool isSprinting = false;
    float sprintRemaining = 0.0f;
    float sprintBarWidth = 0.0f;
    float sprintBarHeight = 0.0f;
    bool isSprintCooldown = false;
    float sprintCooldownReset = 0.0f;
    bool isGrounded = false;
    bool isCrouched = false;
    Vec3 originalScale{1.0f};
    Vec3 jointOriginalPos{0.0f};
    float timer = 0.0f;
    int itemIndex = 0;
    Vec3 lastVelocityChange_{0.0f};

    /// What the ray's last hit found, when it was a pickable item.
    Ref<PickableItem> itemInView_;
    /// Set once a selection offers dropping; a pick in flight or a drop clears it.
    bool dropOffered_ = false;
    /// What the pick-and-drop button was last bound to.
    struct PickDropOffer {
        enum Kind { None, Pick, Drop } kind = None;
        PickableItem* item = nullptr;
        bool shown = true;
        bool operator==(const PickDropOffer&) const = default;
    };
    PickDropOffer pickDropOffer_;
};

}  // namespace tiptoe
