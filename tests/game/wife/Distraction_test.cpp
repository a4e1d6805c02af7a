// The wife distraction in a real game-play scene: a watched video (reward 10) hides the button at once,
// fades, hides the wife and the player and plays the cut scene; its end sends her to the level's
// distraction point, unless she was chasing; the manager takes the reward only while it is enabled.
#include <gtest/gtest.h>

#include "game/level/GamePlayManager.h"
#include "game/level/LevelBasedParams.h"
#include "game/rewards/Data_KJ.h"
#include "game/support/GamePlayScene.h"
#include "game/wife/WifeAI.h"
#include "game/world/ObjectEventTrigger.h"

namespace tiptoe::testing {
namespace {

class DistractionTest : public GamePlaySceneTest {
protected:
    WifeAI* wife = nullptr;
    void Start() {
        SetManagerFields(R"(, "wifeDistractionCutScene": "StartCutScene")");
        LoadGamePlay();
        Play();
        wife = Obj("Wife")->GetComponent<WifeAI>();
        ASSERT_TRUE(Active("Canvas/Distract")) << "the level offers the distraction";
    }
    void Watch() {
        Data_KJ::AdType = 10;
        Data_KJ::RewardedAdWatched();
    }
    /// The cut scene's end, as its relay calls it.
    void EndCutScene() { Obj("StartCutScene")->AddComponent<ObjectEventTrigger>()->DistractWife(); }
};

TEST_F(DistractionTest, AWatchedVideoFadesHidesBothAndTheCutSceneSendsHerToThePoint) {
    Start();
    LogCapture log;
    Watch();
    EXPECT_TRUE(log.Contains("RewardWifeDistraction()"));
    EXPECT_FALSE(Active("Canvas/Distract")) << "hidden at once";
    EXPECT_TRUE(Active("Canvas/Fader"));
    Run(0.9);
    EXPECT_TRUE(Active("Wife"));
    EXPECT_TRUE(Active("Player"));
    Run(0.2);
    EXPECT_FALSE(Active("Wife"));
    EXPECT_FALSE(Active("Canvas/WifeView"));
    EXPECT_FALSE(Active("Player"));
    EXPECT_TRUE(Active("StartCutScene"));
    EndCutScene();
    EXPECT_TRUE(Active("Wife"));
    EXPECT_TRUE(Active("Player"));
    EXPECT_EQ(wife->customTarget.Get(), Obj("LevelA/Couch"));
    EXPECT_TRUE(wife->moveTowardsAPoint);

    // A level script may send her back to her rounds.
    manager->currentLevel->SetWifeCustomDestination(nullptr);
    EXPECT_FALSE(wife->moveTowardsAPoint);
    EXPECT_EQ(wife->customTarget.Get(), nullptr);
}

TEST_F(DistractionTest, SheKeepsChasingThroughADistraction) {
    Start();
    Watch();
    Run(1.1);
    ASSERT_FALSE(Active("Wife"));
    // She was chasing when the fade hid her (nobody can be seen in this scene, so it is set here).
    wife->aiState = WifeAI::AIState::Chasing;
    EndCutScene();
    Run(0.5);
    EXPECT_EQ(wife->aiState, WifeAI::AIState::Chasing) << "a target set while chasing does not end the chase";
}

TEST_F(DistractionTest, TheRewardReachesOnlyAnEnabledManager) {
    Start();
    EXPECT_EQ(Data_KJ::OnRewardWifeDistraction.Count(), 1u);
    manager->SetEnabled(false);
    EXPECT_EQ(Data_KJ::OnRewardWifeDistraction.Count(), 0u);
    LogCapture log;
    Watch();
    EXPECT_FALSE(log.Contains("RewardWifeDistraction()"));
    EXPECT_TRUE(Active("Canvas/Distract"));
    manager->SetEnabled(true);
    world.Scenes().LoadNow(*ParseScene("empty", R"({"objects": []})", error), errors);
    EXPECT_EQ(Data_KJ::OnRewardWifeDistraction.Count(), 0u) << "gone with its scene";
}

}  // namespace
}  // namespace tiptoe::testing
