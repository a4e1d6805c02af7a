// One attempt at a level in a real game-play scene: set-up, the one-time start cut scene, start of
// play, completion one frame after LevelComplete, the fail sequence, one ending only, the play controls
// around cut scenes and panels, and the saved-level fallback.
#include "game/level/GamePlayManager.h"

#include <gtest/gtest.h>

#include <functional>

#include "game/core/PlayerPrefsHandler.h"
#include "game/level/LevelBasedParams.h"
#include "game/rewards/Data_KJ.h"
#include "game/support/GamePlayScene.h"
#include "game/ui/GamePlayUIManager.h"
#include "game/world/ObjectEventTrigger.h"

namespace tiptoe::testing {
namespace {

using Prefs = PlayerPrefsHandler;
using GamePlayManagerTest = GamePlaySceneTest;

TEST_F(GamePlayManagerTest, SceneStartCopiesTheLevelAndTypesItsObjective) {
    LoadGamePlay();
    EXPECT_EQ(Progressions(), (std::vector<std::string>{"Start Mode ZuzirarOraReDid Level 1"}));
    ASSERT_NE(manager->currentLevel, nullptr);
    EXPECT_EQ(manager->currentLevel->Object().Name(), "LevelA");
    EXPECT_TRUE(Active("Canvas/Objective"));
    EXPECT_FALSE(Active("LevelA/PlayArea"));
    // Typed one character per 0.03 s: after 0.1 s only part of "Make tea." shows.
    Run(0.1);
    std::string partial = TextOf("Canvas/Objective/Text");
    EXPECT_FALSE(partial.empty());
    EXPECT_LT(partial.size(), 9u);
    EXPECT_EQ(partial, std::string("Make tea.").substr(0, partial.size()));
    Run(0.5);
    EXPECT_EQ(TextOf("Canvas/Objective/Text"), "Make tea.");
    EXPECT_FALSE(manager->IsGameReadyToPlay());
}

TEST_F(GamePlayManagerTest, OkStartsPlayWithEverythingPlaced) {
    LoadGamePlay();
    Run(0.1);
    Play();
    std::string typed = TextOf("Canvas/Objective/Text");
    EXPECT_TRUE(manager->IsGameReadyToPlay());
    EXPECT_FALSE(Active("Canvas/Objective"));
    for (const char* shown : {"Canvas/Radar", "Canvas/Controls", "Canvas/Task", "Player", "LevelA/PlayArea",
                              "Wife", "Canvas/WifeView", "LevelA/Waypoints", "Canvas/Distract"}) {
        EXPECT_TRUE(Active(shown)) << shown;
    }
    EXPECT_EQ(TextOf("Canvas/Task/Label"), "Find the kettle");
    Vec3 p = Obj("Player")->GetTransform().Position();
    EXPECT_NEAR(p.x, 2.0f, 1e-5);
    EXPECT_NEAR(p.z, 3.0f, 1e-5);
    EXPECT_NEAR(Obj("Player")->GetTransform().EulerAngles().y, 90.0f, 1e-3);
    EXPECT_NEAR(Obj("Wife")->GetTransform().Position().x, -4.0f, 1e-5);
    auto* wife = Obj("Wife")->GetComponent<WifeAI>();
    EXPECT_TRUE(Obj("Wife/Camera")->ActiveSelf());
    EXPECT_EQ(wife->waypoints.Get(), Obj("LevelA/Waypoints"));
    EXPECT_EQ(TestJournal::lines, (std::vector<std::string>{"level started"}));
    // The typing stopped where it was.
    Run(0.5);
    EXPECT_EQ(TextOf("Canvas/Objective/Text"), typed);
}

TEST_F(GamePlayManagerTest, GameStartCutSceneShowsOncePerInstall) {
    SetManagerFields(R"(, "gameStartCutScene": "StartCutScene")");
    LoadGamePlay();
    EXPECT_TRUE(Active("StartCutScene"));
    EXPECT_EQ(manager->currentLevel, nullptr) << "the level waits for the cut scene's end";
    EXPECT_TRUE(Prefs::GetBool("StartingCutScene"));
    manager->CurrentLevelSettings();  // the cut scene's end
    EXPECT_TRUE(Active("Canvas/Objective"));
    LogCapture log;
    manager->CurrentLevelSettings();  // a second call makes no second copy of the level
    EXPECT_TRUE(log.Contains("already set up"));
    int copies = 0;
    for (auto& root : world.Roots()) copies += root->Name() == "LevelA" ? 1 : 0;
    EXPECT_EQ(copies, 1);

    LoadGamePlay();  // the next attempt goes straight to the level
    EXPECT_FALSE(Active("StartCutScene"));
    EXPECT_NE(manager->currentLevel, nullptr);
}

TEST_F(GamePlayManagerTest, LevelStartCutSceneComesBeforeTheObjective) {
    Prefs::SetCurrentLevel(1);
    LoadGamePlay();
    EXPECT_TRUE(Active("LevelB/Intro"));
    EXPECT_FALSE(Active("Canvas/Objective"));
    Obj("LevelB")->SendMessage("StartTheLevel");  // the cut scene's end
    Run(0.2);
    EXPECT_TRUE(Active("Canvas/Objective"));
    EXPECT_EQ(TextOf("Canvas/Objective/Text").substr(0, 2), "Sn");
    Play();
    // A level without a wife leaves her, her view and the distraction button as the scene has them.
    EXPECT_FALSE(Active("Wife"));
    EXPECT_FALSE(Active("Canvas/WifeView"));
    EXPECT_FALSE(Active("Canvas/Distract"));
    manager->EnableWife(true);
    EXPECT_FALSE(Active("Wife"));
}

TEST_F(GamePlayManagerTest, CompletionComesOneFrameAfterLevelCompleteAndThePanelOneSecondLater) {
    LoadGamePlay();
    Play();
    Analytics::Reset();
    manager->currentLevel->LevelComplete();
    EXPECT_FALSE(manager->gameCompleteFlag) << "not in the same call";
    world.Frame(kFrame);
    EXPECT_TRUE(manager->gameCompleteFlag);
    EXPECT_FALSE(manager->IsGameReadyToPlay());
    EXPECT_EQ(Progressions(), (std::vector<std::string>{"Complete Mode ZuzirarOraReDid Level 1"}));
    // Progression ran before the panel shows; the radar arrows went at once.
    EXPECT_EQ(Prefs::CurrentLevel(), 1);
    EXPECT_EQ(Prefs::Mode0_UnlockLevel(), 2);
    EXPECT_FALSE(Active("Canvas/Radar"));
    Run(0.9);
    EXPECT_FALSE(Active("Canvas/Complete"));
    Run(0.15);
    EXPECT_TRUE(Active("Canvas/Complete"));
    world.Frame(kFrame);  // the panel's first frame pays the coins
    EXPECT_EQ(Prefs::Coins(), 1100);
    EXPECT_EQ(TextOf("Canvas/Complete/Reward"), "100");
    EXPECT_EQ(TextOf("Canvas/Coins"), "1100");
    EXPECT_EQ(TextOf("Canvas/Pause/Coins"), "1100");

    // Neither a failure nor a second completion changes anything now.
    manager->GameOver();
    manager->GameComplete();
    Run(1.2);
    EXPECT_FALSE(Active("Canvas/Over"));
    EXPECT_EQ(Prefs::CurrentLevel(), 1);
    EXPECT_EQ(Progressions().size(), 1u);
}

TEST_F(GamePlayManagerTest, FailSequenceFadesPlaysTheAreaCutSceneThenShowsTheFailurePanel) {
    LoadGamePlay();
    Play();
    PlayerPrefsHandler::CurrentPlayerArea = Areas::Kitchen;
    manager->ShowCutScene(nullptr);
    EXPECT_TRUE(Active("Canvas/Fader"));
    Run(0.95);
    EXPECT_TRUE(Active("Player"));
    EXPECT_FALSE(Active("FailCut"));
    Run(0.1);
    // At 1 s: wife and player gone, play area hidden, the cut scene placed at the kitchen's pose.
    EXPECT_FALSE(Active("Wife"));
    EXPECT_FALSE(Active("Player"));
    EXPECT_FALSE(Active("LevelA/PlayArea"));
    EXPECT_FALSE(Active("Canvas/Controls"));
    ASSERT_TRUE(Active("FailCut"));
    EXPECT_NEAR(Obj("FailCut")->GetTransform().Position().x, 5.0f, 1e-5);
    EXPECT_NEAR(Obj("FailCut")->GetTransform().EulerAngles().y, 180.0f, 1e-3);
    EXPECT_FALSE(manager->gameOverFlag) << "the cut scene's end fails the level";
    Run(1.0);
    EXPECT_FALSE(Active("Canvas/Fader")) << "faded out and switched off";

    Analytics::Reset();
    manager->GameOver();  // the cut scene's end
    EXPECT_EQ(Progressions(), (std::vector<std::string>{"Fail Mode ZuzirarOraReDid Level 1"}));
    Run(1.05);
    EXPECT_TRUE(Active("Canvas/Over"));
    manager->GameComplete();  // ignored after a failure
    world.Frame(kFrame);
    EXPECT_EQ(Prefs::CurrentLevel(), 0);
    EXPECT_FALSE(manager->gameCompleteFlag);
}

/// A pause in the second between the end of an attempt and its panel holds the panel, and resuming
/// never opens the finished attempt again: one ending, one panel, one analytics event.
TEST_F(GamePlayManagerTest, PauseInTheGapBeforeThePanelNeitherReopensNorRepeatsTheAttempt) {
    struct Case {
        const char* what;
        bool completed;
        const char* panel;
        const char* otherPanel;
        const char* event;
        int savedLevel, unlocked;
    };
    const Case cases[] = {
        {"completion", true, "Canvas/Complete", "Canvas/Over", "Complete Mode ZuzirarOraReDid Level 1", 1, 2},
        {"failure", false, "Canvas/Over", "Canvas/Complete", "Fail Mode ZuzirarOraReDid Level 1", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::SetCurrentLevel(0);
        Prefs::SetMode0_UnlockLevel(1);
        Prefs::SetCoins(1000);
        LoadGamePlay();
        Play();
        Analytics::Reset();
        auto end = [&] {
            if (c.completed) {
                manager->currentLevel->LevelComplete();
                world.Frame(kFrame);
            } else {
                manager->GameOver();  // the fail cut scene's end
            }
        };
        end();
        Run(0.5);
        ui->PauseBtnClick();
        for (int i = 0; i < 600; ++i) world.Frame(kFrame);
        EXPECT_FALSE(Active(c.panel)) << "held by the pause";
        ui->PauseScreenBtnClicked(0);
        EXPECT_FALSE(manager->IsGameReadyToPlay());
        // Whatever ends the attempt again after the resume is ignored.
        end();
        manager->currentLevel->LevelComplete();
        world.Frame(kFrame);
        manager->GameOver();
        Run(0.45);
        EXPECT_FALSE(Active(c.panel)) << "the panel comes one game second after the end";
        Run(0.1);
        EXPECT_TRUE(Active(c.panel));
        Run(2.0);
        EXPECT_FALSE(Active(c.otherPanel));
        EXPECT_EQ(Progressions(), (std::vector<std::string>{c.event}));
        EXPECT_EQ(manager->gameCompleteFlag, c.completed);
        EXPECT_EQ(manager->gameOverFlag, !c.completed);
        EXPECT_EQ(Prefs::CurrentLevel(), c.savedLevel);
        EXPECT_EQ(Prefs::Mode0_UnlockLevel(), c.unlocked);
        EXPECT_EQ(Prefs::Coins(), c.completed ? 1100 : 1000) << "paid once";
    }
}

/// Resume puts back exactly what the pause covered, whatever was on screen.
TEST_F(GamePlayManagerTest, ResumeReturnsToExactlyThePausedState) {
    // The four flags, what the player sees and uses, and the husband's own two switches.
    auto look = [&] {
        auto* husband = Obj("Player")->GetComponent<FirstPersonController>();
        auto bit = [](bool b) { return b ? '1' : '0'; };
        return std::string{"flags "} + bit(manager->gameStartFlag) + bit(manager->gamePauseFlag) +
               bit(manager->gameOverFlag) + bit(manager->gameCompleteFlag) + " player " + bit(Active("Player")) +
               " controls " + bit(Active("Canvas/Controls")) + " radar " + bit(Active("Canvas/Radar")) +
               " task " + bit(Active("Canvas/Task")) + " move " + bit(husband->playerCanMove) + " look " +
               bit(husband->cameraCanMove);
    };
    auto caught = [&] {
        Play();
        PlayerPrefsHandler::CurrentPlayerArea = Areas::Kitchen;
        manager->ShowCutScene(nullptr);
        Run(1.05);
        manager->GameOver();  // the fail cut scene's end
        Run(1.05);
        ASSERT_TRUE(Active("Canvas/Over"));
    };
    struct Case {
        const char* what;
        std::function<void()> reach;
    };
    const Case cases[] = {
        {"objective card", [&] { Run(0.1); }},
        {"playing", [&] { Play(); }},
        {"level start cut scene", [&] {
             Prefs::SetCurrentLevel(1);
             LoadGamePlay();
         }},
        {"gap after the completion", [&] {
             Play();
             manager->currentLevel->LevelComplete();
             world.Frame(kFrame);
         }},
        {"under the failure panel", caught},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::SetCurrentLevel(0);
        LoadGamePlay();
        c.reach();
        const std::string before = look();
        const std::string typed = TextOf("Canvas/Objective/Text");
        ui->PauseBtnClick();
        ui->PauseBtnClick();  // a second press changes nothing
        for (int i = 0; i < 120; ++i) world.Frame(kFrame);
        ui->PauseScreenBtnClicked(0);
        EXPECT_EQ(look(), before);
        EXPECT_FALSE(Active("Canvas/Pause"));
        EXPECT_EQ(TextOf("Canvas/Objective/Text"), typed) << "nothing typed while paused";
    }
    // The objective card goes on typing after a resume, and its OK then starts play as usual.
    Prefs::SetCurrentLevel(0);
    LoadGamePlay();
    ui->PauseBtnClick();
    ui->PauseScreenBtnClicked(0);
    Run(0.6);
    EXPECT_EQ(TextOf("Canvas/Objective/Text"), "Make tea.");
    EXPECT_FALSE(Active("Player"));
    Play();
    EXPECT_TRUE(manager->IsGameReadyToPlay());
    EXPECT_TRUE(Active("Player"));
    EXPECT_TRUE(Active("Canvas/Controls"));
}

TEST_F(GamePlayManagerTest, ALevelWithoutTasksPlaysWithAnEmptyTaskLine) {
    std::string level = kLevelWithWife;
    const std::string tasks = R"("tasks": ["Find the kettle", "Fill the kettle", "Hide"], )";
    ASSERT_NE(level.find(tasks), std::string::npos);
    level.erase(level.find(tasks), tasks.size());
    Write("levels/a.json", level);
    LogCapture log;
    LoadGamePlay();
    Play();
    EXPECT_TRUE(log.Contains("the level has no tasks"));
    EXPECT_TRUE(manager->IsGameReadyToPlay());
    for (int step : {0, 1, -1}) {
        manager->currentLevel->SetCurrentTask(step);
        EXPECT_EQ(TextOf("Canvas/Task/Label"), "") << "after SetCurrentTask(" << step << ")";
    }
}

TEST_F(GamePlayManagerTest, FailInAnAreaWithoutAPoseFailsAtOnce) {
    LoadGamePlay();
    Play();
    PlayerPrefsHandler::CurrentPlayerArea = Areas::BedroomUp1;
    manager->ShowCutScene(nullptr);
    Run(1.05);
    EXPECT_TRUE(manager->gameOverFlag);
    EXPECT_FALSE(Active("FailCut"));
    Run(1.05);
    EXPECT_TRUE(Active("Canvas/Over"));
}

TEST_F(GamePlayManagerTest, WithoutAnAreaSystemTheCatchFailsTheLevelAtOnce) {
    LoadGamePlay();
    Play();
    manager->areaSystem = nullptr;
    manager->ShowCutScene(nullptr);
    Run(1.05);
    EXPECT_TRUE(manager->gameOverFlag) << "not left in the dark";
    EXPECT_FALSE(Active("Player"));
    Run(1.0);
    EXPECT_TRUE(Active("Canvas/Over"));
}

TEST_F(GamePlayManagerTest, SavedLevelOutsideTheCatalogueFallsBackToTheFirstLevel) {
    struct Case {
        int mode, level;
    };
    for (Case c : {Case{0, 10}, Case{1, -1}, Case{5, 0}, Case{-2, 3}}) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.level));
        Prefs::SetCurrentMode(c.mode);
        Prefs::SetCurrentLevel(c.level);
        LogCapture log;
        LoadGamePlay();
        EXPECT_TRUE(log.Contains("playing the first level of mode 0 instead"));
        EXPECT_EQ(Prefs::CurrentMode(), 0);
        EXPECT_EQ(Prefs::CurrentLevel(), 0);
        EXPECT_EQ(manager->currentLevel->Object().Name(), "LevelA");
    }
}

TEST_F(GamePlayManagerTest, TheLevelIndexReplacesTheScenesTemplates) {
    // The scene's own list plays a then b; the index swaps them.
    Write("levels/index.json", R"({"modes": [{"name": "First", "levels": [
        {"id": "intro", "template": "levels/b.json"}, {"id": "tea", "template": "levels/a.json"}]}]})");
    SetManagerFields(R"(, "levelIndex": "levels/index.json")");
    for (int level : {0, 1}) {
        Prefs::SetCurrentLevel(level);
        LogCapture log;
        LoadGamePlay();
        EXPECT_FALSE(log.Contains("error")) << log.Text();
        ASSERT_NE(manager->currentLevel, nullptr);
        EXPECT_EQ(manager->currentLevel->Object().Name(), level == 0 ? "LevelB" : "LevelA");
        ASSERT_EQ(manager->modes.size(), 1u);
        EXPECT_EQ(manager->modes[0].levels.size(), 2u);
    }
}

TEST_F(GamePlayManagerTest, AFaultyLevelIndexIsLoggedAndKeepsTheSave) {
    SetManagerFields(R"(, "levelIndex": "levels/index.json")");
    // Level 1's template is missing and the mode's name differs from the catalogue's: both are said,
    // level 0 still plays, and level 1 goes back to the menu with its save untouched.
    Write("levels/index.json", R"({"modes": [{"name": "Frist", "levels": [
        {"id": "intro", "template": "levels/b.json"}, {"id": "tea", "template": "levels/none.json"}]}]})");
    {
        LogCapture log;
        LoadGamePlay();
        EXPECT_TRUE(log.Contains("index.json: /modes/0/name: \"Frist\", but the texts catalogue calls mode 0 \"First\""))
            << log.Text();
        EXPECT_TRUE(log.Contains("index.json: /modes/0/levels/1/template: prefab 'levels/none.json' not found"));
        ASSERT_NE(manager->currentLevel, nullptr);
        EXPECT_EQ(manager->currentLevel->Object().Name(), "LevelB");
    }
    struct Case {
        const char* index;  // nullptr: no index file at all
        const char* said;
    };
    const Case cases[] = {
        {nullptr, "index.json: cannot read the level index"},
        {R"({"modes": [{"name": "First", "levels": [{"id": "intro", "template": "levels/b.json"},)",
         "index.json: not valid JSON"},
        {R"({"modes": [{"name": "First", "levels": [{"id": "intro", "template": "levels/b.json"},
                       {"id": "tea", "template": "levels/none.json"}]}]})",
         "levels/index.json lists no level template for mode 0 level 1; back to the menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        if (c.index) {
            Write("levels/index.json", c.index);
        } else {
            std::filesystem::remove(content / "levels/index.json");
        }
        Prefs::SetCurrentLevel(1);
        Prefs::SetMode0_UnlockLevel(2);
        LogCapture log;
        LoadGamePlay();
        EXPECT_TRUE(log.Contains(c.said)) << log.Text();
        EXPECT_EQ(manager->currentLevel, nullptr);
        WaitForSceneChange();
        EXPECT_EQ(world.Scenes().ActiveSceneIndex(), 1) << "back on the menu";
        EXPECT_EQ(Prefs::CurrentMode(), 0);
        EXPECT_EQ(Prefs::CurrentLevel(), 1);
        EXPECT_EQ(Prefs::Mode0_UnlockLevel(), 2);
    }
}

TEST_F(GamePlayManagerTest, TestingSwitchForcesTheSavedLevelOnEveryLoad) {
    SetManagerFields(R"(, "isTestingOn": true, "modeNo": 1, "lvlNo": 1)");
    LoadGamePlay();
    EXPECT_EQ(Prefs::CurrentMode(), 1);
    EXPECT_EQ(Prefs::CurrentLevel(), 1);
    EXPECT_EQ(manager->currentLevel->Object().Name(), "LevelA");
    Play();
    manager->currentLevel->LevelComplete();
    world.Frame(kFrame);
    EXPECT_EQ(Prefs::CurrentLevel(), 2) << "the completion moved the saved level on";
    // The next load, and any after it, plays the forced level again; the values stay saved.
    for (int load = 0; load < 2; ++load) {
        LoadGamePlay();
        EXPECT_EQ(Prefs::CurrentMode(), 1);
        EXPECT_EQ(Prefs::CurrentLevel(), 1);
        EXPECT_EQ(manager->PlayedLevel(), 1);
    }
    SetManagerFields(R"(, "isTestingOn": false, "modeNo": 0, "lvlNo": 5)");
    LoadGamePlay();
    EXPECT_EQ(Prefs::CurrentLevel(), 1) << "switched off, nothing is forced";
}

TEST_F(GamePlayManagerTest, EitherEndingHidesTheRadarArrowsAtOnce) {
    for (bool completed : {true, false}) {
        SCOPED_TRACE(completed ? "completion" : "failure");
        Prefs::SetCurrentLevel(0);
        LoadGamePlay();
        Play();
        ASSERT_TRUE(Active("Canvas/Radar"));
        if (completed) {
            manager->currentLevel->LevelComplete();
            world.Frame(kFrame);
        } else {
            manager->GameOver();
        }
        EXPECT_FALSE(Active("Canvas/Radar"));
        Run(1.1);
        EXPECT_FALSE(Active("Canvas/Radar")) << "not even under the panel";
    }
}

// A hand-over still in flight when she catches him lands after the catch: it must not complete the
// level over her fail cut scene. And once the level is complete she can no longer fail it.
TEST_F(GamePlayManagerTest, AfterTheCatchNothingCompletesAndAfterTheCompletionNothingFails) {
    {
        SCOPED_TRACE("caught first");
        LoadGamePlay();
        Play();
        PlayerPrefsHandler::CurrentPlayerArea = Areas::Kitchen;
        Analytics::Reset();
        LogCapture log;
        manager->ShowCutScene(nullptr);
        Run(0.5);
        manager->currentLevel->LevelComplete();  // the landing, under the fade
        world.Frame(kFrame);
        EXPECT_TRUE(log.Contains("the husband has been caught; GameComplete ignored"));
        EXPECT_FALSE(manager->gameCompleteFlag);
        Run(0.6);
        EXPECT_TRUE(Active("FailCut"));
        manager->currentLevel->LevelComplete();  // and during the cut scene
        world.Frame(kFrame);
        manager->GameOver();  // the cut scene's end
        Run(1.1);
        EXPECT_TRUE(Active("Canvas/Over"));
        EXPECT_FALSE(Active("Canvas/Complete"));
        EXPECT_EQ(Prefs::CurrentLevel(), 0);
        EXPECT_EQ(Prefs::Mode0_UnlockLevel(), 1);
        EXPECT_EQ(Progressions(), (std::vector<std::string>{"Fail Mode ZuzirarOraReDid Level 1"}));
    }
    {
        SCOPED_TRACE("completed first");
        Prefs::SetCurrentLevel(0);
        LoadGamePlay();
        Play();
        Analytics::Reset();
        LogCapture log;
        manager->currentLevel->LevelComplete();
        world.Frame(kFrame);
        manager->ShowCutScene(nullptr);
        EXPECT_TRUE(log.Contains("ShowCutScene ignored"));
        EXPECT_FALSE(Active("Canvas/Fader"));
        Run(1.2);
        EXPECT_FALSE(Active("FailCut"));
        EXPECT_TRUE(Active("Canvas/Complete"));
        EXPECT_FALSE(manager->gameOverFlag);
        EXPECT_EQ(Progressions(), (std::vector<std::string>{"Complete Mode ZuzirarOraReDid Level 1"}));
    }
}

// What the player plays with goes for every cut scene and end panel and comes back when play resumes.
TEST_F(GamePlayManagerTest, PlayControlsHideForCutScenesAndEndPanelsAndComeBackWithPlay) {
    const std::vector<std::string> controls{"Canvas/Controls", "Canvas/PickDrop", "Canvas/Distract",
                                            "Canvas/WifeView"};
    auto shown = [&] {
        std::vector<std::string> out;
        for (const std::string& c : controls) {
            if (Active(c)) out.push_back(c);
        }
        return out;
    };
    // What the player's look does every physics step while he faces an item.
    auto look = [&] { ui->AddPickDropActionListener([] {}); };
    auto start = [&] {
        Prefs::SetCurrentLevel(0);
        LoadGamePlay();
        Play();
        look();
        ASSERT_EQ(shown(), controls);
    };
    for (bool caught : {true, false}) {
        SCOPED_TRACE(caught ? "caught" : "completed");
        start();
        if (caught) {
            PlayerPrefsHandler::CurrentPlayerArea = Areas::Kitchen;
            manager->ShowCutScene(nullptr);
        } else {
            manager->currentLevel->LevelComplete();
            world.Frame(kFrame);
        }
        EXPECT_EQ(shown(), std::vector<std::string>{}) << "at once";
        look();
        EXPECT_FALSE(Active("Canvas/PickDrop")) << "a look under the fade shows nothing";
        Run(1.1);
        if (caught) {
            EXPECT_TRUE(Active("FailCut"));
            EXPECT_EQ(shown(), std::vector<std::string>{}) << "over the fail cut scene";
            manager->GameOver();
            Run(1.1);
        }
        EXPECT_TRUE(Active(caught ? "Canvas/Over" : "Canvas/Complete"));
        EXPECT_EQ(shown(), std::vector<std::string>{}) << "over the panel";
    }

    // The pause screen hides them and resume brings every one back (the context button at his next look).
    start();
    ui->PauseBtnClick();
    EXPECT_EQ(shown(), std::vector<std::string>{});
    ui->PauseScreenBtnClicked(0);
    look();
    EXPECT_EQ(shown(), controls);

    // The distraction cut scene hides them; its end brings them back, all but the spent video button.
    Data_KJ::AdType = 10;
    Data_KJ::RewardedAdWatched();
    Run(1.1);
    EXPECT_EQ(shown(), std::vector<std::string>{});
    Obj("StartCutScene")->AddComponent<ObjectEventTrigger>()->DistractWife();
    look();
    EXPECT_EQ(shown(), (std::vector<std::string>{"Canvas/Controls", "Canvas/PickDrop", "Canvas/WifeView"}));
}

TEST_F(GamePlayManagerTest, StartingCutSceneIsStoredOnlyWhenThereIsAGameStartCutScene) {
    for (bool assigned : {false, true}) {
        SCOPED_TRACE(assigned ? "with a game-start cut scene" : "without one");
        ASSERT_FALSE(PlayerPrefs::HasKey("StartingCutScene"));
        SetManagerFields(assigned ? R"(, "gameStartCutScene": "StartCutScene")" : "");
        LoadGamePlay();
        EXPECT_EQ(PlayerPrefs::HasKey("StartingCutScene"), assigned);
        EXPECT_EQ(manager->currentLevel != nullptr, !assigned);
    }
}

TEST_F(GamePlayManagerTest, SetGameToPlayLeavesExactlyOneFlag) {
    LoadGamePlay();
    struct Case {
        int no;
        bool start, pause, over, complete;
    };
    for (Case c : {Case{0, true, false, false, false}, Case{1, false, true, false, false},
                   Case{2, false, false, true, false}, Case{7, false, false, false, true},
                   Case{-1, false, false, false, true}}) {
        manager->SetGameToPlay(c.no);
        EXPECT_EQ(manager->gameStartFlag, c.start) << c.no;
        EXPECT_EQ(manager->gamePauseFlag, c.pause) << c.no;
        EXPECT_EQ(manager->gameOverFlag, c.over) << c.no;
        EXPECT_EQ(manager->gameCompleteFlag, c.complete) << c.no;
        EXPECT_EQ(manager->IsGameReadyToPlay(), c.no == 0);
    }
}

TEST_F(GamePlayManagerTest, InstanceIsClearedWhenTheSceneGoes) {
    LoadGamePlay();
    world.Scenes().LoadScene(1);
    world.Frame(kFrame);
    EXPECT_EQ(world.Scenes().ActiveSceneIndex(), 1);
    EXPECT_EQ(GamePlayManager::Instance(), nullptr);
}

// A hook or a script may destroy what the level flow points at; the flow's next step then finds its
// reference null instead of reading freed memory (run these under AddressSanitizer, see docs).
TEST_F(GamePlayManagerTest, GameStartAfterTheLevelWasDestroyed) {
    LoadGamePlay();
    world.Destroy(Obj("LevelA"));
    world.Frame(kFrame);
    ASSERT_EQ(Obj("LevelA"), nullptr);
    EXPECT_EQ(manager->currentLevel, nullptr);
    Play();  // the objective's OK: GameStart
    EXPECT_TRUE(manager->IsGameReadyToPlay());
    EXPECT_FALSE(Active("Wife")) << "no level, no wife to place";
    manager->EnableWife(true);
    EXPECT_FALSE(Active("Wife"));
}

TEST_F(GamePlayManagerTest, FailSequenceAfterTheCanvasWasDestroyed) {
    LoadGamePlay();
    Play();
    PlayerPrefsHandler::CurrentPlayerArea = Areas::Kitchen;
    manager->ShowCutScene(nullptr);
    world.Destroy(Obj("Canvas"));
    world.Frame(kFrame);
    ASSERT_EQ(Obj("Canvas"), nullptr);
    Run(1.05);  // the sequence goes on after its wait: fade, wife, player, panels are all reached
    EXPECT_FALSE(Active("Player"));
    EXPECT_FALSE(Active("Wife"));
    EXPECT_TRUE(Active("FailCut"));
    manager->GameOver();  // the cut scene's end: the failure panel would show one second later
    Run(1.05);
    EXPECT_TRUE(manager->gameOverFlag);
}

TEST_F(GamePlayManagerTest, EnablePlayerAfterThePlayerWasDestroyed) {
    LoadGamePlay();
    world.Destroy(Obj("Player"));
    world.Frame(kFrame);
    ASSERT_EQ(Obj("Player"), nullptr);
    Play();  // GameStart places the player and enables it
    EXPECT_TRUE(manager->IsGameReadyToPlay());
    EXPECT_TRUE(Active("Canvas/Controls"));
    ASSERT_TRUE(Obj("Canvas")->GetComponent<GamePlayUIManager>()->CallOperation("PauseBtnClick"));
    EXPECT_FALSE(Active("Canvas/Controls"));
    manager->EnablePlayer(true);
    EXPECT_TRUE(Active("Canvas/Controls"));
}

}  // namespace
}  // namespace tiptoe::testing
