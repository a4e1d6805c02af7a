// The look pad turns a drag into look motion for the frame.
#include "UiFixture.h"

#include "engine/ui/LookPad.h"

namespace tiptoe::testing {
namespace {

TEST_F(OnScreenTest, LookPadDragIsLookMotionForThatFrame) {
    input->InjectPointerDown(Vec2(900, 200), 4);
    Frame();
    EXPECT_EQ(input->GetAxis("Mouse X"), 0.0f);
    input->InjectPointerMove(Vec2(950, 180), 4);
    input->InjectPointerMove(Vec2(1000, 180), 4);
    Frame();
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse X"), 10.0f);  // 100 units at 0.1
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse Y"), 2.0f);   // dragged up 20
    Frame();
    EXPECT_EQ(input->GetAxis("Mouse X"), 0.0f);
}

}  // namespace
}  // namespace tiptoe::testing
