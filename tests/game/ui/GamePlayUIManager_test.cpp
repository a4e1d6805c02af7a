// The game-play interface in a real scene: pause, the end-screen buttons and the level each loads,
// notifications, the context buttons and the cross-promotion counter.
#include "game/ui/GamePlayUIManager.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/audio/AudioListener.h"
#include "engine/render/Camera.h"
#include "game/level/MissionObjectives.h"
#include "game/support/GamePlayScene.h"

namespace tiptoe::testing {
namespace {

using Prefs = PlayerPrefsHandler;
using GamePlayUITest = GamePlaySceneTest;

TEST_F(GamePlayUITest, PauseHoldsTheGameAndResumeBringsPlayBackBySoundSwitch) {
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        // Saved before the scene loads, so both the level and the later resume see this setting.
        Prefs::SetBool("Sound", soundOn);
        LoadGamePlay();
        Play();
        ui->ShowNotificationMsg("Shh");
        ui->PauseBtnClick();
        EXPECT_FLOAT_EQ(world.GetTime().TimeScale(), 0.0f);
        EXPECT_TRUE(Active("Canvas/Pause"));
        EXPECT_TRUE(manager->gamePauseFlag);
        EXPECT_FALSE(manager->gameStartFlag);
        EXPECT_FALSE(Active("Player"));
        EXPECT_FALSE(Active("Canvas/Radar"));
        EXPECT_TRUE(AudioListener::Pause());
        // These 600 frames are far more than the notification's 4 s, so a wait counted in real
        // time would have hidden the box by now. The 4.05 s run after resuming then lets it end.
        for (int i = 0; i < 600; ++i) world.Frame(kFrame);  // ten real seconds
        EXPECT_TRUE(Active("Canvas/Note")) << "the notification's wait holds while paused";

        ui->PauseScreenBtnClicked(0);
        EXPECT_FLOAT_EQ(world.GetTime().TimeScale(), 1.0f);
        // Resuming does not simply unpause the listener: with sound switched off it has to stay
        // paused.
        EXPECT_EQ(AudioListener::Pause(), !soundOn);
        EXPECT_TRUE(manager->IsGameReadyToPlay());
        EXPECT_TRUE(Active("Player"));
        EXPECT_TRUE(Active("Canvas/Radar"));
        EXPECT_FALSE(Active("Canvas/Pause"));
        Run(4.05);
        EXPECT_FALSE(Active("Canvas/Note"));
    }
    // The listener's pause is static, not part of the world, and the last pass leaves it on.
    // Resetting it keeps later tests from starting paused.
    AudioListener::SetPause(false);
}

/// The screen camera drawn last: the highest depth among the enabled ones.
Camera* TopScreenCamera(World& world) {
    Camera* top = nullptr;
    for (Camera* c : world.FindObjectsOfType<Camera>()) {
        // Cameras that draw into a texture never reach the screen, so they are left out along with
        // disabled ones. On equal depth the first one found is kept, and the result is null when
        // no camera qualifies.
        if (!c->IsActiveAndEnabled() || !c->targetTexture.empty()) continue;
        if (!top || c->depth > top->depth) top = c;
    }
    return top;
}

TEST_F(GamePlayUITest, ThePauseScreenStaysOverThePlayersOwnView) {
    LoadGamePlay();
    // The house seen from outside, drawn under everything, and the husband's eyes.
    world.CreateObject("Outside")->AddComponent<Camera>()->depth = -1.0f;
    GameObject* head = world.CreateObject("Eyes", Obj("Player"));
    head->GetTransform().SetLocalPosition({0, 0.7f, 0});
    // The tilt makes the view matrix depend on the head's rotation too, so a camera that only
    // copied the position would fail the comparison.
    head->GetTransform().SetLocalEulerAngles({20, 0, 0});
    Camera* eyes = head->AddComponent<Camera>();
    manager->player->playerCamera.Reset(eyes);
    Play();
    ASSERT_EQ(TopScreenCamera(world), eyes);
    // Set after play has started, so the camera shown during the pause must take over the current
    // field of view and not one read earlier.
    eyes->fieldOfView = 50.0f;
    // Copied before the pause, because pausing deactivates Player and the eyes with it. From then
    // on Outside would be the only camera left for the screen unless another one takes over.
    const Mat4 view = eyes->ViewMatrix();

    ui->PauseBtnClick();
    world.Frame(kFrame);
    ASSERT_FALSE(Active("Player"));
    Camera* shown = TopScreenCamera(world);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->Object().Name(), "Outside") << "the pause must not swap the view for the outside";
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(shown->ViewMatrix()[i][j], view[i][j], 1e-5f);
    }
    EXPECT_FLOAT_EQ(shown->fieldOfView, 50.0f);

    ui->PauseScreenBtnClicked(0);
    world.Frame(kFrame);
    EXPECT_EQ(TopScreenCamera(world), eyes) << "resumed, his own camera shows again";
    // The two left are Outside and the eyes, so repeated pauses do not pile up extra cameras.
    EXPECT_EQ(world.FindObjectsOfType<Camera>().size(), 2u) << "the stand-in is gone";
}

/// Which scene and which saved level each end-of-level button leads to.
TEST_F(GamePlayUITest, EveryButtonLoadsTheRightLevelThroughTheLoadingScreen) {
    enum Panel { Pause, Over, Complete };
    struct Case {
        const char* what;
        int mode, level;  // the level played
        Panel panel;
        // Index handed to the panel's own click handler, so its meaning changes with the panel:
        // home is 2 on the pause and completion panels but 5 on the failure panel.
        int button;
        int scene, savedMode, savedLevel;  // after the load
    };
    // Scene 2 is game play and scene 1 is home. Completing level 3 moves the saved level on to 4,
    // so next and home keep 4 while replay has to go back to 3. After level 9 of mode 0, next
    // leads to mode 1 level 0, and replay must restore the mode as well as the level.
    const Case cases[] = {
        {"pause restart", 0, 3, Pause, 1, 2, 0, 3},
        {"pause home", 0, 3, Pause, 2, 1, 0, 3},
        {"failure retry", 0, 3, Over, 0, 2, 0, 3},
        {"failure home", 0, 3, Over, 5, 1, 0, 3},
        {"completion next", 0, 3, Complete, 0, 2, 0, 4},
        {"completion replay", 0, 3, Complete, 1, 2, 0, 3},
        {"completion home", 0, 3, Complete, 2, 1, 0, 4},
        {"replay after the tenth level of mode 0", 0, 9, Complete, 1, 2, 0, 9},
        {"next after the tenth level of mode 0", 0, 9, Complete, 0, 2, 1, 0},
        {"replay after the tenth level of mode 1", 1, 9, Complete, 1, 2, 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::SetCurrentMode(c.mode);
        Prefs::SetCurrentLevel(c.level);
        Prefs::SetMode0_UnlockLevel(10);
        // In the mode 0 rows mode 1 starts with nothing unlocked, so moving on from the tenth
        // level has to work from that state.
        Prefs::SetMode1_UnlockLevel(c.mode == 1 ? 10 : 0);
        LoadGamePlay();
        Play();
        if (c.panel == Pause) {
            ui->PauseBtnClick();
            ui->PauseScreenBtnClicked(c.button);
        } else if (c.panel == Over) {
            manager->GameOver();
            // The failure and completion panels come up about a second after the level ends, so
            // their buttons are clicked only after this wait.
            Run(1.05);
            ui->GameOverScreenBtnClicked(c.button);
        } else {
            manager->currentLevel->LevelComplete();
            Run(1.1);
            ui->GameCompleteScreenBtnClicked(c.button);
        }
        // Matters most for the pause rows, which leave from a time scale of 0; the next scene must
        // not start with its clock stopped.
        EXPECT_FLOAT_EQ(world.GetTime().TimeScale(), 1.0f);
        EXPECT_TRUE(Active("Canvas/Loading"));
        // The target is checked on the loading screen before the change and on the active scene
        // after it.
        EXPECT_EQ(ui->loadingScreen->sceneToLoadIndex, c.scene);
        WaitForSceneChange();
        EXPECT_EQ(world.Scenes().ActiveSceneIndex(), c.scene);
        EXPECT_EQ(Prefs::CurrentMode(), c.savedMode);
        EXPECT_EQ(Prefs::CurrentLevel(), c.savedLevel);
    }
}

TEST_F(GamePlayUITest, NotificationsEachHideFourSecondsAfterTheirOwnCall) {
    LoadGamePlay();
    Play();
    ui->ShowNotificationMsg("first");
    Run(2.0);
    // Called 2 s after the first. The box is still up at 3.95 s and gone at 4.05 s, so the second
    // text is seen for only about 2 s, because a new call does not cancel the earlier wait.
    ui->ShowNotificationMsg("second");
    EXPECT_EQ(TextOf("Canvas/Note/Label"), "second");
    Run(1.95);
    EXPECT_TRUE(Active("Canvas/Note"));
    Run(0.1);
    EXPECT_FALSE(Active("Canvas/Note")) << "the first call's routine hides the box at 4 s";
    EXPECT_EQ(TextOf("Canvas/Note/Label"), "second");
}

TEST_F(GamePlayUITest, ContextButtonsCarryOnlyTheLastListenerAndKeepTheirSceneCalls) {
    LoadGamePlay();
    Play();
    std::vector<std::string> pressed;
    ui->AddGenericActionListener([&] { pressed.push_back("open door"); });
    // Replaces the listener added just before, so one press runs only the kettle's action.
    ui->AddGenericActionListener([&] { pressed.push_back("use kettle"); });
    EXPECT_TRUE(Active("Canvas/Action"));
    Obj("Canvas/Action")->GetComponent<Button>()->Press();
    EXPECT_EQ(pressed, (std::vector<std::string>{"use kettle"}));
    // The press also ran the call set up in the scene, which the replaced listener must not take
    // away with it.
    EXPECT_EQ(TestJournal::lines, (std::vector<std::string>{"level started", "action bound in the scene"}));

    ui->RemoveGenericActionListener();
    EXPECT_FALSE(Active("Canvas/Action"));
    // Listeners added in code and calls stored in the scene are counted apart: removal brings the
    // first to 0 and leaves the single scene call in place.
    EXPECT_EQ(Obj("Canvas/Action")->GetComponent<Button>()->onClick.ListenerCount(), 0u);
    EXPECT_EQ(Obj("Canvas/Action")->GetComponent<Button>()->onClick.Calls().size(), 1u);

    ui->AddPickDropActionListener([&] { pressed.push_back("pick"); });
    EXPECT_TRUE(Active("Canvas/PickDrop"));
    Obj("Canvas/PickDrop")->GetComponent<Button>()->Press();
    ui->RemovePickDropActionListener();
    EXPECT_FALSE(Active("Canvas/PickDrop"));
    EXPECT_EQ(pressed.back(), "pick");
}

TEST_F(GamePlayUITest, EverySixthCompletionOpensTheLargeCrossPromotionPanel) {
    LoadGamePlay();
    // From 3 the two calls count to 4 and 5 with the panel closed. The third makes six, opens the
    // panel and puts the counter back to 0, so the call after it stores 1.
    PlayerPrefs::SetInt("CP", 3);  // counted across earlier attempts and launches
    ui->ShowCrossPromotion();
    ui->ShowCrossPromotion();
    EXPECT_FALSE(Active("Canvas/BigPromo"));
    EXPECT_EQ(PlayerPrefs::GetInt("CP", -1), 5);
    ui->ShowCrossPromotion();
    EXPECT_TRUE(Active("Canvas/BigPromo"));
    EXPECT_EQ(PlayerPrefs::GetInt("CP", -1), 0);
    Obj("Canvas/BigPromo")->SetActive(false);
    ui->ShowCrossPromotion();
    EXPECT_FALSE(Active("Canvas/BigPromo"));
    EXPECT_EQ(PlayerPrefs::GetInt("CP", -1), 1);
}

/// One character per 0.03 s, counted as UTF-16 counts them: a character outside the basic plane takes
/// two steps, and no step shows half a character. A second ShowObjectives replaces the first typing.
TEST_F(GamePlayUITest, TheTypewriterTypesWholeCharactersAtTheirPace) {
    LoadGamePlay();
    Run(0.1);  // "Make tea." is being typed
    manager->levelsData->modesData[0].levels[0].levelObjectives = "T\u00e9\u20ac\U0001F600!";
    // Empties the card in mid-typing, so letters still arriving from the old text would show up in
    // the record below.
    Obj("Canvas/Objective/Text")->GetComponent<Text>()->SetText("");
    ui->ShowObjectives();
    // Read before any frame runs: the first character is already there when ShowObjectives
    // returns, hence the entry for frame 0. Later entries are added only when the text changes.
    std::vector<std::pair<int, std::string>> shown{{0, TextOf("Canvas/Objective/Text")}};
    // Runs well past frame 10, where the text is complete, so a leftover of the first typing would
    // add entries and break the match.
    for (int frame = 1; frame <= 30; ++frame) {
        world.Frame(kFrame);
        if (TextOf("Canvas/Objective/Text") != shown.back().second)
            shown.emplace_back(frame, TextOf("Canvas/Objective/Text"));
    }
    // Two frames per 0.03 s wait at 60 frames a second.
    const std::vector<std::pair<int, std::string>> expected{
        {0, "T"}, {2, "T\u00e9"}, {4, "T\u00e9\u20ac"}, {6, "T\u00e9\u20ac\U0001F600"},
        {10, "T\u00e9\u20ac\U0001F600!"}};
    // The 0.03 s wait is 1.8 frames and so ends on the second. The emoji appears whole at frame 6,
    // its second unit uses up frame 8 without a change, and the exclamation mark follows at frame
    // 10.
    EXPECT_EQ(shown, expected);
}

/// Level content reaches these operations by name from its hooks.
TEST_F(GamePlayUITest, OperationsThatHooksCallAnswerByName) {
    LoadGamePlay();
    Play();
    struct Case {
        const char* object;
        const char* operation;
        Arg arg;
        std::function<bool()> done;
    };
    // The order counts. Each switch is turned off before it is turned on, so both calls have
    // something to change, and SetGameToPlay comes last because it ends play. The checks read the
    // scene when they are called, after the message has been sent.
    const Case cases[] = {
        {"Canvas", "EnableCurrentTaskUI", Arg(false), [&] { return !Active("Canvas/Task"); }},
        {"Canvas", "EnableCurrentTaskUI", Arg(true), [&] { return Active("Canvas/Task"); }},
        {"Canvas", "EnableRadarArrows", Arg(false), [&] { return !Active("Canvas/Radar"); }},
        {"Canvas", "EnableRadarArrows", Arg(true), [&] { return Active("Canvas/Radar"); }},
        {"Canvas", "ShowNotificationMsg", Arg(std::string("Tiptoe")),
         [&] { return Active("Canvas/Note") && TextOf("Canvas/Note/Label") == "Tiptoe"; }},
        {"GamePlay", "SetGameToPlay", Arg(7), [&] { return manager->gameCompleteFlag && !manager->gameStartFlag; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(Obj(c.object)->SendMessage(c.operation, c.arg), 1);
        EXPECT_TRUE(c.done());
    }
}

TEST_F(GamePlayUITest, AnObjectiveMissingFromTheCatalogueStillLetsThePlayerStart) {
    Prefs::SetCurrentMode(1);  // the catalogue only has mode 0's texts
    // Capturing starts before the load because the missing text is reported while the level
    // starts.
    LogCapture log;
    LoadGamePlay();
    EXPECT_TRUE(log.Contains("no objective for mode 1 level 0"));
    EXPECT_TRUE(Active("Canvas/Objective"));
    Play();
    EXPECT_TRUE(manager->IsGameReadyToPlay());
    // Nor does a scene without its catalogue stop the card.
    LoadGamePlay();
    // Hides the card first, so finding it active afterwards proves that ShowObjectives opened it
    // even with no catalogue to read from.
    Obj("Canvas/Objective")->SetActive(false);
    manager->levelsData = nullptr;
    ui->ShowObjectives();
    EXPECT_TRUE(Active("Canvas/Objective"));
}

}  // namespace
}  // namespace tiptoe::testing
