// The completion and failure panels: coins paid and doubled by a reward video, the skip button rule,
// and a skip that moves the progression as a completion would and reloads the next level.
#include <gtest/gtest.h>

#include "game/support/GamePlayScene.h"
#include "game/ui/GameCompleteScript.h"
#include "game/ui/GameOverScript.h"

namespace tiptoe::testing {
namespace {

using Prefs = PlayerPrefsHandler;
using EndOfLevelPanelTest = GamePlaySceneTest;

/// What the ad layer does once a video for reward `adType` has been watched to the end.
void WatchedVideo(int adType) {
    Data_KJ::AdType = adType;
    Data_KJ::RewardedAdWatched();
}

TEST_F(EndOfLevelPanelTest, CompletionPaysAndEachDoubleCoinsVideoPaysOnceMoreWhileThePanelIsShown) {
    LoadGamePlay();
    Play();
    manager->currentLevel->LevelComplete();
    Run(1.1);
    ASSERT_TRUE(Active("Canvas/Complete"));
    EXPECT_EQ(Prefs::Coins(), 1100);
    WatchedVideo(7);
    EXPECT_EQ(Prefs::Coins(), 1200);
    EXPECT_EQ(TextOf("Canvas/Complete/Reward"), "200");
    EXPECT_EQ(TextOf("Canvas/Coins"), "1200");
    WatchedVideo(7);  // a second video while the same panel is open
    EXPECT_EQ(Prefs::Coins(), 1300);
    EXPECT_EQ(TextOf("Canvas/Complete/Reward"), "200");
    // A closed panel takes no reward.
    Obj("Canvas/Complete")->SetActive(false);
    WatchedVideo(7);
    EXPECT_EQ(Prefs::Coins(), 1300);
    EXPECT_EQ(Data_KJ::OnRewardCoins_2x.Count(), 0u);
}

TEST_F(EndOfLevelPanelTest, SkipButtonIsHiddenOnlyOnTheLastLevelOfTheLastMode) {
    struct Case {
        int mode, level;
        bool skipShown;
    };
    for (Case c : {Case{1, 9, false}, Case{0, 9, true}, Case{1, 8, true}}) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.level));
        Prefs::SetCurrentMode(c.mode);
        Prefs::SetCurrentLevel(c.level);
        LoadGamePlay();
        Play();
        manager->GameOver();
        Run(1.05);
        ASSERT_TRUE(Active("Canvas/Over"));
        EXPECT_EQ(Active("Canvas/Over/Skip"), c.skipShown);
    }
}

TEST_F(EndOfLevelPanelTest, SkipMovesOnLikeACompletionAndLoadsTheNextLevel) {
    Prefs::SetCurrentLevel(9);
    Prefs::SetMode0_UnlockLevel(10);
    LoadGamePlay();
    Play();
    manager->GameOver();
    Run(1.05);
    Analytics::Reset();
    WatchedVideo(9);
    // As a completion of mode 0's tenth level: mode 1 opens with its first level.
    EXPECT_EQ(Prefs::CurrentMode(), 1);
    EXPECT_EQ(Prefs::CurrentLevel(), 0);
    EXPECT_EQ(Prefs::Mode1_UnlockLevel(), 1);
    // A second finished video before the next level is on skips nothing more.
    WatchedVideo(9);
    EXPECT_EQ(Prefs::CurrentMode(), 1);
    EXPECT_EQ(Prefs::CurrentLevel(), 0);
    bool designEvent = false;
    for (auto& line : Analytics::RecentEvents())
        designEvent =
            designEvent || line.find("ModeZovodav Oz Uze Darovizi Level Skipped 1") != std::string::npos;
    EXPECT_TRUE(designEvent);
    EXPECT_TRUE(Active("Canvas/Loading"));
    WaitForSceneChange();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->PlayedMode(), 1);
    EXPECT_EQ(manager->PlayedLevel(), 0);
    EXPECT_TRUE(Active("Canvas/Objective")) << "a fresh attempt";
    EXPECT_EQ(Data_KJ::OnRewardSkipLevel.Count(), 0u) << "the old panel left the hub with its scene";
}

}  // namespace
}  // namespace tiptoe::testing
