// The shared house (content/prefabs/house.json): its navigation mesh joins both floors by the stairs,
// and every area has its volume and a fail cut-scene pose that stands inside it, on walkable floor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "game/GameTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/world/AreaName.h"

namespace tiptoe {
namespace {

class HouseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterAllTypes(TypeRegistry::Global());
        world = new World();
        InstallPhysics(*world);
        nav = &InstallNavigation(*world);
        std::vector<std::string> errors;
        loaded = world->Scenes().LoadFileNow(world->Scenes().ContentRoot() / "scenes/house_tour.json", errors);
        if (!errors.empty()) firstError = errors.front();
    }
    static void TearDownTestSuite() {
        delete world;
        world = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(loaded) << firstError;
        ASSERT_NE(nav->Mesh(), nullptr) << "the house's NavMeshSurface baked nothing";
    }

    static inline World* world = nullptr;
    static inline NavigationSystem* nav = nullptr;
    static inline bool loaded = false;
    static inline std::string firstError;
};

// From the kitchen table to the middle of each bedroom upstairs: a whole path that goes up the stairs.
TEST_F(HouseTest, PathsLeadFromTheKitchenUpTheStairsToEachBedroom) {
    const Vec3 kitchen(-4.0f, 0.0f, -1.0f);
    struct Case {
        const char* room;
        Vec3 target;
    };
    for (const Case& c : {Case{"BedroomUp1", Vec3(-4.5f, 3.2f, 2.0f)}, Case{"BedroomUp2", Vec3(5.0f, 3.2f, 0.5f)}}) {
        SCOPED_TRACE(c.room);
        NavMeshPath path;
        ASSERT_EQ(nav->Mesh()->CalculatePath(kitchen, c.target, path), NavMeshPathStatus::Complete);
        ASSERT_GE(path.corners.size(), 2u);
        EXPECT_NEAR(path.corners.back().y, 3.2f, 0.3f);
        // It climbs the stairs (x 1.1 to 2.4 between z -4 and 1): some corner stands on or at them.
        bool viaStairs = false;
        for (const Vec3& p : path.corners) viaStairs |= p.x > 0.9f && p.x < 2.6f && p.z > -4.6f && p.z < 1.6f;
        EXPECT_TRUE(viaStairs);
        EXPECT_LT(path.Length(), 40.0f);
        std::string corners;  // shown so a changed house can be checked by eye
        for (const Vec3& p : path.corners) corners += " (" + std::to_string(p.x).substr(0, 5) + ", " +
                                                       std::to_string(p.y).substr(0, 4) + ", " +
                                                       std::to_string(p.z).substr(0, 5) + ")";
        std::printf("kitchen to %s, %.1f m:%s\n", c.room, path.Length(), corners.c_str());
    }
}

TEST_F(HouseTest, EveryAreaHasAVolumeAndAPoseInsideItOnTheFloor) {
    std::set<std::string> seen;
    for (AreaName* area : world->FindObjectsOfType<AreaName>()) {
        const std::string name = AreaText(area->GetArea());
        GameObject* pose = area->Object().Find("CutScenePose");
        if (!pose) continue;  // the garden has one pose for its four volumes
        SCOPED_TRACE(name);
        EXPECT_TRUE(seen.insert(name).second) << "two poses for one area";
        auto* volume = area->Object().GetComponent<BoxCollider>();
        ASSERT_NE(volume, nullptr);
        EXPECT_TRUE(volume->isTrigger());
        Vec3 local = pose->GetTransform().Position() - area->GetTransform().Position();
        EXPECT_TRUE(glm::all(glm::lessThan(glm::abs(local), volume->size() * 0.5f)))
            << "the pose is outside its volume";
        Vec3 onMesh;
        EXPECT_TRUE(nav->Mesh()->SamplePosition(pose->GetTransform().Position(), 0.5f, onMesh))
            << "no walkable floor at the pose";
        // The fail cut scene's camera stands 2.5 m behind the pose: still in the room, clear of its walls.
        Vec3 camera = pose->GetTransform().TransformPoint(Vec3(0.0f, 1.7f, 2.5f)) - area->GetTransform().Position();
        Vec3 room = volume->size() * 0.5f - Vec3(0.3f, 0.0f, 0.3f);
        EXPECT_TRUE(std::abs(camera.x) < room.x && std::abs(camera.z) < room.z) << "the cut scene's camera is in a wall";
    }
    EXPECT_EQ(seen, (std::set<std::string>{"BedroomUp1", "BedroomUp2", "BedroomDown", "CouchRoomDown", "HallDown",
                                           "Kitchen", "GalleryUp", "GalleryDown", "Outside"}));
}

}  // namespace
}  // namespace tiptoe
