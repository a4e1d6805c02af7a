// A level's WifeSettings reach the scene's wife when play starts, before her first waypoint is picked;
// a level without them leaves her as the scene made her.
#include "game/level/WifeSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "game/support/GamePlayScene.h"

namespace tiptoe::testing {
namespace {

using WifeSettingsTest = GamePlaySceneTest;

// Level a (kLevelWithWife) with three waypoints and the given components added to its root.
std::string LevelA(const std::string& extraComponents) {
    std::string level = kLevelWithWife;
    level.replace(level.find(R"({"name": "P0"}, {"name": "P1"})"), 30,
                  R"({"name": "P0"}, {"name": "P1"}, {"name": "P2"})");
    const std::string root = R"("onLevelStart": [{"target": "/Journal", "op": "Note", "arg": "level started"}]}})";
    level.replace(level.find(root), root.size(), root + extraComponents);
    return level;
}

TEST_F(WifeSettingsTest, TheLevelsFieldsReachTheWifeBeforeHerFirstStep) {
    Write("levels/a.json", LevelA(R"(, {"type": "WifeSettings", "fields": {"walkingSpeed": 0.9, "runningSpeed": 2.1,
        "visibilityDistance": 5.5, "fieldOfViewAngle": 50, "randomWandering": false, "catchDistance": 0.8,
        "reactionTime": 1.2, "searchTime": 4, "waypointWaitTime": 2.5}})"));
    // In random order her first waypoint would be drawn; in child order it is always the first.
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        world.GetRandom().Seed(seed);
        LoadGamePlay();
        Play();
        world.Frame(kFrame);
        auto* wife = Obj("Wife")->GetComponent<WifeAI>();
        EXPECT_EQ(wife->currentWaypointIndex, 0);
        EXPECT_FALSE(wife->randomWandering);
        EXPECT_FLOAT_EQ(wife->walkingSpeed, 0.9f);
        EXPECT_FLOAT_EQ(wife->runningSpeed, 2.1f);
        EXPECT_FLOAT_EQ(wife->visibilityDistance, 5.5f);
        EXPECT_FLOAT_EQ(wife->fieldOfViewAngle, 50.0f);
        EXPECT_FLOAT_EQ(wife->catchDistance, 0.8f);
        EXPECT_FLOAT_EQ(wife->reactionTime, 1.2f);
        EXPECT_FLOAT_EQ(wife->searchTime, 4.0f);
        EXPECT_FLOAT_EQ(wife->waypointWaitTime, 2.5f);
    }
}

TEST_F(WifeSettingsTest, WithoutThemTheWifeKeepsTheScenesValues) {
    Write("levels/a.json", LevelA(""));
    std::string scene = kGamePlayScene;
    const std::string wife = R"({"type": "WifeAI", "fields": {"wifeCamera": "Wife/Camera"}})";
    scene.replace(scene.find(wife), wife.size(),
                  R"({"type": "WifeAI", "fields": {"wifeCamera": "Wife/Camera", "walkingSpeed": 1.1, "searchTime": 7}})");
    scene.replace(scene.find("%MANAGER%"), 9, "");
    Write("scenes/gameplay.json", scene);
    LoadGamePlay();
    Play();
    world.Frame(kFrame);
    auto* settingsFree = Obj("Wife")->GetComponent<WifeAI>();
    EXPECT_FLOAT_EQ(settingsFree->walkingSpeed, 1.1f);
    EXPECT_FLOAT_EQ(settingsFree->searchTime, 7.0f);
    EXPECT_TRUE(settingsFree->randomWandering);
}

}  // namespace
}  // namespace tiptoe::testing
