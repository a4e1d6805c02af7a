#pragma once
// The controller of the menu scene: shows the saved coins in every coin text, switches between the
// main menu and its screens (level selection, store, achievements, settings, exit confirmation), quits,
// opens outside links and opens the loading screen that starts the game-play scene. It owns the texts
// catalogue the level picker reads, and pays the daily-reward calendar's claims.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class DailyRewards;
class GameObject;
class LoadingScript;
class MissionObjectives;
class Text;
template <class T>
class TypeBuilder;

class MenusManager : public Component {
public:
    /// The mode and level texts; the level picker names its buttons from it.
    Ref<MissionObjectives> levelsData;
    /// Every place in the menus that shows the coin count.
    std::vector<Ref<Text>> coinsTexts;
    Ref<GameObject> mainMenuScreen;
    Ref<GameObject> levelSelectionScreen;
    Ref<GameObject> storeScreen;
    Ref<GameObject> achievementScreen;
    Ref<GameObject> settingsScreen;
    Ref<GameObject> exitScreen;
    /// Activated to load the game-play scene.
    Ref<LoadingScript> loadingScreen;
    /// The daily-reward calendar whose claims this controller pays.
    Ref<DailyRewards> dailyRewards;
    std::string moreGamesLink;
    std::string privacyPolicyLink;
    /// The app's own package identifier, for its store page ("market://details?id=" + this).
    std::string appPackageId = "dev.tiptoe.game";
    /// The live background scene behind the main menu.
    Ref<GameObject> mainMenuLiveScene;
    /// The mode a reward video would unlock (no reward is wired to it).
    int modeNoToUnlock = 1;
    /// Amount of the last daily claim.
    int dailyRewardValue = 0;

    static MenusManager* Instance();

    /// Registers the instance and sends the "GameStart" progression event.
    void Awake() override;
    /// Refreshes the coin texts and listens to the daily calendar's claims.
    void OnEnable() override;
    /// Refreshes the coin texts and plays the menu music.
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// The five main-menu buttons: 0 level selection, 1 store, 2 achievements, 3 settings (over the
    /// main menu), 4 exit confirmation; other numbers only click.
    void MainMenuScreenBtnClicked(int no);
    /// Hides `lastScreen` and shows the main menu and its live scene.
    void BackToMainMenu(GameObject* lastScreen);
    /// Quits the application.
    void ExitYesBtnClicked();
    /// 0 more games, 1 the game's store page, any other the privacy policy.
    void OpenLinks(int no);
    /// Shows the loading screen, which loads its scene (the game play).
    void OpenScene();
    /// Every coin text shows the saved coins.
    void RefreshCoinsTexts();
    void GiveCoinsReward_1000();
    /// Records the mode a video would unlock; nothing else.
    void WatchVideoToUnlockMode(int modeNo);
    /// Unlocking a mode by video is not offered; kept for the buttons an editor may bind to it.
    void ModeUnlocking() {}
    /// Pays a daily-reward calendar day: 1..6 pay 1000 x Day coins, 7 pays 100 trophies.
    void Claim(int Day);

    static void Register(TypeBuilder<MenusManager>& type);

private:
    void PlayClick() const;
    void Show(const Ref<GameObject>& screen, bool show) const;

    Subscription claimConnection_;
};

}  // namespace tiptoe
