/*
 * Drives the game-play interface: it shows and hides screens, binds the two context buttons and
 * carries the player through pause, retry and scene changes. Awake subscribes to the world's
 * events, through which other code offers button actions, alerts and fades without calling this
 * class. Two pieces of remembered state need care: paused_ holds what the pause switched off until
 * Resume, and hidden_ holds which optional widgets ShowPlayControls took away. playControlsShown_
 * ties these together, since a button bound while the controls are hidden must stay hidden. Scene
 * changes go through OpenScene.
 */
#include "game/ui/GamePlayUIManager.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Utf8.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/core/GamePlayEvents.h"
#include "game/core/LevelFlow.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/core/SoundController.h"
#include "game/player/FirstPersonController.h"
#include "game/ui/ImageFader.h"
#include "game/ui/LoadingScript.h"
#include "game/world/GenericActionListener.h"

namespace tiptoe {

namespace {
using Prefs = PlayerPrefsHandler;

// An empty reference is ignored, so a scene may leave out widgets without each caller testing for
// them.
void SetActive(const Ref<GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

/// The text widget on the first child of `box`.
Text* FirstChildText(const Ref<GameObject>& box) {
    GameObject* child = box ? box->Child(0) : nullptr;
    return child ? child->GetComponent<Text>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- what the others publish

void GamePlayUIManager::Awake() {
    GamePlayEvents& events = GamePlayEvents::Of(GetWorld());
    // A World keeps its events from one game-play scene to the next: this interface starts them afresh.
    events.playControlsShown = playControlsShown_;
    // The handlers capture this, so their subscriptions are kept in members instead of being
    // discarded.
    alertChanged_ = events.alertChanged.Connect([this](bool alerted) { SetActive(wifeAlertUI, alerted); });
    raySees_ = events.raySees.Connect([this](GameObject& seen) {
        if (seen.CompareTag("genericAction")) {
            // Held as a Ref and tested again at the press, because the object may be gone between
            // being seen and being used.
            Ref<GenericActionListener> listener(seen.GetComponent<GenericActionListener>());
            AddGenericActionListener([listener] {
                if (listener) listener->DoAction();
            });
        } else {
            // Seeing anything without the tag withdraws the action button, so it cannot work a
            // point he has looked away from.
            RemoveGenericActionListener();
        }
    });
    pickDropOffered_ = events.pickDropOffered.Connect([this](const std::function<void()>& press,
                                                             const std::string& label) {
        // An empty function is the signal that the offer has ended; the label is set only with a
        // real offer.
        if (press) {
            AddPickDropActionListener(press);
            SetPickDropLabel(label);
        } else {
            RemovePickDropActionListener();
        }
    });
    // Shares the action button with the ray handler above. There is one subscription for both, so
    // the latest offer or withdrawal decides what the button does.
    actionOffered_ = events.actionOffered.Connect([this](const std::function<void()>& press) {
        if (press) {
            AddGenericActionListener(press);
        } else {
            RemoveGenericActionListener();
        }
    });
    fadeRequested_ = events.fadeRequested.Connect([this](bool shown) {
        if (shown) {
            ShowFadingPanel();
        } else if (fadingPanel) {
            fadingPanel->FadeOut(1.0f);
        }
    });
}

LevelFlow* GamePlayUIManager::Flow() const {
    return LevelFlow::Of(GetWorld());
}

// Keeps the member that Bind reads and the copy in the world's events equal. Change the flag
// through here, or the two drift apart.
void GamePlayUIManager::SetPlayControlsShown(bool shown) {
    playControlsShown_ = shown;
    GamePlayEvents::Of(GetWorld()).playControlsShown = shown;
}

// ---------------------------------------------------------------- objective

void GamePlayUIManager::ShowObjectives() {
    int mode = Prefs::CurrentMode();
    int level = Prefs::CurrentLevel();
    LevelFlow* flow = Flow();
    // Empty both when there is no flow and when the catalogue has no text; the two cases are
    // treated alike below.
    std::optional<std::string> text = flow ? flow->LevelObjective(mode, level) : std::nullopt;
    std::string objective;
    if (text) {
        objective = *text;
    } else {
        // Without a text the screen still opens, so the player can press OK and play.
        Log::Warning("GamePlayUIManager: the texts catalogue has no objective for mode " +
                     std::to_string(mode) + " level " + std::to_string(level));
    }
    // An earlier typewriter must stop first, or two routines would mix their characters in the
    // same text.
    StopRoutine(typewriter_);
    typewriter_ = StartRoutine(TypeObjective(std::move(objective)));
}

Routine GamePlayUIManager::TypeObjective(std::string objective) {
    SetActive(objectiveScreen, true);
    // One character at a time; a character outside the basic plane counts as two, as in UTF-16.
    for (size_t i = 0; i < objective.size();) {
        // Takes a whole UTF-8 sequence, so no half character is ever shown: "é" is 2 bytes and
        // waits 0.03 s, an emoji of 4 bytes waits 0.06 s in all.
        size_t n = Utf8SequenceLength(objective, i);
        if (objectiveText) objectiveText->SetText(objectiveText->GetText() + objective.substr(i, n));
        i += n;
        co_await WaitSeconds{0.03f};
        if (n == 4) co_await WaitSeconds{0.03f};
    }
}

void GamePlayUIManager::OkBtnClicked() {
    SetActive(objectiveScreen, false);
    SetActive(radarArrows, true);
    if (LevelFlow* flow = Flow()) flow->GameStart();
    // Without this an early OK would leave the routine adding characters behind the closed screen.
    StopRoutine(typewriter_);
}

// ---------------------------------------------------------------- pause and end screens

void GamePlayUIManager::PlayClick() {
    if (SoundController::instance()) SoundController::instance()->PlayBtnClickSound();
}

void GamePlayUIManager::MuteGamePlayMusic() {
    if (SoundController::instance()) SoundController::instance()->MuteGamePlayBackgroundMusic();
}

// The listener's pause is the reverse of the saved switch, so leaving the pause screen does not
// turn sound on for a player who had switched it off.
void GamePlayUIManager::ApplySoundSwitchToListener() {
    AudioListener::SetPause(!Prefs::GetBool("Sound"));
}

namespace {
// Reads the object's own flag, not its visibility under its parents, because that flag is what
// Resume writes back.
bool ActiveSelf(const Ref<GameObject>& object) {
    return object && object->ActiveSelf();
}
GameObject* PlayerObject(const LevelFlow& flow) {
    FirstPersonController* husband = flow.Husband();
    return husband ? &husband->Object() : nullptr;
}
}  // namespace

// Freezes time, remembers the state of play and switches the player off. The order is strict: the
// snapshot comes before anything is hidden, and the view is copied while the player's camera still
// runs.
void GamePlayUIManager::PauseBtnClick() {
    PlayClick();
    GetWorld().GetTime().SetTimeScale(0.0f);
    SetActive(pauseScreen, true);
    LevelFlow* flow = Flow();
    // A second press while paused must not take the paused screen for the game's state.
    if (flow && !paused_) {
        const LevelFlow::Flags flags = flow->PlayFlags();
        // Filled by position, so these values must follow the order of the fields in PausedState.
        paused_ = PausedState{flags.start,                    flags.pause,
                              flags.over,                     flags.complete,
                              ActiveSelf(PlayerObject(*flow)), ActiveSelf(humanControlsScreen),
                              ActiveSelf(radarArrows),        ActiveSelf(currentTaskUI)};
    }
    if (flow) {
        // Must precede EnablePlayer(false): once his camera is off, HoldPlayerView finds nothing
        // to copy and returns.
        HoldPlayerView(*flow);
        flow->SetGameToPlay(1);
        // What he carries stays in view under the pause screen, which covers it from taps.
        GameObject* strip = InventoryStrip();
        // Read before the player is disabled and written back after it, because disabling him also
        // affects the strip.
        const bool carrying = ActiveSelf(strip);
        flow->EnablePlayer(false);
        SetActive(strip, carrying);
    }
    SetActive(radarArrows, false);
    AudioListener::SetPause(true);
}

// Puts a second camera at the player's eyes with the same lens, depth and masks, so the picture
// behind the pause screen stays as it was while he is switched off. A repeated call keeps the
// first copy.
void GamePlayUIManager::HoldPlayerView(const LevelFlow& flow) {
    if (pausedView_) return;
    const FirstPersonController* husband = flow.Husband();
    const Camera* eyes = husband ? husband->playerCamera.Get() : nullptr;
    // Only his own view needs holding: a cut scene's camera is not switched off by the pause.
    if (!eyes || !eyes->IsActiveAndEnabled()) return;
    GameObject* view = GetWorld().CreateObject("PausedView");
    view->GetTransform().SetPosition(eyes->GetTransform().Position());
    view->GetTransform().SetRotation(eyes->GetTransform().Rotation());
    Camera* camera = view->AddComponent<Camera>();
    camera->fieldOfView = eyes->fieldOfView;
    camera->nearClipPlane = eyes->nearClipPlane;
    camera->farClipPlane = eyes->farClipPlane;
    camera->clearFlags = eyes->clearFlags;
    camera->backgroundColor = eyes->backgroundColor;
    camera->depth = eyes->depth;
    camera->cullingMask = eyes->cullingMask;
    camera->rect = eyes->rect;
    pausedView_.Reset(view);
}

void GamePlayUIManager::ReleasePlayerView() {
    if (!pausedView_) return;
    // Switched off before it is destroyed, so it stops drawing at once and does not compete with
    // the player's own camera.
    pausedView_->SetActive(false);
    GetWorld().Destroy(pausedView_.Get());
    pausedView_.Reset();
}

// Choice 0 resumes, 1 restarts the scene, and any other value goes to the menu. Time and sound are
// restored first because all three need them running.
void GamePlayUIManager::PauseScreenBtnClicked(int no) {
    GetWorld().GetTime().SetTimeScale(1.0f);
    ApplySoundSwitchToListener();
    PlayClick();
    if (no == 0) {
        Resume();
        SetActive(pauseScreen, false);
    } else if (no == 1) {
        OpenScene(GamePlayScene);
    } else {
        MuteGamePlayMusic();
        OpenScene(MenuScene);
    }
}

// Undoes PauseBtnClick from the snapshot instead of switching everything on, so what was hidden
// before the pause stays hidden.
void GamePlayUIManager::Resume() {
    ReleasePlayerView();
    LevelFlow* flow = Flow();
    if (!flow || !paused_) {
        // Nothing was remembered (no pause through the button): back to play.
        if (flow) {
            flow->SetGameToPlay(0);
            flow->EnablePlayer(true);
        }
        SetActive(radarArrows, true);
        return;
    }
    const PausedState was = *paused_;
    // Emptied so that the next pause takes a fresh snapshot; PauseBtnClick skips that step while
    // one is held.
    paused_.reset();
    // An attempt that ended while paused stays ended, with its radar arrows gone.
    const LevelFlow::Flags now = flow->PlayFlags();
    const bool endedWhilePaused = now.over || now.complete;
    // Start and pause return to their old values, but an ending is merged in: with was.over false
    // and now.over true, the attempt is over after resuming.
    flow->SetPlayFlags(LevelFlow::Flags{was.start, was.pause, was.over || now.over, was.complete || now.complete});
    SetActive(PlayerObject(*flow), was.player);
    // After an ending this hides the controls even if they were shown before the pause.
    ShowPlayControls(was.controls && !endedWhilePaused);
    SetActive(radarArrows, was.radar && !endedWhilePaused);
    SetActive(currentTaskUI, was.task);
}

void GamePlayUIManager::GameOverScreenBtnClicked(int no) {
    // Time is set running before the scene change, in case the end screen was shown with it
    // stopped.
    GetWorld().GetTime().SetTimeScale(1.0f);
    PlayClick();
    if (no == 0) {
        OpenScene(GamePlayScene);
    } else {
        MuteGamePlayMusic();
        OpenScene(MenuScene);
    }
}

void GamePlayUIManager::GameCompleteScreenBtnClicked(int no) {
    GetWorld().GetTime().SetTimeScale(1.0f);
    PlayClick();
    if (no == 0) {
        OpenScene(GamePlayScene);
    } else if (no == 1) {
        // Replay the level just finished. The completion already moved the saved level (and after a
        // mode's tenth level also the mode) on, so stepping one level back would give level -1 there:
        // go back to the mode and level this attempt played instead.
        if (LevelFlow* flow = Flow()) {
            // Restores the pair together, since the level number means nothing without its mode.
            Prefs::SetCurrentMode(flow->PlayedMode());
            Prefs::SetCurrentLevel(flow->PlayedLevel());
        } else {
            // Without a flow the played level is estimated from the saved one: 4 gives 3, and 0
            // stays 0 instead of becoming -1.
            Prefs::SetCurrentLevel(std::max(0, Prefs::CurrentLevel() - 1));
        }
        OpenScene(GamePlayScene);
    } else {
        MuteGamePlayMusic();
        OpenScene(MenuScene);
    }
}

// Hands the scene to the loading screen, or loads it directly when there is none, so a scene
// without that widget can still be left.
void GamePlayUIManager::OpenScene(int sceneIndex) {
    if (!loadingScreen) {
        Log::Warning("GamePlayUIManager: no loading screen; loading scene " + std::to_string(sceneIndex) +
                     " directly");
        GetWorld().Scenes().LoadScene(sceneIndex);
        return;
    }
    // The index is set before the screen is enabled and activated, so it is in place by the time
    // the screen starts working.
    loadingScreen->sceneToLoadIndex = sceneIndex;
    loadingScreen->SetEnabled(true);
    loadingScreen->Object().SetActive(true);
}

// ---------------------------------------------------------------- texts, notifications, buttons

void GamePlayUIManager::RefreshCoinsCounterTextValue() {
    // Reads the saved balance, so callers must store new coins before they refresh.
    std::string coins = std::to_string(Prefs::Coins());
    for (const Ref<Text>& text : coinsCounterText) {
        if (text) text->SetText(coins);
    }
}

void GamePlayUIManager::SetCurrentTaskText(std::string task) {
    if (Text* text = FirstChildText(currentTaskUI)) text->SetText(std::move(task));
}

void GamePlayUIManager::EnableCurrentTaskUI(bool flag) {
    SetActive(currentTaskUI, flag);
}

void GamePlayUIManager::EnableRadarArrows(bool flag) {
    SetActive(radarArrows, flag);
}

void GamePlayUIManager::ShowNotificationMsg(std::string msg) {
    StartRoutine(NotificationRoutine(std::move(msg)));
}

Routine GamePlayUIManager::NotificationRoutine(std::string msg) {
    // The words go in before the box opens, so the previous message does not flash up.
    if (Text* text = FirstChildText(notification)) text->SetText(std::move(msg));
    SetActive(notification, true);
    co_await WaitSeconds{4.0f};
    SetActive(notification, false);
}

// Gives a button one listener and shows it if the controls are visible. Assigning to click
// replaces the earlier subscription, so repeated offers do not pile up several actions on one
// press.
void GamePlayUIManager::Bind(const Ref<Button>& button, Subscription& click, std::function<void()> listener) {
    // With no button in the scene, the listener is dropped and the subscription is left untouched.
    if (!button) return;
    click = button->onClick.Connect(std::move(listener));
    // Bound while the play controls are hidden (the player still looks about under a fade), it shows
    // with them.
    button->Object().SetActive(playControlsShown_);
}

namespace {
void Unbind(const Ref<Button>& button, Subscription& click) {
    // Hiding alone would not be enough: the old action would still be connected if something else
    // showed the button.
    click.Reset();
    if (button) button->Object().SetActive(false);
}
}  // namespace

void GamePlayUIManager::AddPickDropActionListener(std::function<void()> listenerMethod) {
    Bind(pickAndDropBtn, pickDropClick_, std::move(listenerMethod));
}
void GamePlayUIManager::RemovePickDropActionListener() {
    Unbind(pickAndDropBtn, pickDropClick_);
}
void GamePlayUIManager::SetPickDropLabel(const std::string& label) {
    if (!pickAndDropBtn) return;
    if (Text* text = pickAndDropBtn->Object().GetComponentInChildren<Text>(true)) text->SetText(label);
}
void GamePlayUIManager::AddGenericActionListener(std::function<void()> listenerMethod) {
    Bind(actionBtn, actionClick_, std::move(listenerMethod));
}
void GamePlayUIManager::RemoveGenericActionListener() {
    Unbind(actionBtn, actionClick_);
}

// ---------------------------------------------------------------- play controls

GameObject* GamePlayUIManager::InventoryStrip() const {
    const LevelFlow* flow = Flow();
    const FirstPersonController* husband = flow ? flow->Husband() : nullptr;
    // The strip has no field of its own; it is found as the parent of the first slot's button, so
    // moving that button in the scene hierarchy changes what is shown and hidden.
    return husband && husband->item1Btn ? husband->item1Btn->Object().Parent() : nullptr;
}

// Hides or restores the play widgets as a group. Showing is not a plain reversal: the strip
// depends on what is carried now, and the video button and wife view depend on what hidden_
// remembers.
void GamePlayUIManager::ShowPlayControls(bool flag) {
    if (!flag) {
        // Remembered only on the way from shown to hidden: a second hiding sees them hidden already.
        if (playControlsShown_)
            hidden_ = HiddenControls{ActiveSelf(videoBtnToDistractWife), ActiveSelf(wifeViewUI)};
        // Falls only after the test above, which needs the old value to recognise the first
        // hiding.
        SetPlayControlsShown(false);
        SetActive(humanControlsScreen, false);
        // Both buttons are hidden with their listeners still connected. Showing the controls does
        // not bring them back; the next Bind does.
        if (pickAndDropBtn) pickAndDropBtn->Object().SetActive(false);
        if (actionBtn) actionBtn->Object().SetActive(false);
        if (GameObject* strip = InventoryStrip()) strip->SetActive(false);
        SetActive(videoBtnToDistractWife, false);
        SetActive(wifeViewUI, false);
        return;
    }
    // Raised first, so an offer arriving from here on shows its button again.
    SetPlayControlsShown(true);
    SetActive(humanControlsScreen, true);
    const LevelFlow* flow = Flow();
    // The strip follows the present inventory, so it stays hidden if the last item went while the
    // controls were away.
    if (GameObject* strip = InventoryStrip(); strip && flow && flow->Husband())
        strip->SetActive(!flow->Husband()->pickableItems.empty());
    if (hidden_) {
        // Shown again meanwhile by their owner (the wife shown again after a cut scene) they stay.
        if (hidden_->videoButton) SetActive(videoBtnToDistractWife, true);
        if (hidden_->wifeView) SetActive(wifeViewUI, true);
        // Used up once, so a later call with true cannot reopen widgets that were closed since.
        hidden_.reset();
    }
}

// ---------------------------------------------------------------- fading panel and promotion

void GamePlayUIManager::ShowFadingPanel() {
    if (fadingPanel) fadingPanel->Object().SetActive(true);
}

void GamePlayUIManager::HideFadingPanel(float time) {
    if (fadingPanel) fadingPanel->FadeOut(time);
}

// Opens the large panel on the sixth call: the stored count goes from 0 to 5 over five calls, and
// the next one finds 5, resets it to 0 and shows the panel. The count is saved in the preferences,
// so it carries on across scenes.
void GamePlayUIManager::ShowCrossPromotion() {
    Log::Info("ShowCrossPromotion");
    int count = PlayerPrefs::GetInt("CP", 0);
    if (count <= 4) {
        PlayerPrefs::SetInt("CP", count + 1);
        return;
    }
    PlayerPrefs::SetInt("CP", 0);
    SetActive(largeCrossPromotionPanel, true);
}

// ---------------------------------------------------------------- registration

void GamePlayUIManager::Register(TypeBuilder<GamePlayUIManager>& type) {
    // The quoted names are how the fields are known outside the code, so renaming a member is free
    // but changing its string is not.
    type.Field("radarArrows", &GamePlayUIManager::radarArrows);
    type.Field("coinsCounterText", &GamePlayUIManager::coinsCounterText);
    type.Field("objectiveText", &GamePlayUIManager::objectiveText);
    type.Field("notification", &GamePlayUIManager::notification);
    type.Field("currentTaskUI", &GamePlayUIManager::currentTaskUI);
    type.Field("pickAndDropBtn", &GamePlayUIManager::pickAndDropBtn);
    type.Field("actionBtn", &GamePlayUIManager::actionBtn);
    type.Field("videoBtnToDistractWife", &GamePlayUIManager::videoBtnToDistractWife);
    type.Field("humanControlsScreen", &GamePlayUIManager::humanControlsScreen);
    type.Field("objectiveScreen", &GamePlayUIManager::objectiveScreen);
    type.Field("pauseScreen", &GamePlayUIManager::pauseScreen);
    type.Field("gameCompleteScreen", &GamePlayUIManager::gameCompleteScreen);
    type.Field("gameOverScreen", &GamePlayUIManager::gameOverScreen);
    type.Field("loadingScreen", &GamePlayUIManager::loadingScreen);
    type.Field("wifeViewUI", &GamePlayUIManager::wifeViewUI);
    type.Field("wifeAlertUI", &GamePlayUIManager::wifeAlertUI);
    type.Field("fadingPanel", &GamePlayUIManager::fadingPanel);
    type.Field("largeCrossPromotionPanel", &GamePlayUIManager::largeCrossPromotionPanel);
    // The Add listener methods take a function object and are not registered; their Remove
    // counterparts are.
    type.Operation("ShowObjectives", &GamePlayUIManager::ShowObjectives);
    type.Operation("OkBtnClicked", &GamePlayUIManager::OkBtnClicked);
    type.Operation("PauseBtnClick", &GamePlayUIManager::PauseBtnClick);
    type.Operation("PauseScreenBtnClicked", &GamePlayUIManager::PauseScreenBtnClicked);
    type.Operation("GameOverScreenBtnClicked", &GamePlayUIManager::GameOverScreenBtnClicked);
    type.Operation("GameCompleteScreenBtnClicked", &GamePlayUIManager::GameCompleteScreenBtnClicked);
    type.Operation("OpenScene", &GamePlayUIManager::OpenScene);
    type.Operation("RefreshCoinsCounterTextValue", &GamePlayUIManager::RefreshCoinsCounterTextValue);
    type.Operation("SetCurrentTaskText", &GamePlayUIManager::SetCurrentTaskText);
    type.Operation("EnableCurrentTaskUI", &GamePlayUIManager::EnableCurrentTaskUI);
    type.Operation("EnableRadarArrows", &GamePlayUIManager::EnableRadarArrows);
    type.Operation("ShowNotificationMsg", &GamePlayUIManager::ShowNotificationMsg);
    type.Operation("RemovePickDropActionListener", &GamePlayUIManager::RemovePickDropActionListener);
    type.Operation("RemoveGenericActionListener", &GamePlayUIManager::RemoveGenericActionListener);
    type.Operation("ShowFadingPanel", &GamePlayUIManager::ShowFadingPanel);
    type.Operation("HideFadingPanel", &GamePlayUIManager::HideFadingPanel);
    type.Operation("ShowCrossPromotion", &GamePlayUIManager::ShowCrossPromotion);
    type.Operation("ShowPlayControls", &GamePlayUIManager::ShowPlayControls);
}

}  // namespace tiptoe
