/*
 * Runs one attempt at a level, from choosing its template to the win or fail screen. Awake settles
 * which saved mode and level to play, CurrentLevelSettings creates the level, and GameStart places
 * the characters and opens play. An attempt then ends through GameComplete or through ShowCutScene
 * and GameOver, and private markers beside the four public flags let only one ending through.
 * Endings and cut scenes run as routines that wait a second under a fade or with the controls
 * hidden. Progression lives in PlayerPrefsHandler, so analytics must be sent before
 * UnlockNextLevel moves the saved level on.
 */
#include "game/level/GamePlayManager.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Saturating.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/PlayerPrefs.h"
#include "game/core/GamePlayEvents.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/core/SoundController.h"
#include "game/level/LevelBasedParams.h"
#include "game/level/LevelIndex.h"
#include "game/level/MissionObjectives.h"
#include "game/player/FirstPersonController.h"
#include "game/ui/GameCompleteScript.h"
#include "game/rewards/Data_KJ.h"
#include "game/ui/GamePlayUIManager.h"
#include "game/ui/ImageFader.h"
#include "game/wife/WifeAI.h"
#include "game/world/AreaSystem.h"

namespace tiptoe {

namespace {
using Prefs = PlayerPrefsHandler;

// Scene references may be left unassigned, so an empty one is skipped.
void SetActive(const Ref<GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}
}  // namespace

// ---------------------------------------------------------------- life cycle

GamePlayManager* GamePlayManager::Instance() {
    World* world = World::InPlay();
    return world ? world->Get<GamePlayManager>() : nullptr;
}

void GamePlayManager::JoinWorld() {
    // The interface, the area system, the husband and the wife reach this manager through the World.
    GetWorld().Provide<GamePlayManager>(this);
    // The same object is registered under a second type, so code that knows only LevelFlow can
    // find it. Provide is called without a check, so the newest manager takes over both places.
    GetWorld().Provide<LevelFlow>(this);
    // Held while it lives, enabled or not, like its registration.
    caught_ = GamePlayEvents::Of(GetWorld()).caught.Connect([this] { ShowCutScene(levelFailCutScene.Get()); });
}

void GamePlayManager::Awake() {
    JoinWorld();
    // Test values are written to the saved progress itself, so they remain there after the run and
    // pass through the same template check as any save.
    if (isTestingOn) {
        Prefs::SetCurrentMode(modeNo);
        Prefs::SetCurrentLevel(lvlNo);
    }
    // A non-empty run-wide index replaces the scene's own. It must be in place before
    // ReadLevelIndex uses the name. With both empty, the modes set in the scene are kept and count
    // as clean.
    if (!levelIndexOfRun_.empty()) levelIndex = levelIndexOfRun_;
    const bool indexClean = levelIndex.empty() || ReadLevelIndex();
    // A saved mode or level outside the catalogue (an old save, a damaged store) would index nothing:
    // play the first level instead, and save that so progression and texts agree with what is played.
    // With a faulty index the fault is the content's, not the save's: the save stays as it is and the
    // level set-up goes back to the menu if this level has no template.
    int mode = Prefs::CurrentMode();
    int level = Prefs::CurrentLevel();
    // With ten levels in mode 1, a saved mode 1 level 10 fails because valid levels are 0 to 9,
    // and mode 0 level 0 is saved and played instead.
    if (indexClean && !HasTemplate(mode, level)) {
        Log::Warning("GamePlayManager: there is no level " + std::to_string(level) + " in mode " +
                     std::to_string(mode) + "; playing the first level of mode 0 instead");
        Prefs::SetCurrentMode(0);
        Prefs::SetCurrentLevel(0);
    }
    // Read again after the fallback, so these hold what is really played. UnlockNextLevel later
    // changes the saved pair but not these.
    playedMode_ = Prefs::CurrentMode();
    playedLevel_ = Prefs::CurrentLevel();
    ApplySoundSettings();
}

void GamePlayManager::Start() {
    GAProgressEvent(StatusStart);
    // The opening scene is shown once per store. When it is shown, Start returns without setting
    // up a level, so CurrentLevelSettings has to be called once it is over.
    if (Prefs::GetBool("StartingCutScene") || !gameStartCutScene) {
        CurrentLevelSettings();
        return;
    }
    // Stored before the scene is shown, so quitting halfway through does not bring it back at the
    // next start.
    Prefs::SetBool("StartingCutScene", true);
    gameStartCutScene->SetActive(true);
}

// A newer manager may already have replaced this one, and its registrations must survive. One
// comparison covers both types because JoinWorld fills them together.
void GamePlayManager::OnDestroy() {
    // A later scene must never reach a manager that is gone.
    if (GetWorld().Get<GamePlayManager>() == this) {
        GetWorld().Provide<GamePlayManager>(nullptr);
        GetWorld().Provide<LevelFlow>(nullptr);
    }
}

// Tests the range before indexing, so negative or too large saved numbers are harmless. A slot
// inside the range whose template is empty also gives false.
bool GamePlayManager::HasTemplate(int mode, int level) const {
    if (mode < 0 || mode >= static_cast<int>(modes.size())) return false;
    const auto& levels = modes[static_cast<size_t>(mode)].levels;
    return level >= 0 && level < static_cast<int>(levels.size()) && levels[static_cast<size_t>(level)];
}

// Rebuilds modes from the index file and gathers every fault before logging, so one run reports
// them all. The result is true only without any fault. A single bad template therefore makes Awake
// leave the save alone, although the other levels are usable.
bool GamePlayManager::ReadLevelIndex() {
    SceneManager& scenes = GetWorld().Scenes();
    LevelIndex index = LevelIndex::Read(scenes.ContentRoot(), levelIndex);
    std::vector<std::string> faults = index.errors;
    // An index that could not be read at all has nothing to compare.
    const bool readable = !index.modes.empty() || index.Clean();
    if (readable && levelsData) {
        for (std::string& fault : index.CompareWithCatalogue(levelsData->modesData)) faults.push_back(std::move(fault));
    } else if (readable) {
        faults.push_back(index.file + ": cannot be checked: the game-play manager has no texts catalogue");
    }
    // Every mode of the index, level for level; a template that cannot be read stays empty, so the other
    // levels still play and the set-up of that one goes back to the menu.
    modes.clear();
    for (size_t m = 0; m < index.modes.size(); ++m) {
        Episode& episode = modes.emplace_back();
        for (size_t l = 0; l < index.modes[m].levels.size(); ++l) {
            // The slot is added before the path is checked, so level numbers stay aligned: if
            // level 1 of three has no path, the third is still level 2.
            PrefabRef& tpl = episode.levels.emplace_back();
            const std::string& path = index.modes[m].levels[l].templatePath;
            if (path.empty()) continue;
            std::string error;
            tpl.asset = scenes.Prefabs().Load(path, error);
            if (!tpl.asset)
                faults.push_back(index.file + ": /modes/" + std::to_string(m) + "/levels/" + std::to_string(l) +
                                 "/template: " + error);
        }
    }
    for (const std::string& fault : faults) Log::Error("GamePlayManager: " + fault);
    return faults.empty();
}

// ---------------------------------------------------------------- level set-up and play

void GamePlayManager::CurrentLevelSettings() {
    if (currentLevel) {
        // Two copies of one level would both run their hooks.
        Log::Warning("GamePlayManager: the level is already set up; CurrentLevelSettings ignored");
        return;
    }
    int mode = Prefs::CurrentMode();
    int level = Prefs::CurrentLevel();
    // Checked again because Awake skips its fallback when the index has faults, and because the
    // saved pair may have changed since then.
    if (!HasTemplate(mode, level)) {
        Log::Error("GamePlayManager: " + (levelIndex.empty() ? std::string("the game-play scene") : levelIndex) +
                   " lists no level template for mode " +
                   std::to_string(mode) + " level " + std::to_string(level) + "; back to the menu");
        BackToMenu();
        return;
    }
    const PrefabRef& tpl = modes[static_cast<size_t>(mode)].levels[static_cast<size_t>(level)];
    GameObject* copy = GetWorld().Instantiate(*tpl.asset);
    currentLevel = copy ? copy->GetComponent<LevelBasedParams>() : nullptr;
    if (!currentLevel) {
        Log::Error("GamePlayManager: the level template " + tpl.asset->Path() +
                   " has no LevelBasedParams on its root; back to the menu");
        // The copy already exists in the World, so it has to be removed before leaving.
        if (copy) GetWorld().Destroy(copy);
        BackToMenu();
        return;
    }
    // Set before the copy is switched on, so level code that runs on activation can already reach
    // the manager.
    currentLevel->gamePlayManager = this;
    copy->SetActive(true);
    // A level with its own opening scene stops here. The objectives are not shown by this method,
    // and what follows is left to that scene.
    if (currentLevel->levelStartCutScene) {
        currentLevel->levelStartCutScene->SetActive(true);
        return;
    }
    if (uiManager) uiManager->ShowObjectives();
}

void GamePlayManager::BackToMenu() {
    // OpenScene is used only when there is a loading screen to show; otherwise the scene is loaded
    // directly, so the way back works without an interface.
    if (uiManager && uiManager->loadingScreen) {
        uiManager->OpenScene(GamePlayUIManager::MenuScene);
    } else {
        GetWorld().Scenes().LoadScene(GamePlayUIManager::MenuScene);
    }
}

void GamePlayManager::GameStart() {
    Log::Info("GameStart");
    SetGameToPlay(0);
    if (!currentLevel) return;
    SetActive(currentLevel->playArea, true);
    if (uiManager) uiManager->RefreshCoinsCounterTextValue();
    // The husband is moved while his object is still to be enabled by EnablePlayer below, so he
    // first appears at the start position. A level without playerPos leaves him where he stands.
    if (FirstPersonController* husband = player.Get(); husband && currentLevel->playerPos) {
        const Transform& start = currentLevel->playerPos->GetTransform();
        husband->GetTransform().SetPosition(start.Position());
        husband->GetTransform().SetRotation(start.Rotation());
    }
    if (currentLevel->levelHaveWife) WifeSetting();
    if (uiManager)
        uiManager->SetCurrentTaskText(currentLevel->tasks.empty() ? std::string() : currentLevel->tasks[0]);
    if (currentLevel->tasks.empty()) Log::Warning("GamePlayManager: the level has no tasks");
    EnablePlayer(true);
    // Invoked last, so the level's hooks find the characters placed, the first task shown and the
    // start flag set.
    currentLevel->onLevelStart.Invoke();
}

bool GamePlayManager::IsGameReadyToPlay() const {
    return gameStartFlag && !gamePauseFlag && !gameOverFlag && !gameCompleteFlag;
}

LevelFlow::Flags GamePlayManager::PlayFlags() const {
    return Flags{gameStartFlag, gamePauseFlag, gameOverFlag, gameCompleteFlag};
}

// Copies the four flags as given and, unlike SetGameToPlay, does not ensure that just one is set.
// The private end-of-attempt markers are untouched.
void GamePlayManager::SetPlayFlags(Flags flags) {
    gameStartFlag = flags.start;
    gamePauseFlag = flags.pause;
    gameOverFlag = flags.over;
    gameCompleteFlag = flags.complete;
}

GameObject* GamePlayManager::PlayArea() const {
    return currentLevel ? currentLevel->playArea.Get() : nullptr;
}

GameObject* GamePlayManager::WifeDistractionPoint() const {
    return currentLevel ? currentLevel->wifeDistractionPoint.Get() : nullptr;
}

// An empty optional means the catalogue has no entry for this level, which callers can tell apart
// from an entry whose text is empty.
std::optional<std::string> GamePlayManager::LevelObjective(int mode, int level) const {
    const LevelData* data = levelsData ? levelsData->Find(mode, level) : nullptr;
    if (!data) return std::nullopt;
    return data->levelObjectives;
}

std::optional<std::string> GamePlayManager::LevelHint(int mode, int level) const {
    const LevelData* data = levelsData ? levelsData->Find(mode, level) : nullptr;
    if (!data) return std::nullopt;
    return data->levelHints;
}

// Clears all four flags and then sets one: 0 is play, 1 pause, 2 over, and any other number, 3 or
// -1 alike, complete. Only flags change: no screen opens, and an attempt that has ended stays
// ended even after a call with 0.
void GamePlayManager::SetGameToPlay(int no) {
    gameStartFlag = gamePauseFlag = gameOverFlag = gameCompleteFlag = false;
    switch (no) {
        case 0:
            gameStartFlag = true;
            break;
        case 1:
            gamePauseFlag = true;
            break;
        case 2:
            gameOverFlag = true;
            break;
        default:
            gameCompleteFlag = true;
            break;
    }
}

void GamePlayManager::EnablePlayer(bool flag) {
    if (player) player->Object().SetActive(flag);
    if (!uiManager) return;
    uiManager->ShowPlayControls(flag);
    SetActive(uiManager->radarArrows, flag);
    SetActive(uiManager->currentTaskUI, flag);
}

// Does nothing in a level without a wife, so callers such as FailSequence need not ask first. Her
// object, camera, view panel and waypoints are switched together.
void GamePlayManager::EnableWife(bool flag) {
    if (!currentLevel || !currentLevel->levelHaveWife) return;
    if (WifeAI* wife = wifeAI.Get()) {
        wife->Object().SetActive(flag);
        wife->EnableWifeCamera(flag);
    }
    if (uiManager) SetActive(uiManager->wifeViewUI, flag);
    SetActive(currentLevel->waypoints, flag);
}

void GamePlayManager::WifeSetting() {
    if (!currentLevel) return;
    if (wifeAI && currentLevel->wifePos) {
        const Transform& start = currentLevel->wifePos->GetTransform();
        wifeAI->GetTransform().SetPosition(start.Position());
        wifeAI->GetTransform().SetRotation(start.Rotation());
    }
    // Waypoints are handed over before EnableWife switches her on, so she does not start with
    // those of an earlier set-up.
    if (wifeAI) wifeAI->SetWaypoints(currentLevel->waypoints.Get());
    if (uiManager && currentLevel->wifeCanBeDistracted) SetActive(uiManager->videoBtnToDistractWife, true);
    EnableWife(true);
}

// ---------------------------------------------------------------- end of the attempt

void GamePlayManager::ShowCutScene(GameObject* /*cutScene*/) {
    // One fail sequence per attempt, and none once the level is complete.
    if (failSequenceStarted_ || attemptEnded_ || !MarkHusbandCaught()) {
        Log::Info("GamePlayManager: the attempt is already ending; ShowCutScene ignored");
        return;
    }
    // attemptEnded_ must stay false here. GameOver tests it, and setting it now would make the
    // game-over at the end of this sequence be refused.
    failSequenceStarted_ = true;
    // Caught: nothing is to be pressed any more, even under the fade, and he stays where she has him
    // (the fail cut scene plays in the area he is in).
    if (uiManager) uiManager->ShowPlayControls(false);
    if (player) player->playerCanMove = player->cameraCanMove = false;
    StartRoutine(FailSequence());
}

// Records the catch unless the level is already complete. Together with the test in GameComplete
// this makes the first of the two events win, whichever comes first.
bool GamePlayManager::MarkHusbandCaught() {
    if (completed_) return false;
    husbandCaught_ = true;
    return true;
}

Routine GamePlayManager::FailSequence() {
    if (uiManager) uiManager->ShowFadingPanel();
    co_await WaitSeconds{1.0f};
    // One second into the fade, the wife's view is taken away before the fail scene starts.
    // Without an area system there is no such scene, and the attempt goes straight to GameOver.
    EnableWife(false);
    if (areaSystem) {
        areaSystem->ShowCutScene();
    } else {
        GameOver();
    }
    EnablePlayer(false);
    if (uiManager && uiManager->fadingPanel) uiManager->fadingPanel->FadeOut(1.0f);
}

void GamePlayManager::GameComplete() {
    // A completion that lands after the catch (a hand-over still in flight) must not win over her.
    if (husbandCaught_) {
        Log::Info("GamePlayManager: the husband has been caught; GameComplete ignored");
        return;
    }
    // A second completion would move the progression on twice.
    if (gameOverFlag || gameCompleteFlag || attemptEnded_) return;
    // completed_ makes MarkHusbandCaught refuse a later catch, and attemptEnded_ closes the way to
    // GameOver.
    attemptEnded_ = completed_ = true;
    gameCompleteFlag = true;
    // Must come before the routine, because UnlockNextLevel changes the saved level that the event
    // reads. Finishing level 2 reports "Level 3"; sent afterwards, it would name the next one.
    GAProgressEvent(StatusComplete);
    Log::Info("GameComplete");
    StartRoutine(CompleteRoutine());
}

Routine GamePlayManager::CompleteRoutine() {
    {
        // The level's coins are saved with the progression, so no kill can keep one without the
        // other; the panel shows and counts them when it appears.
        PlayerPrefs::Group together;
        UnlockNextLevel();
        GameObject* panel = uiManager ? uiManager->gameCompleteScreen.Get() : nullptr;
        if (auto* payout = panel ? panel->GetComponent<GameCompleteScript>() : nullptr) payout->PayReward();
    }
    // The group's block has closed by now, so it is not held open across the wait below.
    HidePlayHud();
    co_await WaitSeconds{1.0f};
    if (uiManager) SetActive(uiManager->gameCompleteScreen, true);
}

void GamePlayManager::HidePlayHud() {
    if (!uiManager) return;
    // The attempt is over: nothing is left to do, so the task line goes with the controls.
    SetActive(uiManager->radarArrows, false);
    SetActive(uiManager->currentTaskUI, false);
    uiManager->ShowPlayControls(false);
}

void GamePlayManager::GameOver() {
    // Whichever ending arrives first keeps the attempt; repeated calls send no second event and
    // open no second screen.
    if (gameCompleteFlag || gameOverFlag || attemptEnded_) return;
    attemptEnded_ = true;
    gameOverFlag = true;
    GAProgressEvent(StatusFail);
    Log::Info("GameOver");
    StartRoutine(GameOverRoutine());
}

Routine GamePlayManager::GameOverRoutine() {
    HidePlayHud();
    co_await WaitSeconds{1.0f};
    if (uiManager) SetActive(uiManager->gameOverScreen, true);
}

// ---------------------------------------------------------------- wife distraction

void GamePlayManager::OnEnable() {
    // Connected only while enabled, so a disabled manager ignores the reward. The caught
    // connection made in JoinWorld behaves differently and lasts through disabling.
    wifeDistractionReward_ = Data_KJ::OnRewardWifeDistraction.Connect([this] { RewardWifeDistraction(); });
}

void GamePlayManager::OnDisable() {
    wifeDistractionReward_.Reset();
}

void GamePlayManager::RewardWifeDistraction() {
    Log::Info("RewardWifeDistraction()");
    // Hidden before the fade begins, so a second press during the sequence is impossible.
    if (uiManager) SetActive(uiManager->videoBtnToDistractWife, false);
    StartRoutine(WifeDistractionRoutine());
}

// Plays the same sequence as the reward, but leaves the video button as it is.
void GamePlayManager::ShowWifeDistractionCutScene() { StartRoutine(WifeDistractionRoutine()); }

// The wife and the player are switched off behind the fade, and nothing here switches them back
// on. The play flags do not change, so the attempt goes on, and whatever ends the scene must
// enable both again.
Routine GamePlayManager::WifeDistractionRoutine() {
    if (uiManager) uiManager->ShowFadingPanel();
    co_await WaitSeconds{1.0f};
    EnableWife(false);
    SetActive(wifeDistractionCutScene, true);
    EnablePlayer(false);
    if (uiManager && uiManager->fadingPanel) uiManager->fadingPanel->FadeOut(1.0f);
}

// ---------------------------------------------------------------- analytics and progression

void GamePlayManager::GAProgressEvent(int status) {
    std::string title = GetModeName();
    int level = Prefs::CurrentLevel();
    Log::Info("PlayerPrefsHandler.CurrentLevel: " + std::to_string(level));
    // Any status other than complete or fail is reported as a start.
    ProgressionStatus s = status == StatusComplete ? ProgressionStatus::Complete
                          : status == StatusFail   ? ProgressionStatus::Fail
                                                   : ProgressionStatus::Start;
    // Saved levels count from 0 and the text from 1, so level 0 is sent as "Level 1". The
    // saturating sum keeps a damaged, huge value from overflowing.
    Analytics::NewProgressionEvent(s, "Mode " + title + " Level " + std::to_string(SaturatingAdd(level, 1)));
}

void GamePlayManager::GAThrowExceptionEvent(std::string str) {
    Analytics::NewErrorEvent(ErrorSeverity::Debug, str);
}

// Moves the saved level on and opens a new one only when the newest was finished. With 3 unlocked,
// finishing level 2 gives 4 unlocked and current level 3; replaying level 0 keeps 3 unlocked and
// makes level 1 current.
void GamePlayManager::UnlockNextLevel() {
    const int mode = Prefs::CurrentMode();
    const int finished = Prefs::CurrentLevel();
    // Modes other than 0 and 1 count from mode 0's unlocked levels.
    int unlocked = mode == 1 ? Prefs::Mode1_UnlockLevel() : Prefs::Mode0_UnlockLevel();
    if (unlocked <= 9) {
        if (finished == SaturatingAdd(unlocked, -1)) ++unlocked;
        Prefs::SetCurrentLevel(SaturatingAdd(finished, 1));
    } else if (unlocked == 10) {
        if (finished == 9) {
            Prefs::SetCurrentLevel(0);
            // Opens mode 1 only while it is closed, so replaying mode 0's last level does not
            // throw away progress: a mode 1 count of 5 stays 5.
            if (mode == 0 && Prefs::Mode1_UnlockLevel() == 0) Prefs::SetMode1_UnlockLevel(1);
        } else if (finished >= 0 && finished <= 8) {
            Prefs::SetCurrentLevel(finished + 1);
        }
    }
    switch (mode) {
        case 0:
            Prefs::SetMode0_UnlockLevel(unlocked);
            break;
        case 1:
            Prefs::SetMode1_UnlockLevel(unlocked);
            break;
        case 2:
            Prefs::SetMode2_UnlockLevel(unlocked);
            break;
        default:
            break;
    }
    // Runs after the last level with all ten open. Level 0 was stored above, so the pair points to
    // the first level of the next mode: mode 0 leads to 1, while 1 and 2 lead back to 0.
    if (finished == 9 && unlocked == 10) Prefs::SetCurrentMode(mode <= 0 ? mode + 1 : 0);
}

std::string GamePlayManager::GetModeName() {
    switch (Prefs::CurrentMode()) {
        case 0:
            return "ZuzirarOraReDid";
        case 1:
            return "Zovodav Oz Uze Darovizi";
        default:
            return "WrongMode";
    }
}

// Reads the level at the moment of the call, so it must run before the saved level moves on, or
// the event names the wrong one.
void GamePlayManager::GASkipLevelRewardEvent() {
    Analytics::NewDesignEvent("Mode" + GetModeName() + " Level Skipped " +
                              std::to_string(SaturatingAdd(Prefs::CurrentLevel(), 1)));
}

// ---------------------------------------------------------------- sound

void GamePlayManager::ApplySoundSettings() {
    // With sound off the whole scene is silent, music included.
    AudioListener::SetPause(!Prefs::GetBool("Sound"));
    // There may be no controller, for example when play begins without the scene that holds it.
    // The menu track is stopped first because the controller survives scene loads and could still
    // be playing it.
    if (SoundController* sound = SoundController::instance()) {
        sound->MuteMainMenuBackgroundMusic();
        sound->PlayGamePlayBackgroundMusic();
        if (sound->_gamePlayBgAudioSource) sound->_gamePlayBgAudioSource->SetVolume(0.8f);
    }
}

// ---------------------------------------------------------------- registration

void GamePlayManager::Register(TypeBuilder<GamePlayManager>& type) {
    // The four play flags can be set from scene data, but the private markers that decide how an
    // attempt ends are not registered.
    type.Field("areaSystem", &GamePlayManager::areaSystem);
    type.Field("uiManager", &GamePlayManager::uiManager);
    type.Field("levelsData", &GamePlayManager::levelsData);
    type.Field("player", &GamePlayManager::player);
    type.Field("wifeAI", &GamePlayManager::wifeAI);
    type.Field("currentLevel", &GamePlayManager::currentLevel);
    type.Field("modes", &GamePlayManager::modes);
    type.Field("levelIndex", &GamePlayManager::levelIndex).NamesFile();
    type.Field("gameStartCutScene", &GamePlayManager::gameStartCutScene);
    type.Field("levelFailCutScene", &GamePlayManager::levelFailCutScene);
    type.Field("wifeDistractionCutScene", &GamePlayManager::wifeDistractionCutScene);
    type.Field("gameStartFlag", &GamePlayManager::gameStartFlag);
    type.Field("gamePauseFlag", &GamePlayManager::gamePauseFlag);
    type.Field("gameOverFlag", &GamePlayManager::gameOverFlag);
    type.Field("gameCompleteFlag", &GamePlayManager::gameCompleteFlag);
    type.Field("isTestingOn", &GamePlayManager::isTestingOn);
    type.Field("modeNo", &GamePlayManager::modeNo);
    type.Field("lvlNo", &GamePlayManager::lvlNo);
    // These are the entry points callable by name. GameStart and CurrentLevelSettings matter most,
    // since after a cut scene nothing in this class calls them.
    type.Operation("CurrentLevelSettings", &GamePlayManager::CurrentLevelSettings);
    type.Operation("GameStart", &GamePlayManager::GameStart);
    type.Operation("SetGameToPlay", &GamePlayManager::SetGameToPlay);
    type.Operation("EnablePlayer", &GamePlayManager::EnablePlayer);
    type.Operation("EnableWife", &GamePlayManager::EnableWife);
    type.Operation("WifeSetting", &GamePlayManager::WifeSetting);
    type.Operation("ShowCutScene", &GamePlayManager::ShowCutScene);
    type.Operation("GameComplete", &GamePlayManager::GameComplete);
    type.Operation("GameOver", &GamePlayManager::GameOver);
    type.Operation("GAProgressEvent", &GamePlayManager::GAProgressEvent);
    type.Operation("GAThrowExceptionEvent", &GamePlayManager::GAThrowExceptionEvent);
    type.Operation("UnlockNextLevel", &GamePlayManager::UnlockNextLevel);
    type.Operation("GASkipLevelRewardEvent", &GamePlayManager::GASkipLevelRewardEvent);
    type.Operation("RewardWifeDistraction", &GamePlayManager::RewardWifeDistraction);
    type.Operation("ShowWifeDistractionCutScene", &GamePlayManager::ShowWifeDistractionCutScene);
}

}  // namespace tiptoe
