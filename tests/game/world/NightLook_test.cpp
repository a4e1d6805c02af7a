// A level's night: setting the level up turns the scene's sun faint, its ambient dark and every
// camera's sky black-blue, and (when the level asks) switches the house's lamps off but never its own;
// the level going away brings the day back, on what still exists.
#include "game/world/NightLook.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "game/GameTypes.h"

namespace tiptoe {
namespace {

// Checks NightLook through a small world: a sun, a house lamp, a camera in use, a switched-off cut
// scene camera, and a level that carries the component and a lamp of its own. The fixture builds
// the level inactive, so a test can set the component's options first and then bring the night on
// with SetActive(true). Day values are set before that point, and the tests compare against them
// once the night is undone, by Restore or by destroying the level.
const Vec4 kDayAmbient{0.35f, 0.36f, 0.42f, 1.0f};
const Vec4 kDaySky{0.2f, 0.24f, 0.3f, 1.0f};

class NightLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        sun = world.CreateObject("Sun")->AddComponent<Light>();
        sun->ambientColor = kDayAmbient;
        houseLamp = Lamp("Kitchen lamp", nullptr);
        camera = world.CreateObject("Camera")->AddComponent<Camera>();
        camera->backgroundColor = kDaySky;
        cutSceneCamera = world.CreateObject("CutScene")->AddComponent<Camera>();
        cutSceneCamera->backgroundColor = kDaySky;
        // Inactive from the start, so the night has to reach cameras on switched-off objects as
        // well.
        cutSceneCamera->Object().SetActive(false);
        // As the manager sets a level up: instantiated inactive, then switched on.
        level = world.CreateObject("Level");
        level->SetActive(false);
        night = level->AddComponent<NightLook>();
        // Being a child of the level is what sets this lamp apart from the house lamp, which has
        // no parent.
        ownLamp = Lamp("Fridge glow", level);
    }
    Light* Lamp(const std::string& name, GameObject* parent) {
        auto* lamp = world.CreateObject(name, parent)->AddComponent<Light>();
        lamp->type = LightType::Point;
        return lamp;
    }
    void Frame() { world.Frame(1.0f / 60.0f); }

    // Members initialise in declaration order, so the types are registered before the world below
    // is built.
    bool registered = [] {
        RegisterAllTypes(TypeRegistry::Global());
        return true;
    }();
    World world;
    Light* sun = nullptr;
    Light* houseLamp = nullptr;
    Light* ownLamp = nullptr;
    Camera* camera = nullptr;
    Camera* cutSceneCamera = nullptr;
    GameObject* level = nullptr;
    NightLook* night = nullptr;
};

TEST_F(NightLookTest, SettingTheLevelUpMakesTheHouseNightAndItsGoingBringsTheDayBack) {
    // Has to come before SetActive, which applies the night; the default leaves house lamps on.
    night->houseLamps = false;
    level->SetActive(true);
    EXPECT_TRUE(night->Applied());
    EXPECT_FLOAT_EQ(sun->intensity, night->sunIntensity);
    EXPECT_EQ(sun->ambientColor, night->ambientColor);
    EXPECT_EQ(sun->color, night->sunColor);
    EXPECT_TRUE(sun->Enabled()) << "the sun carries the ambient light: it dims, it does not go out";
    EXPECT_EQ(camera->backgroundColor, night->skyColor);
    EXPECT_EQ(cutSceneCamera->backgroundColor, night->skyColor) << "a cut scene shown later sees the night too";
    EXPECT_FALSE(houseLamp->Enabled());
    EXPECT_TRUE(ownLamp->Enabled()) << "the level's own lamps are its night's light";

    world.Destroy(level);
    Frame();
    // SetUp never sets the intensity, so 1.0 is the value the light started with.
    EXPECT_FLOAT_EQ(sun->intensity, 1.0f);
    EXPECT_EQ(sun->ambientColor, kDayAmbient);
    EXPECT_EQ(camera->backgroundColor, kDaySky);
    EXPECT_EQ(cutSceneCamera->backgroundColor, kDaySky);
    EXPECT_TRUE(houseLamp->Enabled());
}

TEST_F(NightLookTest, HouseLampsStayOnByDefaultAndAnOffLampIsNotSwitchedOnAfter) {
    Light* offLamp = Lamp("Broken bulb", nullptr);
    // Off before the night begins, so Restore must not light it.
    offLamp->SetEnabled(false);
    level->SetActive(true);
    EXPECT_TRUE(houseLamp->Enabled());
    night->Restore();
    EXPECT_FALSE(offLamp->Enabled());
    EXPECT_EQ(sun->ambientColor, kDayAmbient);
}

TEST_F(NightLookTest, ASecondApplyOrSwitchingTheLevelOffAndOnKeepsTheDayToComeBackTo) {
    level->SetActive(true);
    // Were the look saved again here, the night's values would replace the day's and Restore would
    // bring back night.
    night->Apply();
    level->SetActive(false);
    level->SetActive(true);
    night->Restore();
    EXPECT_FLOAT_EQ(sun->intensity, 1.0f);
    EXPECT_EQ(camera->backgroundColor, kDaySky);
}

TEST_F(NightLookTest, TheDayComesBackOnWhatOutlivesTheLevel) {
    // Makes the night switch the house lamp off, so the lamp destroyed below is one it had
    // changed.
    night->houseLamps = false;
    level->SetActive(true);
    world.Destroy(&camera->Object());
    world.Destroy(&houseLamp->Object());
    // Runs a frame between the two removals, so the camera and lamp go before the level does.
    Frame();
    world.Destroy(level);
    Frame();
    EXPECT_EQ(sun->ambientColor, kDayAmbient);
}

}  // namespace
}  // namespace tiptoe
