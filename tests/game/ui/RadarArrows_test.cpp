// The radar strip: the wife's marker slides to the side she stands on, reaches the strip's end at a
// quarter turn, stays pinned there when she is behind, ignores height, and hides while she is away.
#include "game/ui/RadarArrows.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace tiptoe {
namespace {

class RadarArrowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallInput(world);
        InstallUi(world, {1280, 720});
        husband = world.CreateObject("Husband");
        husband->GetTransform().SetPosition({2, 0, 3});
        wife = world.CreateObject("Wife");
        GameObject* canvas = world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* strip = world.CreateObject("Radar", canvas);
        strip->AddComponent<RectTransform>()->sizeDelta = {340, 30};
        GameObject* markerObject = world.CreateObject("Marker", strip);
        marker = markerObject->AddComponent<RectTransform>();
        marker->sizeDelta = {20, 20};
        radar = strip->AddComponent<RadarArrows>();
        radar->viewer = husband;
        radar->target = wife;
        radar->arrow = marker;
    }
    // Puts the wife at `degrees` to the husband's right (he faces `yaw`), `distance` away, `height` up.
    void PlaceWife(float yaw, float degrees, float distance = 4.0f, float height = 0.0f) {
        husband->GetTransform().SetRotation(QuatFromEuler({0, yaw, 0}));
        Vec3 forward = husband->GetTransform().Forward();
        Vec3 right = husband->GetTransform().Rotation() * Axis::Right;
        float a = glm::radians(degrees);
        Vec3 at = husband->GetTransform().Position() + distance * (std::cos(a) * forward + std::sin(a) * right);
        wife->GetTransform().SetPosition(at + Vec3(0, height, 0));
        world.Frame(1.0f / 60.0f);
    }

    World world;
    GameObject* husband = nullptr;
    GameObject* wife = nullptr;
    RectTransform* marker = nullptr;
    RadarArrows* radar = nullptr;
};

TEST_F(RadarArrowsTest, TheMarkerSlidesToHerSideAndStaysPinnedWhenSheIsBehind) {
    const float end = (340.0f - 20.0f) / 2.0f;  // the marker's centre at the strip's end
    struct Case {
        float yaw, degrees, height, x;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{0, 45, 0, end / 2}, Case{0, -45, 0, -end / 2}, Case{0, 90, 0, end},
                          Case{0, -90, 0, -end}, Case{0, 150, 0, end}, Case{0, -170, 0, -end},
                          Case{137, 30, 0, end / 3}, Case{-60, -45, 2.5f, -end / 2}}) {
        SCOPED_TRACE("yaw " + std::to_string(c.yaw) + ", she at " + std::to_string(c.degrees) + " degrees");
        PlaceWife(c.yaw, c.degrees, 4.0f, c.height);
        EXPECT_NEAR(marker->anchoredPosition.x, c.x, 0.05f);
        EXPECT_TRUE(marker->Object().ActiveSelf());
    }
}

TEST_F(RadarArrowsTest, TheMarkerHidesWhileSheIsOutOfTheLevelAndComesBackWithHer) {
    PlaceWife(0, 45);
    wife->SetActive(false);
    world.Frame(1.0f / 60.0f);
    EXPECT_FALSE(marker->Object().ActiveSelf());
    wife->SetActive(true);
    PlaceWife(0, -90);
    EXPECT_TRUE(marker->Object().ActiveSelf());
    EXPECT_NEAR(marker->anchoredPosition.x, -160.0f, 0.05f);
}

}  // namespace
}  // namespace tiptoe
