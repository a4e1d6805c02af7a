// The on-screen joystick turns a drag into the movement axes.
#include "UiFixture.h"

#include "engine/ui/OnScreenJoystick.h"
#include "engine/ui/RectTransform.h"

namespace tiptoe::testing {
namespace {

TEST_F(OnScreenTest, JoystickDragSetsMovementAxesWithinTheCircle) {
    const Vec2 center(150, 570);  // window coordinates, origin top left
    input->InjectPointerDown(center, 1);
    input->InjectPointerMove(center + Vec2(40, 0), 1);
    Frame();
    EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(input->GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(Get<RectTransform>("Canvas/Stick/Handle")->anchoredPosition, Vec2(40, 0));
    // Far up and right: full deflection, but along the circle.
    input->InjectPointerMove(center + Vec2(300, -300), 1);
    Frame();
    EXPECT_NEAR(input->GetAxis("Horizontal"), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(input->GetAxis("Vertical"), std::sqrt(0.5f), 1e-5f);
    // A second finger on the jump button does not disturb the stick.
    input->InjectPointerDown(Vec2(1180, 620), 2);
    Frame();
    EXPECT_TRUE(input->GetButtonDown("Jump"));
    EXPECT_NEAR(input->GetAxis("Horizontal"), std::sqrt(0.5f), 1e-5f);
    input->InjectPointerUp(center + Vec2(300, -300), 1);
    Frame();
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Get<RectTransform>("Canvas/Stick/Handle")->anchoredPosition, Vec2(0, 0));
    EXPECT_TRUE(input->GetButton("Jump"));
    input->InjectPointerUp(Vec2(1180, 620), 2);
    Frame();
    EXPECT_TRUE(input->GetButtonUp("Jump"));
}

TEST_F(OnScreenTest, DisabledJoystickLetsGoOfItsAxes) {
    input->InjectPointerDown(Vec2(150, 570), 1);
    input->InjectPointerMove(Vec2(230, 570), 1);
    Frame();
    EXPECT_FLOAT_EQ(input->GetAxis("Horizontal"), 1.0f);
    world.Find("Canvas/Stick")->SetActive(false);
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f);
}

}  // namespace
}  // namespace tiptoe::testing
