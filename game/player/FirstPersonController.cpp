/*
 * Drives a first-person body in two rhythms. Update turns the view, eases the field of view, runs
 * the sprint bar, and handles jump, crouch, ground test and head bob; FixedUpdate pushes the rigid
 * body, casts the interaction ray and then binds the pick-and-drop button. The two share flags:
 * FixedUpdate sets isWalking and isSprinting, which Update reads for zoom, bar and bob, while
 * Update's ground test feeds back into walking and jumping. Carried items live in one list with
 * itemIndex as the selection; removing an entry must be followed by re-laying the strip, because
 * removal leaves itemIndex as it was.
 */
#include "game/player/FirstPersonController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GamePlayEvents.h"
#include "game/core/ItemCategory.h"
#include "game/core/Layers.h"
#include "game/player/CurveMovement.h"
#include "game/player/Inventory.h"
#include "game/player/PickableItem.h"

namespace tiptoe {

namespace {

// The clamp on t keeps a long frame from overshooting: with a step rate of 5 and a frame of 0.5 s,
// t would be 2.5, and the result is exactly b.
float Lerp(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// Takes null so that callers can pass InventoryPanel() straight in, which is null when item1Btn is
// not set.
void SetActive(GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

// ---------------------------------------------------------------- life cycle

void FirstPersonController::Awake() {
    // Without a Rigidbody the movement half of FixedUpdate and the impulse in Jump are skipped;
    // looking and the interaction ray still work.
    rb = Object().GetComponent<Rigidbody>();
    crosshairObject = Object().GetComponentInChildren<Image>();
    SetCameraFov(fov);
    // The standing scale must be taken before any crouch, since Crouch overwrites the live scale
    // and returns to this copy.
    originalScale = GetTransform().LocalScale();
    // The head bob is computed as an offset from this rest position, so it cannot drift as the bob
    // goes on.
    if (joint) jointOriginalPos = joint->GetTransform().LocalPosition();
    if (!unlimitedSprint) {
        sprintRemaining = sprintDuration;
        // Update counts sprintCooldown itself down, so the configured length is kept here to
        // refill it from.
        sprintCooldownReset = sprintCooldown;
    }
}

void FirstPersonController::Start() {
    // This overwrites whatever layersToSee was configured with, so a layer the ray should also hit
    // has to be added here.
    layersToSee = Layers::Mask(Layers::Default) | Layers::Mask(Layers::GenericAction) |
                  Layers::Mask(Layers::PickableItem);
    if (crosshairObject) {
        if (crosshair) {
            crosshairObject->SetSprite(crosshairImage);
            crosshairObject->SetColor(crosshairColor);
        } else {
            crosshairObject->Object().SetActive(false);
        }
    }
    // The group has to be looked up before the bar is hidden below, because the hiding goes
    // through its alpha.
    sprintBarCG = Object().GetComponentInChildren<CanvasGroup>();
    if (useSprintBar) {
        if (sprintBarBG) sprintBarBG->Object().SetActive(true);
        if (sprintBar) sprintBar->Object().SetActive(true);
        Vec2 screen = ScreenSize(GetWorld());
        // The bar is sized once, from the screen as it is now. On a 1920 by 1080 screen the
        // default shares give 0.3 * 1920 = 576 by 0.015 * 1080 = 16.2.
        sprintBarWidth = screen.x * sprintBarWidthPercent;
        sprintBarHeight = screen.y * sprintBarHeightPercent;
        if (sprintBarBG) {
            if (auto* r = sprintBarBG->Object().GetComponent<RectTransform>())
                r->SetSizeDelta({sprintBarWidth, sprintBarHeight});
        }
        // The fill is 2 units smaller than its background both ways, 574 by 14.2 in the same
        // example, which leaves a thin border.
        if (sprintBar) {
            if (auto* r = sprintBar->Object().GetComponent<RectTransform>())
                r->SetSizeDelta({sprintBarWidth - 2.0f, sprintBarHeight - 2.0f});
        }
        if (hideBarWhenFull && sprintBarCG) sprintBarCG->SetAlpha(0.0f);
    } else {
        if (sprintBarBG) sprintBarBG->Object().SetActive(false);
        if (sprintBar) sprintBar->Object().SetActive(false);
    }
}

// ---------------------------------------------------------------- frame step

void FirstPersonController::Update() {
    const InputSystem& input = GetInput(GetWorld());
    const float dt = DeltaTime();

    if (cameraCanMove) {
        // The player's own look speed and invert-Y (platform settings) apply on top of the scene's.
        const float sensitivity = mouseSensitivity * PlatformSettings::LookSpeed();
        // The two invert settings are combined as an exclusive or: if both the scene and the
        // player ask for inversion, they cancel out.
        const bool invert = invertCamera != PlatformSettings::InvertY();
        // Yaw is read back from the body every frame instead of being accumulated, so a turn made
        // by other code is kept. With a body angle of -30, yaw starts at 30; a mouse step of 1 at
        // sensitivity 2 makes it 32, and -32 is written back.
        yaw = -GetTransform().LocalEulerAngles().y + input.GetAxis("Mouse X") * sensitivity;
        float look = sensitivity * input.GetAxis("Mouse Y");
        pitch = invert ? pitch + look : pitch - look;
        // Unlike yaw, pitch accumulates in the field, so the clamp must act on the stored value:
        // mouse travel beyond the limit is discarded and the view turns back at once when the
        // mouse reverses.
        pitch = std::clamp(pitch, -maxLookAngle, maxLookAngle);
        GetTransform().SetLocalEulerAngles({0.0f, -yaw, 0.0f});
        if (playerCamera) playerCamera->GetTransform().SetLocalEulerAngles({-pitch, 0.0f, 0.0f});
    }

    if (enableZoom) {
        if (!holdToZoom) {
            // In toggle mode zoomKey flips the zoom; in hold mode the Fire2 button is read instead
            // and zoomKey plays no part. Neither mode reacts during a sprint.
            if (input.GetKeyDown(zoomKey) && !isSprinting) isZoomed = !isZoomed;
        } else if (!isSprinting) {
            if (input.GetButtonDown("Fire2")) {
                isZoomed = true;
            } else if (input.GetButtonUp("Fire2")) {
                isZoomed = false;
            }
        }
        // The view closes a share of the remaining gap each frame, fast at first and then slower.
        // From 60 towards 30 with a step rate of 5 and a frame of 0.02 s, t is 0.1, giving 57 and
        // then 54.3.
        if (isZoomed) {
            // While he sprints unzoomed neither branch runs, which leaves the field of view to the
            // sprint block below; otherwise the two would pull it in opposite directions.
            SetCameraFov(Lerp(CameraFov(), zoomFOV, zoomStepTime * dt));
        } else if (!isSprinting) {
            SetCameraFov(Lerp(CameraFov(), fov, zoomStepTime * dt));
        }
    }

    if (enableSprint && isSprinting) {
        // Sprinting cancels a zoom, so the view returns to fov rather than zoomFOV once the sprint
        // is over.
        isZoomed = false;
        SetCameraFov(Lerp(CameraFov(), sprintFOV, sprintFOVStepTime * dt));
        if (!unlimitedSprint) {
            sprintRemaining -= dt;
            if (sprintRemaining <= 0.0f) {
                // Clearing the flag here ends a sprint whose bar has run out; the refill branch
                // takes over from the next frame on which he is not sprinting.
                isSprinting = false;
                isSprintCooldown = true;
            }
        }
    } else if (!isSprinting) {
        // The bar refills whenever he is not sprinting, in walk mode too: a bar left part-empty by a
        // sprint would otherwise never be full again, and only a full bar hides.
        sprintRemaining = std::clamp(sprintRemaining + dt, 0.0f, sprintDuration);
    }
    // The cooldown runs in sprintCooldown itself. When it reaches zero the flag clears, and the
    // next frame without a cooldown puts the full length back, ready for the next time.
    if (isSprintCooldown) {
        sprintCooldown -= dt;
        if (sprintCooldown <= 0.0f) isSprintCooldown = false;
    } else {
        sprintCooldown = sprintCooldownReset;
    }
    // The bar's x scale is the share left, so 2.5 s of 5 s shows as 0.5. The test on
    // sprintDuration prevents a division by zero.
    if (useSprintBar && !unlimitedSprint && sprintBar && sprintDuration > 0.0f)
        sprintBar->GetTransform().SetLocalScale({sprintRemaining / sprintDuration, 1.0f, 1.0f});

    // isGrounded is still the previous frame's answer here, as CheckGround runs further down.
    if (enableJump && input.GetButtonDown("Jump") && isGrounded) Jump();

    if (enableCrouch) {
        if (input.GetButtonDown("Fire1") && !holdToCrouch) Crouch();
        if (holdToCrouch) {
            if (input.GetButtonDown("Fire1")) {
                // Crouch() flips whatever isCrouched says, so the flag is first set to the
                // opposite of the wanted state: a press ends at crouch height and a release at the
                // standing scale.
                isCrouched = false;
                Crouch();
            } else if (input.GetButtonUp("Fire1")) {
                isCrouched = true;
                Crouch();
            }
        }
    }

    // Runs after the crouch handling because the ray's origin depends on the body's current scale.
    CheckGround();
    if (enableHeadBob) HeadBob();
}

// ---------------------------------------------------------------- physics step

void FirstPersonController::FixedUpdate() {
    if (playerCanMove && rb) {
        const InputSystem& input = GetInput(GetWorld());
        const float dt = DeltaTime();
        const float horizontal = input.GetAxis("Horizontal");
        const float vertical = input.GetAxis("Vertical");
        isWalking = horizontal != 0.0f || (vertical != 0.0f && isGrounded);
        // Forward input walks along the body's forward, which is -Z.
        Vec3 target = GetTransform().TransformDirection({horizontal, 0.0f, -vertical});
        target *= enableSprint ? sprintSpeed : walkSpeed;
        // The push is the gap between wanted and present velocity, so it speeds him up and also
        // brakes him. With no input and a speed of 7, the change is 7 against the motion, which
        // stops him within the default limit of 10.
        Vec3 change = target - rb->Velocity();
        change.x = std::clamp(change.x, -maxVelocityChange, maxVelocityChange);
        change.z = std::clamp(change.z, -maxVelocityChange, maxVelocityChange);
        // Vertical speed is left alone; otherwise each step would cancel falling and the jump
        // impulse.
        change.y = 0.0f;
        if (enableSprint) {
            // A body at rest keeps a trace of velocity from the contact solver: that is no push.
            constexpr float kPush = 1e-4f;
            if (std::abs(change.x) > kPush || std::abs(change.z) > kPush) {
                // The flag is not cleared when the push is tiny: at a steady sprint speed the
                // change is close to zero although he is still running. It ends when the bar runs
                // out in Update or when sprint mode is switched off.
                isSprinting = true;
                if (isCrouched) Crouch();
                // At 5 per second the bar fades in within 0.2 s of pushing; the fade-out below, at
                // 3 per second, takes about a third of a second.
                if (hideBarWhenFull && !unlimitedSprint) AddBarAlpha(5.0f * dt);
            }
        } else {
            isSprinting = false;
        }
        // A full bar fades out while he is not sprinting, in either mode: standing in sprint mode the
        // bar drains, cools down and refills, and then it goes too.
        if (hideBarWhenFull && !isSprinting && sprintRemaining >= sprintDuration) AddBarAlpha(-3.0f * dt);
        rb->AddForce(change, ForceMode::VelocityChange);
        lastVelocityChange_ = change;
    }
    // The ray goes first because the button's offer depends on the item it finds. Both run even
    // when playerCanMove is false, so a player held in place can still interact.
    CastRayForGenericAction();
    UpdatePickDropButton();
}

void FirstPersonController::EnableSprint() {
    enableSprint = canSprint && !enableSprint;
}

void FirstPersonController::SetCanSprint(bool flag) {
    canSprint = flag;
    if (!canSprint) enableSprint = false;
}

void FirstPersonController::Jump() {
    if (isGrounded && rb) {
        // As an impulse, jumpPower is divided by the body's mass: a power of 5 gives a mass of 1
        // an upward speed of 5, and a mass of 2 a speed of 2.5.
        rb->AddForce({0.0f, jumpPower, 0.0f}, ForceMode::Impulse);
        isGrounded = false;
    }
    // A toggled crouch ends with the jump, while a held one lasts until its button is released.
    if (isCrouched && !holdToCrouch) Crouch();
}

// Toggles between standing and crouching. The walk speed is multiplied on the way down and divided
// on the way up, for example 5 to 2.5 and back to 5 with a reduction of 0.5, so speedReduction
// must not be zero and must not change while he is crouched.
void FirstPersonController::Crouch() {
    Transform& t = GetTransform();
    if (isCrouched) {
        t.SetLocalScale(originalScale);
        walkSpeed /= speedReduction;
        isCrouched = false;
    } else {
        // crouchHeight replaces the y scale outright; it is not a factor on the standing height.
        t.SetLocalScale({originalScale.x, crouchHeight, originalScale.z});
        walkSpeed *= speedReduction;
        isCrouched = true;
    }
}

void FirstPersonController::CheckGround() {
    const PhysicsWorld* physics = GetWorld().Get<PhysicsWorld>();
    if (!physics) {
        // With no physics world he counts as airborne, which also blocks jumping.
        isGrounded = false;
        return;
    }
    const Transform& t = GetTransform();
    Vec3 p = t.Position();
    // The ray starts half the y scale below the body's position and runs 0.75 further. At a scale
    // of 1 it reaches 1.25 below the position; crouched at 0.75 it reaches 0.375 + 0.75 = 1.125.
    Vec3 origin{p.x, p.y - 0.5f * t.LocalScale().y, p.z};
    Vec3 down = t.TransformDirection({0.0f, -1.0f, 0.0f});
    isGrounded = physics->Raycast(origin, down, 0.75f);
}

void FirstPersonController::HeadBob() {
    if (!joint) return;
    Transform& j = joint->GetTransform();
    const float dt = DeltaTime();
    if (isWalking) {
        // The rate is the sine's angular speed. With the defaults it is 10 + 7 = 17 when
        // sprinting, 10 * 0.5 = 5 when crouched and 10 when walking, where a full swing takes
        // about 0.63 s.
        float rate = isSprinting ? bobSpeed + sprintSpeed : isCrouched ? bobSpeed * speedReduction : bobSpeed;
        timer += dt * rate;
        j.SetLocalPosition(jointOriginalPos + std::sin(timer) * bobAmount);
    } else {
        // Restarting the phase makes the next walk begin at sin(0) = 0, the rest position;
        // meanwhile the joint eases back there instead of snapping.
        timer = 0.0f;
        Vec3 p = j.LocalPosition();
        float t = dt * bobSpeed;
        j.SetLocalPosition({Lerp(p.x, jointOriginalPos.x, t), Lerp(p.y, jointOriginalPos.y, t),
                            Lerp(p.z, jointOriginalPos.z, t)});
    }
}

float FirstPersonController::CameraFov() const {
    // Without a camera this answers fov and SetCameraFov does nothing, so the easing in Update
    // needs no checks of its own.
    return playerCamera ? playerCamera->fieldOfView : fov;
}

void FirstPersonController::SetCameraFov(float value) {
    if (playerCamera) playerCamera->fieldOfView = value;
}

void FirstPersonController::AddBarAlpha(float delta) {
    if (sprintBarCG) sprintBarCG->SetAlpha(std::clamp(sprintBarCG->Alpha() + delta, 0.0f, 1.0f));
}

// ---------------------------------------------------------------- interaction ray

void FirstPersonController::CastRayForGenericAction() {
    const PhysicsWorld* physics = GetWorld().Get<PhysicsWorld>();
    GamePlayEvents& events = GamePlayEvents::Of(GetWorld());
    // Cast for the interface's action button: with no interface listening there is nothing to offer.
    if (!physics || !playerCamera || !events.raySees.HasSubscribers()) return;
    const Transform& eye = playerCamera->GetTransform();
    RaycastHit hit;
    // A miss returns without touching itemInView_, so an item stays on offer after he looks away
    // into empty space, until the ray hits something else or ItemInView turns it down. Trigger
    // volumes count as hits.
    if (!physics->Raycast(eye.Position(), eye.Forward(), kReach, hit, layersToSee, QueryTriggers::Collide)) return;
    GameObject* seen = hit.object;
    // A hit on anything but a tagged item clears the stored item, which lets the button fall back
    // to dropping.
    itemInView_ = seen->CompareTag("pickableItem") ? seen->GetComponent<PickableItem>() : nullptr;
    events.raySees.Emit(*seen);
}

PickableItem* FirstPersonController::ItemInView() const {
    // The last hit may have been an item that has since been picked (it hides in the hand) or made
    // unpickable: neither is offered.
    PickableItem* item = itemInView_.Get();
    if (!item || !item->Object().ActiveInHierarchy() || !item->Object().CompareTag("pickableItem")) return nullptr;
    return item;
}

void FirstPersonController::UpdatePickDropButton() {
    GamePlayEvents& events = GamePlayEvents::Of(GetWorld());
    // While nobody listens, pickDropOffer_ is left as it was, so an offer that arises meanwhile
    // still counts as a change once a listener is there.
    if (!events.pickDropOffered.HasSubscribers()) return;
    PickDropOffer offer;
    offer.item = ItemInView();
    // Picking goes before dropping. A drop needs both a selection that has offered it and a live
    // selected item, so nothing can be dropped while a new item is still on its way.
    offer.kind = offer.item ? PickDropOffer::Pick : dropOffered_ && SelectedItem() ? PickDropOffer::Drop
                                                                                   : PickDropOffer::None;
    // This value takes part only in the comparison below: when playControlsShown changes, the
    // offer differs and the button is bound again even if kind and item are the same.
    offer.shown = events.playControlsShown;
    // Bound only when it changes: a press always acts on what the button showed, and nothing else
    // that binds it can be overwritten a step later.
    if (offer == pickDropOffer_) return;
    // Stored before anything is emitted, so a listener that leads back here with the same offer
    // finds no change and cannot start a loop.
    pickDropOffer_ = offer;
    // The callbacks outlive this call, so they carry Refs and test self when pressed; a null item
    // is turned away by PickItem.
    Ref<FirstPersonController> self(this);
    switch (offer.kind) {
        case PickDropOffer::Pick:
            events.pickDropOffered.Emit(
                [self, item = Ref<PickableItem>(offer.item)] {
                    if (self) self->PickItem(item.Get());
                },
                "Pick up");
            break;
        case PickDropOffer::Drop:
            events.pickDropOffered.Emit(
                [self] {
                    if (self) self->DropItem();
                },
                "Drop");
            break;
        case PickDropOffer::None:
            events.pickDropOffered.Emit({}, "");
            break;
    }
}

// ---------------------------------------------------------------- inventory

void FirstPersonController::PickItem(PickableItem* item) {
    // A fifth item, or one that may not be picked now, is refused without a word.
    if (!item || pickableItems.size() > 3 || !item->isPickable) return;
    item->PickItem();
    // Taken, it is out of view until the ray next finds it (dropped, it may land elsewhere).
    if (itemInView_.Get() == item) itemInView_ = nullptr;
    AddItemInInventory(item);
}

void FirstPersonController::AddItemInInventory(PickableItem* item) {
    pickableItems.emplace_back(item);
    // The newcomer's index is set before it arrives, which is how OnItemPicking later knows what
    // to select.
    itemIndex = static_cast<int>(pickableItems.size()) - 1;
    // The new item is selected when it arrives; until then there is nothing to drop.
    dropOffered_ = false;
    SetActive(InventoryPanel(), true);
    SetItemUI(itemIndex);
}

void FirstPersonController::SetItemUI(int index) {
    Log::Info("ItemIndex: " + std::to_string(index));
    if (index < 0 || index >= static_cast<int>(pickableItems.size())) return;
    PickableItem* item = pickableItems[static_cast<size_t>(index)].Get();
    Sprite icon;
    if (inventory && !inventory->inventoryItems.empty()) {
        // The first icon stands in for a kind with no entry of its own. The loop does not stop at
        // a match, so if a kind is listed twice the later entry wins.
        icon = inventory->inventoryItems.front().itemIcon;
        for (const InventoryItem& entry : inventory->inventoryItems) {
            if (item && entry.itemType == item->itemType) icon = entry.itemIcon;
        }
    }
    if (Image* image = GetCurrentItemBtnImageComponent(index)) {
        image->SetSprite(icon);
        // The image sits on the button's own object, so this shows the button as well. Callers
        // that want a single button visible have to hide the others afterwards.
        image->Object().SetActive(true);
    }
}

Image* FirstPersonController::GetCurrentItemBtnImageComponent(int index) const {
    const Ref<Button>* buttons[] = {&item1Btn, &item2Btn, &item3Btn, &item4Btn};
    // An index outside 0 to 3 falls back to the first button, which keeps the array access in
    // bounds.
    const Ref<Button>& button = index >= 0 && index < 4 ? *buttons[index] : item1Btn;
    return button ? button->Object().GetComponent<Image>() : nullptr;
}

void FirstPersonController::SetItemButtonsActive(bool active) {
    for (const Ref<Button>* b : {&item1Btn, &item2Btn, &item3Btn, &item4Btn}) {
        if (*b) (*b)->Object().SetActive(active);
    }
}

void FirstPersonController::UnselectAllItemsInInventory() {
    SetItemButtonsActive(false);
}

void FirstPersonController::HideAllItemsBtn() {
    SetItemButtonsActive(false);
}

GameObject* FirstPersonController::InventoryPanel() const {
    // The panel is found as the parent of the first button, so that button has to stay a direct
    // child of it.
    return item1Btn ? item1Btn->Object().Parent() : nullptr;
}

void FirstPersonController::SelectItemInInventory(int index) {
    if (index < 0 || static_cast<int>(pickableItems.size()) < index + 1) return;
    itemIndex = index;
    // All four buttons go dark before the chosen one is lit, so the strip shows just the
    // selection.
    UnselectAllItemsInInventory();
    const Ref<Button>* buttons[] = {&item1Btn, &item2Btn, &item3Btn, &item4Btn};
    if (index < 4 && *buttons[index]) (*buttons[index])->Object().SetActive(true);
    dropOffered_ = true;
    // Rebinds at once, so the drop offer does not wait for the next physics step.
    UpdatePickDropButton();
}

void FirstPersonController::OnItemPicking() {
    // Arrived, it hides in the hand: the ray may have seen it on its way in, and must not offer it
    // again when it is dropped before the ray next hits anything.
    for (const Ref<PickableItem>& carried : pickableItems) {
        if (carried.Get() == itemInView_.Get()) itemInView_ = nullptr;
    }
    SelectItemInInventory(itemIndex);
    // Fired after the selection, so listeners already find the new state in ItemIndex().
    onItemPicking.Invoke();
}

PickableItem* FirstPersonController::SelectedItem() const {
    // The bounds test matters in normal play: itemIndex starts at 0 with an empty list, and after
    // the last entry is removed it points one past the end until the strip is re-laid.
    if (itemIndex < 0 || itemIndex >= static_cast<int>(pickableItems.size())) return nullptr;
    return pickableItems[static_cast<size_t>(itemIndex)].Get();
}

bool FirstPersonController::HandIsEmpty() const {
    // Looks at the hand's children and not at the list, so the two can disagree. With no
    // handTransform the hand counts as empty and every drop is refused.
    return !handTransform || handTransform->ChildCount() == 0;
}

void FirstPersonController::DropItem() {
    if (HandIsEmpty()) {
        Log::Info("No Item in Hand");
        return;
    }
    PickableItem* item = SelectedItem();
    if (!item) return;
    // Cleared first; if an item remains, re-laying the strip selects it and sets the flag again.
    dropOffered_ = false;
    item->DropItem();
    RemoveItemFromInventory();
    RelayStripAfterRemoval();
    // Needed for the case where the last item left: nothing is selected then, so
    // SelectItemInInventory has not rebound the button.
    UpdatePickDropButton();
}

// Erases the selected entry but leaves itemIndex alone, because RelayStripAfterRemoval works out
// the next selection from the old position.
void FirstPersonController::RemoveItemFromInventory() {
    if (itemIndex >= 0 && itemIndex < static_cast<int>(pickableItems.size()))
        pickableItems.erase(pickableItems.begin() + itemIndex);
    if (IsInventoryEmpty()) SetActive(InventoryPanel(), false);
}

void FirstPersonController::RelayStripAfterRemoval() {
    HideAllItemsBtn();
    // Entries behind the freed slot have moved up by one, so each button gets its icon anew.
    // SetItemUI also shows the buttons, hence the second hiding below.
    for (int i = 0; i < static_cast<int>(pickableItems.size()); ++i) SetItemUI(i);
    // The selection stays in place: the item that moved up into the freed slot, or the new last item
    // when the last one left. An empty inventory selects nothing.
    const int count = static_cast<int>(pickableItems.size());
    // Dropping index 1 of three leaves two entries and min(1, 1) = 1, the item that moved up.
    // Dropping index 2 of three gives min(2, 1) = 1, the new last one. With none left the result
    // is -1.
    const int next = std::min(itemIndex, count - 1);
    HideAllItemsBtn();
    if (next >= 0) SelectItemInInventory(next);
}

// Moves itemIndex without redrawing the strip or rebinding the button, and leaves it unchanged
// when no kind matches. SetAnimatedItemTarget and DropAnimatedItem act on the selection, so this
// has to be called before them.
void FirstPersonController::SetAnimatedItemToDrop(std::string itemName) {
    if (HandIsEmpty()) return;
    for (size_t i = 0; i < pickableItems.size(); ++i) {
        PickableItem* item = pickableItems[i].Get();
        if (item && ItemCategoryName(item->itemType) == itemName) itemIndex = static_cast<int>(i);
    }
}

void FirstPersonController::SetAnimatedItemTarget(GameObject* target) {
    if (HandIsEmpty()) return;
    PickableItem* item = SelectedItem();
    if (!item || !target) return;
    // An item without a CurveMovement is passed over and gets no target.
    if (auto* curve = item->Object().GetComponent<CurveMovement>()) curve->SetTarget(target);
}

void FirstPersonController::DropAnimatedItem() {
    if (HandIsEmpty()) {
        Log::Info("No Item in Hand");
        return;
    }
    PickableItem* item = SelectedItem();
    if (!item) return;
    dropOffered_ = false;
    // The ray and ItemInView both test the tag, so without it the item handed over is not offered
    // for picking again.
    item->Object().SetTag("Untagged");
    item->CurveMovementToTarget();
    // Must come after the last use of the selection, since SelectedItem would name a different
    // entry once this one is erased. The remaining steps match those of DropItem.
    RemoveItemFromInventory();
    RelayStripAfterRemoval();
    UpdatePickDropButton();
}

// ---------------------------------------------------------------- registration

void FirstPersonController::Register(TypeBuilder<FirstPersonController>& type) {
    type.Field("playerCamera", &FirstPersonController::playerCamera);
    type.Field("fov", &FirstPersonController::fov);
    type.Field("invertCamera", &FirstPersonController::invertCamera);
    type.Field("cameraCanMove", &FirstPersonController::cameraCanMove);
    type.Field("mouseSensitivity", &FirstPersonController::mouseSensitivity);
    type.Field("maxLookAngle", &FirstPersonController::maxLookAngle);
    type.Field("lockCursor", &FirstPersonController::lockCursor);
    type.Field("crosshair", &FirstPersonController::crosshair);
    type.Field("crosshairImage", &FirstPersonController::crosshairImage);
    type.Field("crosshairColor", &FirstPersonController::crosshairColor);
    type.Field("enableZoom", &FirstPersonController::enableZoom);
    type.Field("holdToZoom", &FirstPersonController::holdToZoom);
    type.Field("zoomKey", &FirstPersonController::zoomKey);
    type.Field("zoomFOV", &FirstPersonController::zoomFOV);
    type.Field("zoomStepTime", &FirstPersonController::zoomStepTime);
    type.Field("playerCanMove", &FirstPersonController::playerCanMove);
    // Crouch scales this field in place, so at run time it can differ from the configured value;
    // the same holds for sprintCooldown, which Update counts down.
    type.Field("walkSpeed", &FirstPersonController::walkSpeed);
    type.Field("maxVelocityChange", &FirstPersonController::maxVelocityChange);
    type.Field("enableSprint", &FirstPersonController::enableSprint);
    type.Field("canSprint", &FirstPersonController::canSprint);
    type.Field("unlimitedSprint", &FirstPersonController::unlimitedSprint);
    type.Field("sprintKey", &FirstPersonController::sprintKey);
    type.Field("sprintSpeed", &FirstPersonController::sprintSpeed);
    type.Field("sprintDuration", &FirstPersonController::sprintDuration);
    type.Field("sprintCooldown", &FirstPersonController::sprintCooldown);
    type.Field("sprintFOV", &FirstPersonController::sprintFOV);
    type.Field("sprintFOVStepTime", &FirstPersonController::sprintFOVStepTime);
    type.Field("useSprintBar", &FirstPersonController::useSprintBar);
    type.Field("hideBarWhenFull", &FirstPersonController::hideBarWhenFull);
    type.Field("sprintBarBG", &FirstPersonController::sprintBarBG);
    type.Field("sprintBar", &FirstPersonController::sprintBar);
    type.Field("sprintBarWidthPercent", &FirstPersonController::sprintBarWidthPercent);
    type.Field("sprintBarHeightPercent", &FirstPersonController::sprintBarHeightPercent);
    type.Field("enableJump", &FirstPersonController::enableJump);
    type.Field("jumpKey", &FirstPersonController::jumpKey);
    type.Field("jumpPower", &FirstPersonController::jumpPower);
    type.Field("enableCrouch", &FirstPersonController::enableCrouch);
    type.Field("holdToCrouch", &FirstPersonController::holdToCrouch);
    type.Field("crouchKey", &FirstPersonController::crouchKey);
    type.Field("crouchHeight", &FirstPersonController::crouchHeight);
    type.Field("speedReduction", &FirstPersonController::speedReduction);
    type.Field("enableHeadBob", &FirstPersonController::enableHeadBob);
    type.Field("joint", &FirstPersonController::joint);
    type.Field("bobSpeed", &FirstPersonController::bobSpeed);
    type.Field("bobAmount", &FirstPersonController::bobAmount);
    type.Field("inventory", &FirstPersonController::inventory);
    type.Field("handTransform", &FirstPersonController::handTransform);
    // Registered although Start replaces it, so a configured value does not survive the start.
    type.Field("layersToSee", &FirstPersonController::layersToSee);
    type.Field("item1Btn", &FirstPersonController::item1Btn);
    type.Field("item2Btn", &FirstPersonController::item2Btn);
    type.Field("item3Btn", &FirstPersonController::item3Btn);
    type.Field("item4Btn", &FirstPersonController::item4Btn);
    type.Field("onItemPicking", &FirstPersonController::onItemPicking);
    // The operations cover sprint mode, selection and the scripted hand-over. Jump and Crouch stay
    // private and follow the input, and DropItem is reached through the button's callback.
    type.Operation("EnableSprint", &FirstPersonController::EnableSprint);
    type.Operation("SetCanSprint", &FirstPersonController::SetCanSprint);
    type.Operation("SelectItemInInventory", &FirstPersonController::SelectItemInInventory);
    type.Operation("SetAnimatedItemToDrop", &FirstPersonController::SetAnimatedItemToDrop);
    type.Operation("SetAnimatedItemTarget", &FirstPersonController::SetAnimatedItemTarget);
    type.Operation("DropAnimatedItem", &FirstPersonController::DropAnimatedItem);
    type.Operation("OnItemPicking", &FirstPersonController::OnItemPicking);
}

}  // namespace tiptoe
