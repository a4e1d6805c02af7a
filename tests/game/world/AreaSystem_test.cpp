// The fail cut scene's place: the first area entry that matches the player's last area, the None
// area, and the last area surviving a scene reload.
#include "game/world/AreaSystem.h"

#include <gtest/gtest.h>

#include "game/support/GamePlayScene.h"
#include "game/world/AreaName.h"

namespace tiptoe::testing {
namespace {

using AreaSystemTest = GamePlaySceneTest;

TEST_F(AreaSystemTest, TheFirstMatchingAreaPlacesTheCutSceneAndNoMatchFailsAtOnce) {
    struct Case {
        const char* what;
        Areas area;
        bool noneEntry;   // the scene also lists the None area
        float poseX;      // where the cut scene goes; 0 when the level fails at once
    };
    const Case cases[] = {
        {"kitchen, listed twice", Areas::Kitchen, false, 5},
        {"no area entered yet", Areas::None, false, 0},
        {"no area entered yet, None listed", Areas::None, true, -7},
        {"an area without a pose", Areas::GalleryUp, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadGamePlay();
        Play();
        auto* areas = Obj("Areas")->GetComponent<AreaSystem>();
        // A second kitchen entry after the scene's own: the first one counts.
        auto entry = [&](const std::string& name, Areas area, float x) {
            GameObject* volume = world.CreateObject(name);
            volume->AddComponent<AreaName>()->area = area;
            GameObject* pose = world.CreateObject("Pose", volume);
            pose->GetTransform().SetPosition({x, 0, 0});
            areas->allAreas.push_back(AllAreas{volume->GetComponent<AreaName>(), pose});
        };
        entry("Kitchen2", Areas::Kitchen, 9);
        if (c.noneEntry) entry("Nowhere", Areas::None, -7);
        PlayerPrefsHandler::CurrentPlayerArea = c.area;
        areas->ShowCutScene();
        EXPECT_FALSE(Active("LevelA/PlayArea"));
        if (c.poseX == 0) {
            EXPECT_TRUE(manager->gameOverFlag);
            EXPECT_FALSE(Active("FailCut"));
        } else {
            EXPECT_FALSE(manager->gameOverFlag) << "the cut scene's end fails the level";
            ASSERT_TRUE(Active("FailCut"));
            EXPECT_NEAR(Obj("FailCut")->GetTransform().Position().x, c.poseX, 1e-5);
        }
    }
}

TEST_F(AreaSystemTest, TheLastAreaSurvivesASceneReload) {
    LoadGamePlay();
    PlayerPrefsHandler::CurrentPlayerArea = Areas::Kitchen;  // as the kitchen's volume sets it
    manager->GameOver();
    Run(1.05);
    ui->GameOverScreenBtnClicked(0);  // retry
    WaitForSceneChange();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(PlayerPrefsHandler::CurrentPlayerArea, Areas::Kitchen);
    Play();
    manager->ShowCutScene(nullptr);
    Run(1.05);
    ASSERT_TRUE(Active("FailCut")) << "placed in the kitchen, where he was last seen entering";
    EXPECT_NEAR(Obj("FailCut")->GetTransform().Position().x, 5.0f, 1e-5);
}

}  // namespace
}  // namespace tiptoe::testing
