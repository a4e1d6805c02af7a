#pragma once
// The interface controller of the game-play scene: objective typewriter, task line, notifications,
// coin counters, the two context buttons, the fading panel, the pause screen, the buttons of the
// pause, failure and completion screens, scene changes through the loading screen, and the periodic
// large cross-promotion panel. Reached through GamePlayManager::uiManager; it reaches the level flow
// through its World (LevelFlow), and hears the wife, the husband and the house through GamePlayEvents.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace tiptoe {

class Button;
class GameObject;
class ImageFader;
class LevelFlow;
class LoadingScript;
class Text;
template <class T>
class TypeBuilder;

class GamePlayUIManager : public Component {
public:
    /// Scene numbers used for scene changes.
    static constexpr int MenuScene = 1;
    static constexpr int GamePlayScene = 2;

    Ref<GameObject> radarArrows;
    std::vector<Ref<Text>> coinsCounterText;
    Ref<Text> objectiveText;
    /// Notification box; the text on its first child shows the message.
    Ref<GameObject> notification;
    /// Current-task box; the text on its first child shows the task.
    Ref<GameObject> currentTaskUI;
    Ref<Button> pickAndDropBtn;
    Ref<Button> actionBtn;
    Ref<GameObject> videoBtnToDistractWife;
    Ref<GameObject> humanControlsScreen;
    Ref<GameObject> objectiveScreen;
    Ref<GameObject> pauseScreen;
    Ref<GameObject> gameCompleteScreen;
    Ref<GameObject> gameOverScreen;
    Ref<LoadingScript> loadingScreen;
    Ref<GameObject> wifeViewUI;
    Ref<GameObject> wifeAlertUI;
    Ref<ImageFader> fadingPanel;
    Ref<GameObject> largeCrossPromotionPanel;

    /// Subscribes to what the wife, the husband and the house publish (GamePlayEvents), for as long as
    /// this interface lives.
    void Awake() override;

    /// Types out the current level's objective on the objective screen.
    void ShowObjectives();
    /// The objective's OK: hides the screen, shows the radar arrows, starts play, stops the typing.
    void OkBtnClicked();
    /// Pauses: time scale 0, pause screen, player off, audio listener paused.
    void PauseBtnClick();
    /// Pause screen: 0 resume, 1 restart, other home.
    void PauseScreenBtnClicked(int no);
    /// Failure panel: 0 retry, other home.
    void GameOverScreenBtnClicked(int no);
    /// Completion panel: 0 next, 1 replay, other home.
    void GameCompleteScreenBtnClicked(int no);
    /// Loads a scene behind the loading screen.
    void OpenScene(int sceneIndex);
    /// Sets every coin counter to the saved coins.
    void RefreshCoinsCounterTextValue();
    /// Shows `task` on the current-task line.
    void SetCurrentTaskText(std::string task);
    void EnableCurrentTaskUI(bool flag);
    void EnableRadarArrows(bool flag);
    /// Shows a notification for 4 game seconds.
    void ShowNotificationMsg(std::string msg);
    /// Makes `listenerMethod` the one run-time listener of the pick-and-drop button and shows it.
    void AddPickDropActionListener(std::function<void()> listenerMethod);
    /// Drops this interface's listener of the pick-and-drop button and hides it.
    void RemovePickDropActionListener();
    /// The pick-and-drop button's words: what a tap does now ("Pick up", "Drop").
    void SetPickDropLabel(const std::string& label);
    /// Makes `listenerMethod` the one run-time listener of the action button and shows it.
    void AddGenericActionListener(std::function<void()> listenerMethod);
    /// Drops this interface's listener of the action button and hides it.
    void RemoveGenericActionListener();
    /// Activates the fading panel, which fades in by itself.
    void ShowFadingPanel();
    /// Fades the fading panel out over `time` seconds and then deactivates it.
    void HideFadingPanel(float time);
    /// Counts completions; every sixth call opens the large cross-promotion panel.
    void ShowCrossPromotion();
    /// Hides or shows what the player plays with: the on-screen controls, the two context buttons, the
    /// inventory strip, the distraction video button and the wife view. Hidden, the context buttons
    /// stay hidden when bound; shown again, the strip comes back when he carries something, the video
    /// button and the wife view as they were, the context buttons at the player's next look.
    void ShowPlayControls(bool flag);
    bool PlayControlsShown() const { return playControlsShown_; }

    static void Register(TypeBuilder<GamePlayUIManager>& type);

private:
    Routine TypeObjective(std::string objective);
    Routine NotificationRoutine(std::string msg);
    void ApplySoundSwitchToListener();
    void PlayClick();
    void MuteGamePlayMusic();

    RoutineHandle typewriter_;

    /// What the pause screen covered, so that resume puts back exactly that: the four play flags and
    /// what the player could see and use.
    struct PausedState {
        bool start, pause, over, complete;
        bool player, controls, radar, task;
    };
    std::optional<PausedState> paused_;
    void Resume();
    /// The pause switches the husband off, and his camera with him: a stand-in camera keeps his view
    /// under the pause screen until play goes on.
    Ref<GameObject> pausedView_;
    void HoldPlayerView(const LevelFlow& flow);
    void ReleasePlayerView();

    /// Makes `listener` this interface's one run-time listener of `button` (held in `click`) and shows
    /// the button with the play controls.
    void Bind(const Ref<Button>& button, Subscription& click, std::function<void()> listener);
    Subscription pickDropClick_, actionClick_;
    GameObject* InventoryStrip() const;

    bool playControlsShown_ = true;
    void SetPlayControlsShown(bool shown);
    /// The level flow of this interface's World; null in a room without one.
    LevelFlow* Flow() const;
    Subscription alertChanged_, raySees_, pickDropOffered_, actionOffered_, fadeRequested_;
    /// What the last hiding of the play controls covered that only others show again.
    struct HiddenControls {
        bool videoButton, wifeView;
    };
    std::optional<HiddenControls> hidden_;
};

}  // namespace tiptoe
