#pragma once
// Drives one attempt at one level in the game-play scene: picks the level from the saved mode and
// level, copies its template, shows its start cut scene or objective, starts play on the player's OK,
// and ends the attempt with completion or failure (progression, analytics, the end panels).
//
// The husband is reached through his FirstPersonController, the wife through her WifeAI. It registers
// with its World from Awake to OnDestroy, as itself and as the LevelFlow the layers below it reach.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "game/core/LevelFlow.h"
#include "game/level/Episode.h"

namespace tiptoe {

class AreaSystem;
class FirstPersonController;
class GamePlayUIManager;
class GameObject;
class LevelBasedParams;
class MissionObjectives;
class WifeAI;
template <class T>
class TypeBuilder;

class GamePlayManager : public Component, public LevelFlow {
public:
    /// Analytics progression statuses for GAProgressEvent.
    static constexpr int StatusStart = 0;
    static constexpr int StatusComplete = 1;
    static constexpr int StatusFail = 2;

    Ref<AreaSystem> areaSystem;
    Ref<GamePlayUIManager> uiManager;
    /// The texts catalogue.
    Ref<MissionObjectives> levelsData;
    /// The husband.
    Ref<FirstPersonController> player;
    /// The wife.
    Ref<WifeAI> wifeAI;
    /// The level script copied for this attempt; null until the level is set up.
    Ref<LevelBasedParams> currentLevel;
    /// Per mode, the level templates in level order; filled from `levelIndex` when that is set.
    std::vector<Episode> modes;
    /// Content path of the level index (game/level/LevelIndex.h), read on Awake into `modes`; empty
    /// keeps `modes` as the scene file gives it.
    std::string levelIndex;
    /// Shown once per install before the first level; its end calls CurrentLevelSettings().
    Ref<GameObject> gameStartCutScene;
    Ref<GameObject> levelFailCutScene;
    Ref<GameObject> wifeDistractionCutScene;
    bool gameStartFlag = false;
    bool gamePauseFlag = false;
    bool gameOverFlag = false;
    bool gameCompleteFlag = false;
    /// The manager of the game-play scene of the World in play; null when there is none.
    static GamePlayManager* Instance();
    /// Registers this manager with its World as itself and as its LevelFlow, and has it hear the wife's
    /// catch. Awake does it; a test room whose manager never wakes calls it.
    void JoinWorld();
    /// A level index every game-play scene of this run reads in place of its own `levelIndex` (the
    /// command line's --level-index: a designer's own list of levels, tests of the level flow on the
    /// test room); empty: each scene's own.
    static void SetLevelIndexOfRun(std::string path) { levelIndexOfRun_ = std::move(path); }
    /// Editor testing: forces modeNo and lvlNo into the saved progress on every load.
    bool isTestingOn = false;
    int modeNo = 0;
    int lvlNo = 0;

    void Awake() override;
    void Start() override;
    /// Takes the wife-distraction reward while the game-play scene runs.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Copies the current level's template into the scene and opens it (start cut scene or objective).
    void CurrentLevelSettings();
    /// Starts play: places the husband and the wife, shows the first task, enables the player.
    void GameStart() override;
    /// True only while playing: gameStartFlag set and the other three clear.
    bool IsGameReadyToPlay() const override;
    /// Clears the four flags and sets one: 0 start, 1 pause, 2 over, other complete.
    void SetGameToPlay(int no) override;
    /// Shows or hides the player object, the play controls, the radar arrows and the task line.
    void EnablePlayer(bool flag) override;
    /// Shows or hides the wife, her camera and view picture and the waypoints (levels with a wife only).
    void EnableWife(bool flag) override;
    /// Places the wife at her start and hands her the level's waypoints.
    void WifeSetting();
    /// Starts the level-fail sequence (fade, area cut scene); the argument is not used. Once per attempt,
    /// and never after the level is complete.
    void ShowCutScene(GameObject* cutScene) override;
    /// The husband is caught (or she woke and the fail follows): from now on nothing completes the
    /// level. False, and nothing changes, once the level is complete.
    bool MarkHusbandCaught() override;
    /// Ends the attempt as completed (ignored after a failure, once the fail sequence has begun, or after
    /// a first completion).
    void GameComplete();
    /// Ends the attempt as failed (ignored after a completion or a first failure).
    void GameOver() override;
    /// Sends the progression event "Mode <title> Level <n>": status 0 start, 1 complete, 2 fail.
    void GAProgressEvent(int status);
    /// Sends an analytics error event of debug severity.
    void GAThrowExceptionEvent(std::string str);

    /// Moves the saved current mode, level and unlocked count on after a completed or skipped level.
    void UnlockNextLevel() override;
    /// Title of the saved current mode ("WrongMode" for a mode without one).
    std::string GetModeName();
    /// Sends the skip-level design event for the saved current mode and level.
    void GASkipLevelRewardEvent() override;

    /// The wife-distraction video was watched: hides its button and plays the distraction cut scene.
    void RewardWifeDistraction();
    /// Plays the distraction cut scene under a fade (the wife and the player are hidden meanwhile).
    void ShowWifeDistractionCutScene();

    /// The mode and level this attempt plays (the saved values may have moved on since).
    int PlayedMode() const override { return playedMode_; }
    int PlayedLevel() const override { return playedLevel_; }

    // What the layers below reach through LevelFlow.
    Flags PlayFlags() const override;
    void SetPlayFlags(Flags flags) override;
    GameObject* LevelFailCutScene() const override { return levelFailCutScene.Get(); }
    FirstPersonController* Husband() const override { return player.Get(); }
    WifeAI* Wife() const override { return wifeAI.Get(); }
    GamePlayUIManager* Interface() const override { return uiManager.Get(); }
    GameObject* PlayArea() const override;
    GameObject* WifeDistractionPoint() const override;
    std::optional<std::string> LevelObjective(int mode, int level) const override;
    std::optional<std::string> LevelHint(int mode, int level) const override;

    static void Register(TypeBuilder<GamePlayManager>& type);

private:
    /// True when modes holds a template for the given mode and level.
    bool HasTemplate(int mode, int level) const;
    /// Reads `levelIndex` into `modes` and checks it against the catalogue; false when anything in it
    /// was wrong (each fault is logged naming the file and the place).
    bool ReadLevelIndex();
    void ApplySoundSettings();
    void BackToMenu();
    Routine FailSequence();
    Routine CompleteRoutine();
    Routine GameOverRoutine();
    /// The end of an attempt: the play controls, the radar and the task line leave the screen.
    void HidePlayHud();
    Routine WifeDistractionRoutine();

    Subscription wifeDistractionReward_;
    Subscription caught_;

    int playedMode_ = 0;
    int playedLevel_ = 0;
    // Set by the first completion or failure and never cleared: the pause screen clears the four
    // flags while it shows, so they alone cannot keep an attempt from ending twice.
    bool attemptEnded_ = false;
    // Set when she caught him (or woke up): from then on nothing completes the level.
    bool husbandCaught_ = false;
    bool failSequenceStarted_ = false;
    bool completed_ = false;
    static inline std::string levelIndexOfRun_;
};

}  // namespace tiptoe
