// The level script: task index rules, forwarding to the manager, and the slow-motion look at the wife.
#include "game/level/LevelBasedParams.h"

#include <gtest/gtest.h>

#include "game/support/GamePlayScene.h"

namespace tiptoe::testing {
namespace {

using LevelScriptTest = GamePlaySceneTest;

TEST_F(LevelScriptTest, TaskIndexMovesOnAndBackWithinTheList) {
    LoadGamePlay();
    Play();
    LevelBasedParams* level = manager->currentLevel.Get();
    // Play starts on the first task, so the first step forward shows the second.
    level->SetCurrentTask(1);
    EXPECT_EQ(TextOf("Canvas/Task/Label"), "Fill the kettle");
    level->SetCurrentTask(-1);
    // (argument, task shown afterwards) in order, on the three tasks of the level.
    const std::pair<int, const char*> steps[] = {
        {0, "Find the kettle"},  // back on the first task: stays, shown again
        {1, "Fill the kettle"},
        {1, "Hide"},
        {1, "Hide"},
        {1, "Hide"},             // stops at the last
        {2, "Fill the kettle"},  // any value but 1 goes back
        {-1, "Find the kettle"},
        {0, "Find the kettle"},
    };
    for (auto [arg, shown] : steps) {
        Obj("LevelA")->SendMessage("SetCurrentTask", Arg(arg));
        EXPECT_EQ(TextOf("Canvas/Task/Label"), shown) << "after SetCurrentTask(" << arg << ")";
    }
    EXPECT_EQ(level->CurrentTaskNo(), 0);
    EXPECT_FALSE(manager->gameCompleteFlag) << "the last task does not complete the level";
}

TEST_F(LevelScriptTest, ForwardsPlayerWifeAndDestinationCallsToTheManager) {
    LoadGamePlay();
    Play();
    GameObject* level = Obj("LevelA");
    level->SendMessage("EnablePlayer", Arg(false));
    EXPECT_FALSE(Active("Player"));
    EXPECT_FALSE(Active("Canvas/Task"));
    level->SendMessage("EnableWife", Arg(false));
    EXPECT_FALSE(Active("Wife"));
    EXPECT_FALSE(Active("LevelA/Waypoints"));
    EXPECT_FALSE(Obj("Wife/Camera")->ActiveSelf());
    level->SendMessage("SetWifeCustomDestination", Arg(Obj("LevelA/Couch")));
    EXPECT_EQ(Obj("Wife")->GetComponent<WifeAI>()->customTarget.Get(), Obj("LevelA/Couch"));
    level->SendMessage("SetWifeCustomDestination", Arg(static_cast<GameObject*>(nullptr)));
    EXPECT_EQ(Obj("Wife")->GetComponent<WifeAI>()->customTarget.Get(), nullptr);
}

TEST_F(LevelScriptTest, LookAtWifeTurnsThePlayerAndRunsAQuarterSpeedSecondThatPauseHolds) {
    LoadGamePlay();
    Play();
    auto* controller = Obj("Player")->GetComponent<FirstPersonController>();
    Obj("LevelA")->SendMessage("LookAtWife");
    EXPECT_FALSE(controller->playerCanMove);
    EXPECT_FALSE(controller->cameraCanMove);
    EXPECT_FLOAT_EQ(world.GetTime().TimeScale(), 0.25f);
    // The level root stands at the origin, so the player looks at the wife's position (-4, 0, 1).
    Vec3 toWife = glm::normalize(Vec3(-4, 0, 1) - Obj("Player")->GetTransform().Position());
    EXPECT_GT(glm::dot(Obj("Player")->GetTransform().Forward(), toWife), 0.999f);

    // Half a game second (two real seconds), then pause: the routine holds.
    for (int i = 0; i < 120; ++i) world.Frame(kFrame);
    ui->PauseBtnClick();
    for (int i = 0; i < 300; ++i) world.Frame(kFrame);
    EXPECT_FLOAT_EQ(world.GetTime().TimeScale(), 0.0f);
    EXPECT_FALSE(controller->playerCanMove);
    // Resume sets normal speed; the rest of the wait then runs at it and ends the look.
    ui->PauseScreenBtnClicked(0);
    EXPECT_FLOAT_EQ(world.GetTime().TimeScale(), 1.0f);
    Run(0.45);
    EXPECT_FALSE(controller->playerCanMove);
    Run(0.1);
    EXPECT_TRUE(controller->playerCanMove);
    EXPECT_TRUE(controller->cameraCanMove);
    EXPECT_FLOAT_EQ(world.GetTime().TimeScale(), 1.0f);

    // Without a pause the look ends by itself after one game second, at normal speed again.
    Obj("LevelA")->SendMessage("LookAtWife");
    Run(0.95);
    EXPECT_FLOAT_EQ(world.GetTime().TimeScale(), 0.25f);
    Run(0.1);
    EXPECT_FLOAT_EQ(world.GetTime().TimeScale(), 1.0f);
    EXPECT_TRUE(controller->playerCanMove);
}

}  // namespace
}  // namespace tiptoe::testing
