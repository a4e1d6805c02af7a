/*
 * Handles the menu scene's button presses by switching screen objects on and off, and keeps the
 * coin texts in step with the saved coins. Awake registers the instance through which the other
 * menu scripts refresh coins or open the game-play scene. While enabled it also listens to the
 * daily calendar and passes each claimed day to Claim. Coins live in the preferences, not here, so
 * whatever changes them must call RefreshCoinsTexts afterwards.
 */
#include "game/menus/MenusManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Saturating.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/Analytics.h"
#include "engine/ui/Text.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/core/SoundController.h"
#include "game/level/MissionObjectives.h"
#include "game/menus/DailyRewards.h"
#include "engine/platform/LinkOpener.h"
#include "game/ui/LoadingScript.h"
#include "game/core/WorldSingleton.h"

namespace tiptoe {

// The other menu scripts test the result for null before they use it.
MenusManager* MenusManager::Instance() { return RegisteredInPlay<MenusManager>(); }

void MenusManager::Awake() {
    RegisterLatest(*this);
    Analytics::NewProgressionEvent(ProgressionStatus::Start, "GameStart");
}

void MenusManager::OnEnable() {
    RefreshCoinsTexts();
    // The calendar is optional; without one the menu works but no daily claim reaches Claim.
    if (dailyRewards) claimConnection_ = dailyRewards->OnClaim().Connect([this](int day) { Claim(day); });
}

void MenusManager::Start() {
    RefreshCoinsTexts();
    if (SoundController::instance()) SoundController::instance()->PlayMainMenuBackgroundMusic();
}

void MenusManager::OnDisable() {
    // Ends the subscription, so claims are not paid while the controller is disabled; OnEnable
    // makes a new one.
    claimConnection_.Reset();
}

void MenusManager::OnDestroy() {
    Unregister(*this);
}

void MenusManager::PlayClick() const {
    if (SoundController::instance()) SoundController::instance()->PlayBtnClickSound();
}

// Accepts an unassigned screen and does nothing for it, so callers need no check of their own.
void MenusManager::Show(const Ref<GameObject>& screen, bool show) const {
    if (screen) screen->SetActive(show);
}

void MenusManager::MainMenuScreenBtnClicked(int no) {
    PlayClick();
    // The order of this array is the meaning of the button numbers: moving an entry changes which
    // screen a bound button opens.
    const Ref<GameObject>* screens[] = {&levelSelectionScreen, &storeScreen, &achievementScreen, &settingsScreen,
                                        &exitScreen};
    // The index is checked before the array is read; the click has already sounded by then.
    if (no < 0 || no > 4) return;
    Show(*screens[no], true);
    // The settings open over the main menu; every other screen replaces it.
    if (no != 3) {
        Show(mainMenuScreen, false);
        Show(mainMenuLiveScene, false);
    }
}

void MenusManager::BackToMainMenu(GameObject* lastScreen) {
    PlayClick();
    // The screen to hide comes from the caller, as the controller does not record which one is
    // open. Null just brings the main menu back.
    if (lastScreen) lastScreen->SetActive(false);
    Show(mainMenuScreen, true);
    Show(mainMenuLiveScene, true);
}

void MenusManager::ExitYesBtnClicked() {
    PlayClick();
    GetWorld().Quit();
}

void MenusManager::OpenLinks(int no) {
    PlayClick();
    std::string link;
    if (no == 1) {
        link = "market://details?id=" + appPackageId;
    } else if (no == 0) {
        link = moreGamesLink;
    } else {
        link = privacyPolicyLink;
    }
    // The result is not used: a link that is refused leaves the menu as it was.
    LinkOpener::Open(link);
}

void MenusManager::OpenScene() {
    // Activating the object is all that happens here; the loading itself is up to the loading
    // screen.
    if (loadingScreen) loadingScreen->Object().SetActive(true);
}

void MenusManager::RefreshCoinsTexts() {
    std::string coins = std::to_string(PlayerPrefsHandler::Coins());
    for (const Ref<Text>& text : coinsTexts) {
        if (text) text->SetText(coins);
    }
}

void MenusManager::GiveCoinsReward_1000() {
    PlayerPrefsHandler::SetCoins(SaturatingAdd(PlayerPrefsHandler::Coins(), 1000));
    RefreshCoinsTexts();
}

// Only modeNoToUnlock changes; no saved progress is written.
void MenusManager::WatchVideoToUnlockMode(int modeNo) { modeNoToUnlock = modeNo; }

void MenusManager::Claim(int Day) {
    Log::Info("Day=" + std::to_string(Day));
    if (Day >= 1 && Day <= 6) {
        // The payment grows with the day: day 1 gives 1000 coins, day 3 gives 3000 and day 6 gives
        // 6000.
        int amount = 1000 * Day;
        PlayerPrefsHandler::SetCoins(SaturatingAdd(PlayerPrefsHandler::Coins(), amount));
        RefreshCoinsTexts();
        dailyRewardValue = amount;
    } else if (Day == 7) {
        // Day 7 pays into trophies, not coins, so dailyRewardValue holds 100 trophies here but a
        // coin amount after the other days. A day outside 1 to 7 is logged and changes nothing.
        PlayerPrefsHandler::SetTrophies(SaturatingAdd(PlayerPrefsHandler::Trophies(), 100));
        RefreshCoinsTexts();
        dailyRewardValue = 100;
    }
}

void MenusManager::Register(TypeBuilder<MenusManager>& type) {
    type.Field("levelsData", &MenusManager::levelsData);
    type.Field("coinsTexts", &MenusManager::coinsTexts);
    type.Field("mainMenuScreen", &MenusManager::mainMenuScreen);
    type.Field("levelSelectionScreen", &MenusManager::levelSelectionScreen);
    type.Field("storeScreen", &MenusManager::storeScreen);
    type.Field("achievementScreen", &MenusManager::achievementScreen);
    type.Field("settingsScreen", &MenusManager::settingsScreen);
    type.Field("exitScreen", &MenusManager::exitScreen);
    type.Field("loadingScreen", &MenusManager::loadingScreen);
    type.Field("dailyRewards", &MenusManager::dailyRewards);
    type.Field("moreGamesLink", &MenusManager::moreGamesLink);
    type.Field("privacyPolicyLink", &MenusManager::privacyPolicyLink);
    type.Field("appPackageId", &MenusManager::appPackageId);
    type.Field("mainMenuLiveScene", &MenusManager::mainMenuLiveScene);
    type.Field("modeNoToUnlock", &MenusManager::modeNoToUnlock);
    type.Field("dailyRewardValue", &MenusManager::dailyRewardValue);
    type.Operation("MainMenuScreenBtnClicked", &MenusManager::MainMenuScreenBtnClicked);
    type.Operation("BackToMainMenu", &MenusManager::BackToMainMenu);
    type.Operation("ExitYesBtnClicked", &MenusManager::ExitYesBtnClicked);
    type.Operation("OpenLinks", &MenusManager::OpenLinks);
    type.Operation("OpenScene", &MenusManager::OpenScene);
    type.Operation("RefreshCoinsTexts", &MenusManager::RefreshCoinsTexts);
    type.Operation("GiveCoinsReward_1000", &MenusManager::GiveCoinsReward_1000);
    type.Operation("WatchVideoToUnlockMode", &MenusManager::WatchVideoToUnlockMode);
    // Bound to an empty method, so a button using this name resolves but does nothing.
    type.Operation("ModeUnlocking", &MenusManager::ModeUnlocking);
    type.Operation("Claim", &MenusManager::Claim);
}

}  // namespace tiptoe
