/*
 * Polls the input system once per frame and turns keys, mouse clicks and pad buttons into presses
 * of the on-screen buttons, so both ways of playing run the same listeners. Update first settles
 * the touch widgets and whether play is on, then the pointer capture, then Escape, and only then
 * the play keys. That order matters, because Escape must still work on the pause screen while the
 * play keys must not.
 */
#include "game/ui/DesktopControls.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/LocalAdNetwork.h"
#include "engine/ui/Button.h"
#include "game/core/LevelFlow.h"
#include "game/player/FirstPersonController.h"
#include "game/ui/GamePlayUIManager.h"
#include "game/ui/LoadingScript.h"

namespace tiptoe {

namespace {

bool Shown(const GameObject* object) {
    return object && object->ActiveInHierarchy();
}
// Lets a Ref be tested like a plain pointer; an empty one counts as hidden.
template <class T>
bool Shown(const Ref<T>& object) {
    return Shown(object.Get());
}

// Maps by offset from JoystickButton0, so GamepadButton values must follow the same order as the
// joystick key codes.
KeyCode PadKey(GamepadButton button) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + static_cast<int>(button));
}

}  // namespace

// The result is true only when the button was visible and accepted the press; the left click in
// Update relies on it to choose its second target.
bool DesktopControls::PressIfShown(Button* button) {
    return button && button->Object().ActiveInHierarchy() && button->Press();
}

void DesktopControls::ShowTouchControls(bool show) {
    // decided_ forces the first call through. Otherwise a first frame with show true would match
    // the initial touchShown_ and leave the widgets unset. Later calls act only on a change.
    if (decided_ && show == touchShown_) return;
    decided_ = true;
    touchShown_ = show;
    for (const Ref<GameObject>& widget : touchOnly) {
        if (widget) widget->SetActive(show);
    }
}

void DesktopControls::Update() {
    InputSystem* input = GetWorld().Get<InputSystem>();
    LevelFlow* flow = LevelFlow::Of(GetWorld());
    if (!input || !flow) return;
    ShowTouchControls(input->TouchSeen());
    GamePlayUIManager* ui = flow->Interface();
    FirstPersonController* player = flow->Husband();
    const bool panel =
        ui && (Shown(ui->pauseScreen) || Shown(ui->objectiveScreen) || Shown(ui->gameCompleteScreen) ||
               Shown(ui->gameOverScreen) || Shown(ui->largeCrossPromotionPanel) ||
               (ui->loadingScreen && Shown(&ui->loadingScreen->Object())) ||
               // A reward video over the play (the distraction) needs the pointer for its
               // close button, and play keys must not act behind it.
               LocalAdNetwork::Of(GetWorld()).Showing().has_value());
    const bool playing =
        flow->IsGameReadyToPlay() && player && player->Object().ActiveInHierarchy() && !panel;
    // Set on each frame from the state just computed, so opening a panel frees the pointer without
    // the panel doing anything.
    input->SetCursorLocked(playing);

    // Tested before the playing check so that it can also resume. It ends the frame's handling
    // even when neither case applies, as on the objective screen.
    if (ui && input->GetKeyDown(KeyCode::Escape)) {
        if (playing) {
            ui->PauseBtnClick();
        } else if (Shown(ui->pauseScreen)) {
            // Choice 0 is resume, the same call as the pause screen's own button.
            ui->PauseScreenBtnClicked(0);
        }
        return;
    }
    if (!playing || !ui) return;

    if (input->GetKeyDown(KeyCode::E) || input->GetKeyDown(PadKey(GamepadButton::Y)))
        PressIfShown(ui->pickAndDropBtn.Get());
    if (input->GetKeyDown(KeyCode::F) || input->GetKeyDown(PadKey(GamepadButton::RightShoulder)))
        PressIfShown(ui->actionBtn.Get());
    // The action button gets the click only when the pick-and-drop press did not go through, so
    // one click never works both.
    if (input->GetKeyDown(KeyCode::Mouse0) && !PressIfShown(ui->pickAndDropBtn.Get()))
        PressIfShown(ui->actionBtn.Get());
    // The distraction's video button: the captured pointer cannot reach it.
    if (input->GetKeyDown(KeyCode::V) && ui->videoBtnToDistractWife)
        PressIfShown(ui->videoBtnToDistractWife->GetComponent<Button>());
    for (int slot = 0; slot < 4; ++slot) {
        // Slots count from 0 and keys from 1: slot 2 is Alpha1 + 2, the 3 key.
        if (input->GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + slot)))
            player->SelectItemInInventory(slot);
    }
    if ((input->GetKeyDown(KeyCode::Q) || input->GetKeyDown(PadKey(GamepadButton::LeftShoulder))) &&
        !player->pickableItems.empty()) {
        // Selecting binds the pick-and-drop button to dropping the selected item.
        player->SelectItemInInventory(player->ItemIndex());
        PressIfShown(ui->pickAndDropBtn.Get());
    }
    // Sprint mode while Shift (or the left stick) is held.
    for (KeyCode key : {KeyCode::LeftShift, KeyCode::RightShift, PadKey(GamepadButton::LeftStick)}) {
        // Written on press and release, not on each frame, so a sprint mode set elsewhere in
        // between is left standing.
        if (input->GetKeyDown(key)) player->enableSprint = true;
        if (input->GetKeyUp(key)) player->enableSprint = false;
    }
}

void DesktopControls::Register(TypeBuilder<DesktopControls>& type) {
    type.Field("touchOnly", &DesktopControls::touchOnly);
}

}  // namespace tiptoe
