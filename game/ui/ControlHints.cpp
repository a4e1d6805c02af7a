/*
 * Shows one control hint at a time and takes it down again. Each LateUpdate either watches the
 * hint that is up, or, when none is, looks for the next one, first among the requests queued in
 * asked_ and then in the hints list. Show stores a snapshot of the player in before_, and Taken
 * compares the live player with it, so the snapshot has to be made at the moment the hint goes up.
 * A hint enters shown_ when it appears and is not taken out again, which keeps it from coming
 * back. Timer, taken action, interrupted play and disabling all end in Hide, which resets the
 * shared state.
 */
#include "game/ui/ControlHints.h"

#include <algorithm>
#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/LevelFlow.h"
#include "game/player/FirstPersonController.h"
#include "game/player/PickableItem.h"
#include "game/ui/GamePlayUIManager.h"
#include "game/world/GenericAction.h"
#include "game/world/GenericActionListener.h"

namespace tiptoe {

namespace {

/// The words of one hint on each device (the keys of the README's controls table); empty where the
/// device has no control for it.
struct HintWords {
    const char* action;
    // LateUpdate indexes this with the integer value of InputDevice, so the three entries must
    // stay in the order of that enum.
    std::array<const char*, 3> byDevice;  // keyboard and mouse, gamepad, touch
};

// An empty entry skips the hint without marking it shown. With two items carried and the gamepad
// used last, "select" stays quiet, but it can still appear once the player touches the keyboard.
constexpr HintWords kWords[] = {
    {"pickUp", {"Press E or click to pick it up", "Press Y to pick it up", "Tap the blue button to pick it up"}},
    {"use", {"Press F to use it", "Press the right shoulder button to use it", "Tap the green button to use it"}},
    {"drop", {"Press Q to drop the item", "Press the left shoulder button to drop the item",
              "Tap the blue button to drop the item"}},
    {"select", {"Press 1 to 4 to choose a carried item", "", "Tap an item's slot to choose it"}},
    {"crouch", {"Hold C or Ctrl to crouch", "Hold X to crouch", "Hold the Crouch button to crouch"}},
    {"jump", {"Press Space to jump", "Press A to jump", "Tap Jump to jump"}},
    {"sprint", {"Hold Shift to sprint", "Press the left stick in to sprint", "Tap Sprint to run"}},
};

// Matches the exact, case-sensitive name. The returned pointer goes into the constant table, so it
// stays valid; an unknown name gives null, which callers must test.
const HintWords* WordsOf(const std::string& action) {
    for (const HintWords& w : kWords) {
        if (action == w.action) return &w;
    }
    return nullptr;
}

bool Shown(const GameObject* object) {
    return object && object->ActiveInHierarchy();
}

bool Contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

FirstPersonController* Player(const World& world) {
    LevelFlow* flow = LevelFlow::Of(world);
    return flow ? flow->Husband() : nullptr;
}

GamePlayUIManager* Ui(const World& world) {
    LevelFlow* flow = LevelFlow::Of(world);
    return flow ? flow->Interface() : nullptr;
}

template <class T>
bool ButtonShown(const Ref<T>& button) {
    return button && Shown(&button->Object());
}

}  // namespace

void ControlHints::Awake() {
    // An unknown name is reported but stays in the list. It does no harm there, because
    // LateUpdate's look-up finds no words for it and passes on.
    for (const std::string& action : hints) {
        if (!WordsOf(action)) {
            Log::Warning("ControlHints on '" + Object().Name() + "': hints lists '" + action +
                         "', which is none of pickUp, use, drop, select, crouch, jump, sprint");
        }
    }
}

void ControlHints::ShowHint(std::string action) {
    if (!WordsOf(action)) {
        Log::Warning("ControlHints on '" + Object().Name() + "': ShowHint(\"" + action + "\") names no hint");
        return;
    }
    // A request that has been shown or is already waiting is dropped, so a trigger that fires
    // repeatedly queues one entry. Nothing appears from here: LateUpdate shows it when no other
    // hint is up and play is on.
    if (!Contains(shown_, action) && !Contains(asked_, action)) asked_.push_back(std::move(action));
}

bool ControlHints::Playing() const {
    LevelFlow* flow = LevelFlow::Of(GetWorld());
    FirstPersonController* player = Player(GetWorld());
    return flow && flow->IsGameReadyToPlay() && player && player->IsActiveAndEnabled();
}

GameObject* ControlHints::LookedAt() const {
    FirstPersonController* player = Player(GetWorld());
    const PhysicsWorld* physics = GetWorld().Get<PhysicsWorld>();
    if (!player || !player->playerCamera || !physics) return nullptr;
    // The same ray the husband casts, so a hint names what his buttons offer.
    const Transform& eye = player->playerCamera->GetTransform();
    RaycastHit hit;
    // Triggers are included, so the ray can also end on a trigger collider, and the player's own
    // layer mask decides what it can hit.
    if (!physics->Raycast(eye.Position(), eye.Forward(), FirstPersonController::kReach, hit, player->layersToSee,
                          QueryTriggers::Collide))
        return nullptr;
    return hit.object;
}

GenericAction* ControlHints::StandingIn() const {
    FirstPersonController* player = Player(GetWorld());
    const PhysicsWorld* physics = GetWorld().Get<PhysicsWorld>();
    if (!player || !physics) return nullptr;
    // A small sphere at the player's position finds the colliders he is inside. Where several
    // volumes qualify, the first one in the physics result wins.
    for (Collider* c : physics->OverlapSphere(player->GetTransform().Position(), 0.1f, kAllLayers, QueryTriggers::Collide)) {
        GenericAction* volume = c->isTrigger() ? c->Object().GetComponent<GenericAction>() : nullptr;
        // Volumes with autoAction set are passed over, since no button press is needed there and a
        // "use" hint would mislead.
        if (volume && volume->IsActiveAndEnabled() && !volume->autoAction && volume->Counts(player->Object())) return volume;
    }
    return nullptr;
}

// A looked-at action point takes precedence over a volume he stands in. The hook is a raw pointer
// into a component, so owner is filled with that component alongside it; when null is returned,
// owner is left as it was.
EventHook* ControlHints::OfferedActionHook(Ref<Component>& owner) const {
    if (GameObject* seen = LookedAt(); seen && seen->CompareTag("genericAction")) {
        if (auto* point = seen->GetComponent<GenericActionListener>()) {
            owner = Ref<Component>(point);
            return &point->onDoingAction;
        }
    }
    if (GenericAction* volume = StandingIn()) {
        owner = Ref<Component>(volume);
        return &volume->onDoingAction;
    }
    return nullptr;
}

bool ControlHints::Offered(const std::string& action) const {
    FirstPersonController* player = Player(GetWorld());
    GamePlayUIManager* ui = Ui(GetWorld());
    if (!player || !ui) return false;
    // Counted once for the rules below: picking up needs a free place among four, dropping needs
    // at least one item, and choosing needs two.
    const size_t carried = player->pickableItems.size();
    if (action == "pickUp" || action == "drop" || action == "use") {
        GameObject* seen = LookedAt();
        const bool seesItem = seen && seen->CompareTag("pickableItem");
        if (action == "pickUp") {
            const PickableItem* item = seesItem ? seen->GetComponent<PickableItem>() : nullptr;
            return ButtonShown(ui->pickAndDropBtn) && item && item->isPickable && carried < 4;
        }
        // The same button picks up and drops, so while he looks at an item its press would not
        // mean dropping and the hint waits.
        if (action == "drop") return ButtonShown(ui->pickAndDropBtn) && carried > 0 && !seesItem;
        // The button alone is not enough: an action volume binds it when the level starts, wherever he is.
        Ref<Component> owner;
        return ButtonShown(ui->actionBtn) && OfferedActionHook(owner);
    }
    if (action == "select") return carried >= 2;
    // Asked for by the level: possible as soon as he can move.
    return true;
}

// Tells whether the action happened by comparing with the snapshot from Show. For example, with
// one item carried when "pickUp" appeared, a count of two means it was taken. Without a player it
// answers false, and the hint is left to the timer or to the end of play.
bool ControlHints::Taken() const {
    FirstPersonController* player = Player(GetWorld());
    if (!player) return false;
    const size_t carried = player->pickableItems.size();
    if (current_ == "pickUp") return carried > before_.carried;
    if (current_ == "drop") return carried < before_.carried;
    if (current_ == "use") return used_;
    // Falling below two items also ends this hint, because there is nothing left to choose
    // between.
    if (current_ == "select") return player->ItemIndex() != before_.itemIndex || carried < 2;
    // A change in either direction counts, so standing up takes the hint if he was crouched when
    // it appeared.
    if (current_ == "crouch") return player->IsCrouched() != before_.crouched;
    // Being in the air counts only if he stood on the ground when the hint went up; otherwise a
    // hint shown in mid-air would vanish at once.
    if (current_ == "jump") return before_.grounded && !player->IsGrounded();
    if (current_ == "sprint") return player->enableSprint != before_.sprintMode;
    return false;
}

GameObject* ControlHints::Box() const {
    if (hintBox) return hintBox.Get();
    GamePlayUIManager* ui = Ui(GetWorld());
    return ui ? ui->notification.Get() : nullptr;
}

// Text on the box itself is preferred to text on its first child. Null is a normal result, and
// callers then still open or close the box without touching words.
Text* ControlHints::BoxText() const {
    GameObject* box = Box();
    if (!box) return nullptr;
    if (Text* own = box->GetComponent<Text>()) return own;
    GameObject* child = box->Child(0);
    return child ? child->GetComponent<Text>() : nullptr;
}

// Call this only after Offered has returned true in the same frame: the player is used below
// without a null test, and Offered is what establishes that he exists.
void ControlHints::Show(std::string action, const std::string& words) {
    FirstPersonController* player = Player(GetWorld());
    current_ = action;
    words_ = words;
    shown_.push_back(action);
    // `action` is a copy: it may have come from the list it leaves here.
    asked_.erase(std::remove(asked_.begin(), asked_.end(), action), asked_.end());
    // The values follow the declaration order of Before, so a field added or moved there has to be
    // matched here.
    before_ = Before{player->pickableItems.size(), player->ItemIndex(), player->IsCrouched(), player->IsGrounded(),
                     player->enableSprint};
    // Cleared before connecting, so a use seen during an earlier hint cannot count for this one.
    used_ = false;
    if (action == "use") {
        // Whichever device presses the action button, the point's own hook tells that it was used.
        usedHook_ = OfferedActionHook(usedOwner_);
        if (usedHook_) usedListener_ = usedHook_->Connect([this] { used_ = true; });
    }
    if (Text* text = BoxText()) text->SetText(words);
    if (GameObject* box = Box()) box->SetActive(true);
    // The handle is kept so Hide can cancel the wait. If a hint with 5 seconds were taken after 2
    // and its timer ran on, it would cut the next hint short 3 seconds later.
    timer_ = StartRoutine(HideLater());
}

Routine ControlHints::HideLater() {
    co_await WaitSeconds{hintSeconds};
    // The handle is dropped first, so Hide does not try to stop the very routine it is being
    // called from.
    timer_ = {};
    Hide();
}

void ControlHints::Hide() {
    // LateUpdate calls this on each frame without play, so with no hint up it must leave the box
    // alone.
    if (current_.empty()) return;
    if (timer_) StopRoutine(timer_);
    timer_ = {};
    usedListener_.Reset();
    usedOwner_ = {};
    usedHook_ = nullptr;
    Text* text = BoxText();
    // The box may have been given to another message since (a level's notification): leave that up.
    if (GameObject* box = Box(); box && (!text || text->GetText() == words_)) box->SetActive(false);
    // words_ had to last until the comparison above. An empty current_ is what tells LateUpdate
    // that the place is free.
    current_.clear();
    words_.clear();
}

// LateUpdate no longer runs once the component is disabled, so the hint is taken down here.
void ControlHints::OnDisable() {
    Hide();
}

void ControlHints::LateUpdate() {
    if (!Playing()) {
        // Cut scenes, panels and the pause take the screen; a hint cut short there is not shown again.
        Hide();
        return;
    }
    const InputSystem* input = GetWorld().Get<InputSystem>();
    // Without an input system the keyboard and mouse wording is used. The number indexes byDevice
    // directly, so a device value beyond 2 would read outside the array.
    const int device = static_cast<int>(input ? input->LastDevice() : InputDevice::KeyboardMouse);
    if (!current_.empty()) {
        if (Taken()) {
            // The look-up cannot fail here: current_ is set only by Show, which tryShow calls
            // after finding the name in the table.
            Hide();
        } else if (const std::string words = WordsOf(current_)->byDevice[device]; !words.empty() && words != words_) {
            // He picked up another device while it shows: name that one's button.
            if (Text* text = BoxText(); text && text->GetText() == words_) text->SetText(words);
            // Updated even when the box holds another message, so the device change is handled
            // once and not again on the next frame.
            words_ = words;
        }
        // Also reached right after Hide, so the next hint is looked for one frame later.
        return;
    }
    // The cheap tests come before Offered, which may cast a ray. A failed test changes nothing, so
    // the same action is tried again next frame.
    auto tryShow = [&](const std::string& action) {
        const HintWords* words = WordsOf(action);
        if (!words || Contains(shown_, action) || !*words->byDevice[device] || !Offered(action)) return false;
        Show(action, words->byDevice[device]);
        return true;
    };
    // The loop must end as soon as a hint is shown: Show erases the entry from asked_, which
    // invalidates the iterators in use here.
    for (const std::string& action : asked_) {
        if (tryShow(action)) return;
    }
    // List order is priority: when several actions become possible together, the earliest entry
    // not yet shown wins.
    for (const std::string& action : hints) {
        if (tryShow(action)) return;
    }
}

void ControlHints::Register(TypeBuilder<ControlHints>& type) {
    type.Field("hints", &ControlHints::hints);
    type.Field("hintSeconds", &ControlHints::hintSeconds);
    type.Field("hintBox", &ControlHints::hintBox);
    type.Operation("ShowHint", &ControlHints::ShowHint);
}

}  // namespace tiptoe
