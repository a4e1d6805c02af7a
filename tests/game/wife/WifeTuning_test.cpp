// A level's wife tuning: its onLevelStart hook hands the level's values to the scene's wife before her
// first frame, so she starts her patrol the level's way (here: in child order, slower, half blind).
#include <gtest/gtest.h>

#include "game/support/GamePlayScene.h"
#include "game/wife/WifeAI.h"

namespace tiptoe::testing {
namespace {

// Checks that numbers written in a level file replace the ones the scene's wife carries. The level
// below pairs a WifeTuning component with a start hook that calls its Apply; the test writes it,
// loads the scene, starts play and compares her fields with the file. The level must be written
// before the scene loads.
const char* kTunedLevel = R"({"object": {"name": "LevelA",
  "components": [
    {"type": "LevelBasedParams", "fields": {
      "playArea": "PlayArea", "tasks": ["Only task"], "playerPos": "PlayerStart",
      "levelHaveWife": true, "wifePos": "WifeStart", "waypoints": "Waypoints",
      "onLevelStart": [{"target": "", "component": "WifeTuning", "op": "Apply"}]}},
    {"type": "WifeTuning", "fields": {"walkingSpeed": 1.1, "runningSpeed": 3.2, "visibilityDistance": 6,
      "fieldOfViewAngle": 80, "randomWandering": false, "catchDistance": 0.8, "reactionTime": 0.9,
      "searchTime": 5, "waypointWaitTime": 2}}],
  "children": [
    {"name": "PlayArea", "active": false},
    {"name": "PlayerStart", "position": [2, 0, 3]},
    {"name": "WifeStart", "position": [-4, 0, 1]},
    {"name": "Waypoints", "active": false, "children": [{"name": "P0"}, {"name": "P1"}, {"name": "P2"}]}]}})";

class WifeTuningTest : public GamePlaySceneTest {};

TEST_F(WifeTuningTest, TheLevelsValuesReachHerWhenPlayStarts) {
    Write("levels/a.json", kTunedLevel);
    LoadGamePlay();
    auto* wife = Obj("Wife")->GetComponent<WifeAI>();
    // Read before Play, while her own value is still in place; otherwise a default that already
    // matched would hide a hook that did nothing.
    ASSERT_TRUE(wife->randomWandering) << "the scene's wife starts with her own defaults";
    Play();
    EXPECT_FLOAT_EQ(wife->walkingSpeed, 1.1f);
    EXPECT_FLOAT_EQ(wife->runningSpeed, 3.2f);
    EXPECT_FLOAT_EQ(wife->visibilityDistance, 6.0f);
    EXPECT_FLOAT_EQ(wife->fieldOfViewAngle, 80.0f);
    EXPECT_FALSE(wife->randomWandering);
    EXPECT_FLOAT_EQ(wife->catchDistance, 0.8f);
    EXPECT_FLOAT_EQ(wife->reactionTime, 0.9f);
    EXPECT_FLOAT_EQ(wife->searchTime, 5.0f);
    EXPECT_FLOAT_EQ(wife->waypointWaitTime, 2.0f);
    Run(0.1);
    // Index 0 is the first child, P0. A random pick could also land there, so this check leans on
    // the flag tested above.
    EXPECT_EQ(wife->currentWaypointIndex, 0) << "her first frame already walks the level's route in order";
}

}  // namespace
}  // namespace tiptoe::testing
