// House areas on real trigger volumes: the player's last entered area is remembered, leaving changes
// nothing, and only the player counts.
#include "game/world/AreaName.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/PlayerPrefsHandler.h"

namespace tiptoe {
namespace {

// The remembered area is a static of PlayerPrefsHandler, so it outlives the fixture's world.
// Resetting it on both sides keeps a test from seeing an earlier test's area and from leaving its
// own behind.
class AreaNameTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefsHandler::CurrentPlayerArea = Areas::None; }
    void TearDown() override { PlayerPrefsHandler::CurrentPlayerArea = Areas::None; }

    // The box is 4 wide around x: at 0 it spans -2 to 2, at 6 it spans 4 to 8. The gap keeps a
    // walker 0.5 wide from touching two volumes at once.
    void Volume(const std::string& name, Areas area, float x) {
        GameObject* o = world.CreateObject(name);
        o->GetTransform().SetPosition({x, 0, 0});
        auto* box = o->AddComponent<BoxCollider>();
        box->SetSize({4, 3, 4});
        box->SetIsTrigger(true);
        o->AddComponent<AreaName>()->area = area;
    }
    // Starts at x = -20, outside the volumes used here, so the first WalkTo counts as an entry.
    GameObject* Walker(const std::string& name, const std::string& tag) {
        GameObject* o = world.CreateObject(name);
        o->SetTag(tag);
        o->GetTransform().SetPosition({-20, 0, 0});
        o->AddComponent<BoxCollider>()->SetSize({0.5f, 1.8f, 0.5f});
        o->AddComponent<Rigidbody>()->SetIsKinematic(true);
        return o;
    }
    // A jump, not a walk: nothing between the two places is touched. The steps let physics notice
    // the new overlaps before the test looks.
    void WalkTo(GameObject* walker, float x) {
        walker->GetTransform().SetPosition({x, 0, 0});
        world.Step(3);
    }

    World world;
    // Must stay below world, because members are initialised in declaration order and this one is
    // built from it.
    PhysicsWorld& physics = InstallPhysics(world);
};

TEST_F(AreaNameTest, ThePlayersLastEnteredAreaIsRemembered) {
    Volume("Kitchen", Areas::Kitchen, 0);
    Volume("Hall", Areas::HallDown, 6);
    GameObject* player = Walker("Husband", "Player");
    GameObject* wife = Walker("Wife", "Untagged");

    LogCapture log;
    WalkTo(player, 0);
    EXPECT_EQ(PlayerPrefsHandler::CurrentPlayerArea, Areas::Kitchen);
    EXPECT_TRUE(log.Contains("currentPlayerArea : Kitchen"));
    WalkTo(player, 6);
    EXPECT_EQ(PlayerPrefsHandler::CurrentPlayerArea, Areas::HallDown);
    WalkTo(player, 0);
    EXPECT_EQ(PlayerPrefsHandler::CurrentPlayerArea, Areas::Kitchen);
    WalkTo(player, -20);  // leaving every volume changes nothing
    EXPECT_EQ(PlayerPrefsHandler::CurrentPlayerArea, Areas::Kitchen);
    WalkTo(wife, 6);  // only the player counts
    EXPECT_EQ(PlayerPrefsHandler::CurrentPlayerArea, Areas::Kitchen);
}

TEST(AreaTextTest, NamesEveryAreaAndMarksUnknownValues) {
    EXPECT_EQ(AreaText(Areas::None), "None");
    EXPECT_EQ(AreaText(Areas::CouchRoomDown), "CouchRoomDown");
    EXPECT_EQ(AreaText(Areas::Outside), "Outside");
    // No enumerator has the value 12, so the text falls back to the number.
    EXPECT_EQ(AreaText(static_cast<Areas>(12)), "Areas(12)");
}

}  // namespace
}  // namespace tiptoe
